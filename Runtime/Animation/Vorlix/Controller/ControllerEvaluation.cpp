/*
 * Runs one frame of an animator controller, from parameters to values, motion and human pose.
 * EvaluateStateMachines has to come first, because EvaluateController reads the state outputs and
 * blend factors it leaves in the workspace. For each layer, EvaluateLeaves samples clips into leaf
 * slots, BlendLeaves merges the slots into one layer result, and the layer functions lay that over
 * the output. The layer result, the masks and the start and stop buffers are scratch shared by the
 * layers, so their content must be used up before the next layer starts. IntegrateAvatarX comes
 * last and commits the root motion.
 */
#include "Runtime/Animation/Vorlix/Controller/ControllerEvaluation.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"
#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Controller/ControllerClipSet.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/StateMachine/StateMachine.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"
#include "Runtime/Animation/Vorlix/Values/ValueArrayBlend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlix
{
namespace
{
// A weight closer to one than this counts as exactly one, so a lone leaf whose weight carries a
// rounding error is still taken as it is.
constexpr float kTinyW = 0.000001f;

// References gathered for one EvaluateController call and shared by the helpers. It owns nothing,
// and since the members are references it can be built only after the null checks there have
// passed.
struct Frame
{
    const EvaluationSet& set;
    const ControllerConstant& controller;
    const ControllerClipSet& clipSet;
    const AvatarInput& input;
    AvatarOutput& output;
    AvatarMemory& memory;
    AvatarWorkspace& avatarWorkspace;
    ControllerWorkspace& workspace;
    ControllerMemory& controllerMemory;
    ControllerClipMemories& clipMemories;
    const ValueArray& defaults;
    // Both flags are worked out once per call. Where both hold, the leaf code takes the human path
    // for motion and pose.
    bool human;
    bool rootBone;
};

// True implies a non-null avatar constant, which later code relies on when it reads
// m_AvatarConstant->m_Human without another check.
bool IsHuman(const EvaluationSet& set) { return set.m_AvatarConstant != nullptr && AvatarHasHuman(*set.m_AvatarConstant); }
bool HasRootBone(const EvaluationSet& set)
{
    return set.m_AvatarConstant != nullptr && AvatarHasRootMotionBone(*set.m_AvatarConstant);
}

// The first leaf of layer 0 is sampled straight into the avatar output, so it needs no copy when
// it is the only leaf at full weight. The others use workspace slots, since the output already
// holds earlier results by then.
ValueArray& LeafValues(Frame& f, uint32_t layer, uint32_t slot)
{
    return layer == 0 && slot == 0 ? *f.output.m_DynamicValues : *f.workspace.m_LeafSlots->m_Values[slot];
}

// Start and stop values of the masked values' curves. A clip without a value
// delta for a curve (files may leave the table out) reads the sampled value
// for both: it then adds nothing as an additive clip and needs no loop blend.
void DeltaValuesFromClip(const ClipMuscleConstant& clip, const ClipSetEntry& entry, const ValueArrayMask& mask,
                         const ValueArray& sampled, ValueArray& start, ValueArray& stop)
{
    // Without a table the count is zero, so each read below takes its fallback.
    const ValueDelta* deltas = clip.m_ValueArrayDelta.Get();
    const uint32_t deltaCount = deltas != nullptr ? clip.m_ValueArrayDeltaCount : 0;
    auto read = [&](const uint16_t* map, uint32_t v, int lanes, float4 fallback, float4& a, float4& b) {
        // The map is read with no null or kNoCurve check. This holds because the mask comes from
        // ValuesFromClip, which sets a flag only for a mapped curve.
        const uint32_t first = map[v];
        // All lanes must fit, or the whole vector falls back. With first 7 and three lanes, 9
        // deltas are too few (10 > 9), while 10 are enough.
        if (first + uint32_t(lanes) > deltaCount)
        {
            a = b = fallback;
            return;
        }
        float s[4] = {0, 0, 0, 0}, e[4] = {0, 0, 0, 0};
        for (int k = 0; k < lanes; ++k)
        {
            s[k] = deltas[first + k].m_Start;
            e[k] = deltas[first + k].m_Stop;
        }
        a = float4(s[0], s[1], s[2], s[3]);
        b = float4(e[0], e[1], e[2], e[3]);
    };
    for (uint32_t v = 0; v < start.m_PositionCount; ++v)
        if (mask.m_PositionValues[v])
            read(entry.m_PositionIndices, v, 3, sampled.m_PositionValues[v], start.m_PositionValues[v],
                 stop.m_PositionValues[v]);
    for (uint32_t v = 0; v < start.m_QuaternionCount; ++v)
        if (mask.m_QuaternionValues[v])
            read(entry.m_RotationIndices, v, 4, sampled.m_QuaternionValues[v], start.m_QuaternionValues[v],
                 stop.m_QuaternionValues[v]);
    for (uint32_t v = 0; v < start.m_ScaleCount; ++v)
        if (mask.m_ScaleValues[v])
            read(entry.m_ScaleIndices, v, 3, sampled.m_ScaleValues[v], start.m_ScaleValues[v], stop.m_ScaleValues[v]);
    for (uint32_t v = 0; v < start.m_FloatCount; ++v)
        if (mask.m_FloatValues[v])
        {
            float4 a, b;
            read(entry.m_FloatIndices, v, 1, float4(sampled.m_FloatValues[v]), a, b);
            start.m_FloatValues[v] = a.x();
            stop.m_FloatValues[v] = b.x();
        }
}

// Leaves of the current or next state of layer i's motion set, from slot
// `first` on; returns the slot count after them.
uint32_t EvaluateLeaves(Frame& f, uint32_t i, const LayerConstant& layer, const StateOutput& state,
                        float stateWeight, uint32_t first)
{
    const StateClipList& list = state.m_ClipLists[layer.m_StateMachineMotionSetIndex];
    const bool additive = layer.m_LayerBlendingMode == kLayerAdditive;
    LeafSlots& slots = *f.workspace.m_LeafSlots;
    uint32_t j = first;
    // One sample buffer serves all leaves. SampleClip overwrites it for each clip, so whatever
    // needs the curves must read them before the next round.
    float* clipValues = f.clipMemories.m_Output->m_Values.Get();
    for (uint32_t l = 0; l < list.m_Count && j < slots.m_Count; ++l)
    {
        const uint32_t entryIndex = list.m_ClipIndex[l];
        // A skipped clip does not advance j, so the filled slots stay contiguous. Its weight is
        // dropped here and not shared out among the other leaves.
        if (entryIndex >= f.clipSet.m_ClipCount)
            continue;
        const ClipSetEntry& entry = f.clipSet.m_Entries[entryIndex];
        // Clip memories run parallel to the clip set entries, so two leaves that play the same
        // entry share one memory.
        ClipMemory* clipMemory = f.clipMemories.m_Memories[entryIndex];
        if (entry.m_Clip == nullptr || clipMemory == nullptr)
            continue;
        const ClipMuscleConstant& clip = *entry.m_Clip;
        const bool reverse = list.m_Reverse[l];
        const float cycleOffset = list.m_CycleOffset[l];

        ClipMuscleInput clipInput;
        clipInput.m_Time = state.m_Time;
        clipInput.m_PreviousTime = state.m_PreviousTime;
        // This pass runs with a fixed target; the target requested in the avatar input goes only
        // into humanInput below.
        clipInput.m_TargetIndex = 0;
        clipInput.m_TargetTime = 1.0f;
        clipInput.m_Reverse = reverse;
        clipInput.m_Mirror = list.m_Mirror[l];
        clipInput.m_CycleOffset = cycleOffset;
        if (f.human)
            EvaluateHumanPreviousX(clip, clipInput, *slots.m_Motions[j], *clipMemory);
        else if (f.rootBone)
            EvaluateGenericRootMotion(clip, clipInput, *slots.m_Motions[j], *clipMemory);

        ValueArray& target = LeafValues(f, i, j);
        // Filled by ComputeClipTime and used further down to scale the loop blend.
        float loopFraction = 0.0f;
        const float time = ComputeClipTime(clip.m_LoopTime, reverse, state.m_Time, clip.m_StartTime, clip.m_StopTime,
                                           clip.m_CycleOffset + cycleOffset, loopFraction);
        SampleClip(*clip.m_Clip, time, *clipMemory, clipValues);
        ValuesFromClip(f.defaults, clipValues, entry, f.clipSet.m_IntegerValueStride, target,
                       *f.workspace.m_ClipValueMask);
        // The layer mask gathers each value that at least one leaf drives, while m_ClipValueMask
        // describes this leaf alone and is overwritten by the next.
        OrValueArrayMask(*f.workspace.m_LayerMask, *f.workspace.m_ClipValueMask);
        const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
        // Has to run while target still holds the plain samples, because they are the fallback for
        // curves without a delta.
        if (additive || loopBlend)
            DeltaValuesFromClip(clip, entry, *f.workspace.m_ClipValueMask, target, *f.workspace.m_StartValues,
                                *f.workspace.m_StopValues);

        if (f.human)
        {
            ClipMuscleInput humanInput = clipInput;
            // An index outside 0 to 5 is pulled to the nearer end, so 7 becomes 5.
            humanInput.m_TargetIndex = std::clamp(f.input.m_TargetIndex, 0, 5);
            humanInput.m_TargetTime = f.input.m_TargetTime;
            MotionOutput& motion = *slots.m_Motions[j];
            HumanPose& pose = *slots.m_HumanPoses[j];
            EvaluateHumanClip(clip, humanInput, clipValues, motion, pose, *clipMemory);
            if (additive)
            {
                // An additive pose is the difference from the clip's start pose. The avatar
                // workspace's pose serves as scratch for that start pose, so its earlier content
                // is lost.
                HumanPose& reference = *f.avatarWorkspace.m_HumanPose;
                // The motion transform is folded into the root before the difference is taken,
                // because the motion output itself is reset below.
                pose.m_RootX = XformMul(motion.m_MotionX, pose.m_RootX);
                const uint32_t curves = ClipCurveCount(clip);
                // The start pose is built only from a table with an entry for each of the clip's
                // curves; a shorter one would leave some curves without a start value.
                if (!clip.m_ValueArrayDelta.IsNull() && clip.m_ValueArrayDeltaCount >= curves)
                {
                    HumanPoseFromDefaultValues(clip, clip.m_ValueArrayDelta.Get(), reference);
                    if (clip.m_Mirror)
                        HumanPoseMirror(reference);
                }
                else // no start values: the clip adds nothing
                    HumanPoseCopy(reference, pose);
                HumanPoseSub(pose, pose, reference);
                // Goals become identity and the motion is reset, so an additive clip passes on no
                // goal transforms and no root motion of its own.
                for (HumanGoal& goal : pose.m_GoalArray)
                    goal.m_X = xform();
                ResetMotionOutput(motion);
            }
        }
        else if (f.rootBone && additive)
            ResetMotionOutput(*slots.m_Motions[j]);
        else if (f.rootBone)
            RootMotionFromValues(f.set, *slots.m_Motions[j], target, *f.workspace.m_StartValues,
                                 *f.workspace.m_StopValues, f.avatarWorkspace);

        if (f.human || f.rootBone)
        {
            // Runs after the resets above, so they cannot undo the weight, and before the
            // subtraction below, so an additive clip still reports the sampled curve and not its
            // change since the start. A gravity curve mapped by this clip overrides the 0 or 1
            // taken from the loop setting.
            const int32_t gravity = f.clipSet.m_GravityWeightIndex;
            float weight = clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
            if (gravity >= 0 && uint32_t(gravity) < target.m_FloatCount &&
                f.workspace.m_ClipValueMask->m_FloatValues[gravity])
                weight = target.m_FloatValues[gravity];
            slots.m_Motions[j]->m_GravityWeight = weight;
        }

        // Additive takes precedence over loop blending. Such a clip keeps only its change since
        // the start: a float sampled at 5 with a start of 3 leaves 2.
        if (additive)
            ValueArraySubtract(*f.workspace.m_StartValues, target, *f.workspace.m_ClipValueMask);
        else if (loopBlend)
            ValueArrayAddDifference(*f.workspace.m_StartValues, *f.workspace.m_StopValues, target,
                                    *f.workspace.m_ClipValueMask, loopFraction);

        // A clip weight of 0.5 in a state weighted 0.75 gives 0.375. The layer's own weight is not
        // part of it; EvaluateController applies that later.
        slots.m_Weights[j] = list.m_Weight[l] * stateWeight;
        // Leaves beyond the capacity are still blended; they only get no info record.
        if (uint32_t(f.workspace.m_ClipInfoCount) < f.workspace.m_ClipInfoCapacity)
        {
            ClipInfo& info = f.workspace.m_ClipInfos[f.workspace.m_ClipInfoCount++];
            float unused;
            info.m_ClipIndex = entry.m_ClipIndex;
            info.m_LayerIndex = int32_t(i);
            info.m_Weight = slots.m_Weights[j];
            info.m_PreviousTime = ComputeClipTime(clip.m_LoopTime, reverse, state.m_PreviousTime, clip.m_StartTime,
                                                  clip.m_StopTime, clip.m_CycleOffset, unused);
            info.m_Time = time;
            info.m_Reverse = reverse;
        }
        ++j;
    }
    return j;
}

// Merges the first n leaf slots into the layer result. With receive set it also keeps a copy in
// the blending state, which EvaluateLayer takes as leaf 0 if the transition is interrupted. It
// sets direct when the layer's values already lie in the avatar output, in which case
// m_LayerResult.m_Values has not been written and must not be read.
void BlendLeaves(Frame& f, uint32_t i, const LayerConstant& layer, uint32_t n, bool receive, BlendingState& blending,
                 bool& direct)
{
    LeafSlots& slots = *f.workspace.m_LeafSlots;
    ValueArray& result = *f.workspace.m_LayerResult.m_Values;
    const ValueArrayMask& mask = *f.workspace.m_LayerMask;
    const bool additive = layer.m_LayerBlendingMode == kLayerAdditive;
    const ValueArray* source = &result;
    direct = false;
    if (n == 0)
        ValueArrayMaskedCopy(f.defaults, result, mask);
    else if (n == 1 && std::fabs(slots.m_Weights[0] - 1.0f) < kTinyW)
    {
        // Layer 0 has its only leaf in the output already, so the copy is skipped and the blending
        // state below is fed from the output instead.
        if (i == 0)
        {
            direct = true;
            source = f.output.m_DynamicValues;
        }
        else
            ValueArrayMaskedCopy(LeafValues(f, i, 0), result, mask);
    }
    else
    {
        for (uint32_t j = 0; j < n; ++j)
            slots.m_Inputs[j] = &LeafValues(f, i, j);
        // Additive leaves hold differences, so they get no defaults, which would mix absolute
        // values into them.
        ValueArrayBlend(additive ? nullptr : &f.defaults, result, slots.m_Inputs, slots.m_Weights, n, mask);
    }
    if (receive)
    {
        ValueArrayMaskedCopy(*source, *blending.m_DynamicValuesBlending, mask);
        CopyValueArrayMask(*blending.m_DynamicValuesBlendingMask, mask);
    }

    // Generic root motion is chosen per layer and needs a root bone as well as the layer's flag.
    const bool generic = f.set.m_GenericRootFlags != nullptr && f.set.m_GenericRootFlags[i] != 0 && f.rootBone;
    if (f.human || f.rootBone)
    {
        MotionOutput& motion = *f.workspace.m_LayerResult.m_Motion;
        if (n == 1 && std::fabs(slots.m_Weights[0] - 1.0f) < kTinyW)
            MotionOutputCopy(motion, *slots.m_Motions[0], generic, f.human, layer.m_BodyMask);
        else if (n > 1)
            MotionOutputBlend(motion, slots.m_Motions, slots.m_Weights, n, generic, f.human, layer.m_BodyMask);
        if (receive)
            *blending.m_MotionBlending = motion;
    }
    if (f.human)
    {
        HumanPose& pose = *f.workspace.m_LayerResult.m_HumanPose;
        if (n == 1 && std::fabs(slots.m_Weights[0] - 1.0f) < kTinyW)
            HumanPoseCopy(pose, *slots.m_HumanPoses[0]);
        else if (n > 1)
            HumanPoseBlend(pose, slots.m_HumanPoses, slots.m_Weights, n);
        if (receive)
            HumanPoseCopy(*blending.m_HumanPoseBlending, pose);
    }
}

// Speeds of the foot goals of each leaf, the largest kept per frame.
void MeasureFeet(Frame& f, uint32_t n)
{
    const float dt = f.input.m_DeltaTime;
    LeafSlots& slots = *f.workspace.m_LeafSlots;
    for (uint32_t j = 0; j < n; ++j)
    {
        const MotionOutput& motion = *slots.m_Motions[j];
        const HumanPose& pose = *slots.m_HumanPoses[j];
        const xform* previous[2] = {&motion.m_PrevLeftFootX, &motion.m_PrevRightFootX};
        // These speeds are zeroed in EvaluateController and then grow over all layers and leaves,
        // whatever the weight of a leaf.
        float* speedT[2] = {&f.avatarWorkspace.m_LeftFootSpeedT, &f.avatarWorkspace.m_RightFootSpeedT};
        float* speedQ[2] = {&f.avatarWorkspace.m_LeftFootSpeedQ, &f.avatarWorkspace.m_RightFootSpeedQ};
        for (int foot = 0; foot < 2; ++foot)
        {
            // The goal is moved by this frame's root delta and then expressed relative to the
            // foot's previous transform, which leaves the foot's own travel. A travel of 0.02 in a
            // frame of 0.02 gives a speed of 1.
            const xform goal = XformMul(motion.m_DX, pose.m_GoalArray[foot].m_X);
            const xform relative = XformInvMul(*previous[foot], goal);
            *speedT[foot] = std::max(*speedT[foot], Length3(relative.t) / dt);
            *speedQ[foot] = std::max(*speedQ[foot], Length3(AngleVector(relative.q)) / dt);
        }
    }
}

// Fills the leaf slots of one layer and has them blended. The current state, or the stored blend
// of an interrupted transition, comes first and the next state follows. The returned slot count
// tells the caller whether there was anything to blend.
uint32_t EvaluateLayer(Frame& f, uint32_t i, const LayerConstant& layer, bool& direct)
{
    // EvaluateLeaves only adds flags, so those of the layer before would otherwise survive.
    SetValueArrayMask(*f.workspace.m_LayerMask, false);
    BlendingState& blending = f.controllerMemory.m_InteruptedTransitionsBlendingStateArray[i];
    const uint32_t machineIndex = layer.m_StateMachineIndex;
    const StateMachineMemory& machine = *f.controllerMemory.m_StateMachineMemory[machineIndex];
    const StateMachineOutput& output = *f.workspace.m_StateMachineOutputs[machineIndex];
    const uint32_t k = layer.m_StateMachineMotionSetIndex;
    // These look at the list lengths and not at which clips can be played, so a list whose clips
    // are all skipped still takes its share of the blend.
    const bool currentHasLeaves = output.m_Current.m_ClipLists[k].m_Count > 0;
    const bool nextHasLeaves = output.m_Next.m_ClipLists[k].m_Count > 0;
    LeafSlots& slots = *f.workspace.m_LeafSlots;

    uint32_t n = 0;
    // The stored blend stands in for the current state as leaf 0. It brings its own mask, since no
    // clip is sampled that could set the flags.
    if (machine.m_InInterruptedTransition)
    {
        ValueArrayCopy(*blending.m_DynamicValuesBlending, LeafValues(f, i, 0));
        CopyValueArrayMask(*f.workspace.m_LayerMask, *blending.m_DynamicValuesBlendingMask);
        const bool generic = f.set.m_GenericRootFlags != nullptr && f.set.m_GenericRootFlags[i] != 0 && f.rootBone;
        if (f.human || f.rootBone)
            MotionOutputCopy(*slots.m_Motions[0], *blending.m_MotionBlending, generic, f.human, layer.m_BodyMask);
        if (f.human)
            HumanPoseCopy(*slots.m_HumanPoses[0], *blending.m_HumanPoseBlending);
        slots.m_Weights[0] = 1.0f - output.m_Blend;
        n = 1;
    }
    else
        n = EvaluateLeaves(f, i, layer, output.m_Current, nextHasLeaves ? 1.0f - output.m_Blend : 1.0f, 0);
    // A state without clips leaves the full weight to the other. At a blend of 0.25 with clips in
    // both, the weights are 0.75 and 0.25; with clips only in the next state, that one gets 1.
    // Slots continue after those already filled.
    n = EvaluateLeaves(f, i, layer, output.m_Next,
                       currentHasLeaves || machine.m_InInterruptedTransition ? output.m_Blend : 1.0f, n);

    // The blend is saved on each frame of a transition, because a later interruption starts from
    // the stored one.
    const bool receive = machine.m_InTransition;
    if (receive)
        blending.m_BlendFactor = output.m_Blend;
    BlendLeaves(f, i, layer, n, receive, blending, direct);

    // MeasureFeet divides by the delta time, so a frame without time must not reach it.
    if (f.human && f.input.m_DeltaTime != 0.0f && n > 0)
        MeasureFeet(f, n);
    return n;
}

// Lays one layer's motion over what the layers below have built. Override layers interpolate and
// additive layers multiply in a weighted transform, while the generic flag and the body mask
// decide which fields take part.
void LayerBlendMotion(const MotionOutput& layerMotion, uint32_t i, bool additive, MotionOutput& out, bool generic,
                      bool human, const HumanPoseMask& mask, float w)
{
    // The base layer replaces the output outright; neither weight nor mask is consulted.
    if (i == 0)
    {
        out = layerMotion;
        return;
    }
    // The negated test also stops a NaN weight, which a test for w <= 0 would let through.
    if (!(w > 0.0f))
        return;
    if (!additive)
    {
        MotionOutputLerp(out, layerMotion, generic, human, mask, w);
        return;
    }
    const float4 weight(w);
    // Transforms combine by multiplication, with the weight applied to the layer's share first.
    // The order matters, as rotations do not commute.
    auto add = [&](xform& x, const xform& layerX) { x = XformMul(x, XformWeight(layerX, weight)); };
    const bool root = human && mask.Test(HumanPoseMask::kRoot);
    if (generic || root)
    {
        add(out.m_DX, layerMotion.m_DX);
        if (root)
            out.m_GravityWeight += layerMotion.m_GravityWeight * w;
    }
    if (generic)
    {
        add(out.m_MotionX, layerMotion.m_MotionX);
        add(out.m_MotionStartX, layerMotion.m_MotionStartX);
        add(out.m_MotionStopX, layerMotion.m_MotionStopX);
    }
    // The previous root and foot transforms change only if the mask holds all leg muscles, so a
    // layer for the upper body leaves them as the lower layers set them.
    if (human && MaskHasAllLegMuscles(mask))
    {
        add(out.m_PrevRootX, layerMotion.m_PrevRootX);
        add(out.m_PrevLeftFootX, layerMotion.m_PrevLeftFootX);
        add(out.m_PrevRightFootX, layerMotion.m_PrevRightFootX);
    }
    if (root)
        add(out.m_TargetX, layerMotion.m_TargetX);
}

// Maintains two poses: pose takes the masked parts of each layer, while rootPose takes a higher
// layer only if its mask includes the root. The mask is a copy, so clearing hands here does not
// change the layer's own.
void LayerBlendHumanPose(const Human& human, const HumanPose& layerPose, HumanPoseMask mask, uint32_t i,
                         bool additive, HumanPose& pose, HumanPose& rootPose, float w)
{
    if (i == 0)
    {
        HumanPoseMaskedCopy(rootPose, layerPose, mask);
        HumanPoseMaskedCopy(pose, layerPose, mask);
        return;
    }
    if (!(w > 0.0f))
        return;
    // An avatar without this hand has nothing to blend there, so its part is left out even if the
    // layer's mask asks for it.
    if (!human.m_HasLeftHand)
        mask.Set(HumanPoseMask::kLeftHand, false);
    if (!human.m_HasRightHand)
        mask.Set(HumanPoseMask::kRightHand, false);
    auto apply = [&](HumanPose& target) {
        if (additive)
            HumanPoseAdditive(target, layerPose, mask, w);
        else
            HumanPoseLerp(target, layerPose, mask, w);
    };
    apply(pose);
    if (mask.Test(HumanPoseMask::kRoot))
        apply(rootPose);
}

// Shifts the root delta so that the point the feet turn on stays in place, then stores the pivot
// for the next frame. It needs the finished motion and pose as well as the foot speeds from
// MeasureFeet, so it runs after all layers.
void MoveFootPivot(const Human& human, const AvatarInput& input, AvatarOutput& output, AvatarMemory& memory,
                   AvatarWorkspace& workspace)
{
    MotionOutput& motion = *output.m_MotionOutput;
    if (!memory.m_FirstEval)
    {
        // The pivot weight is still the one stored last time, which belongs to m_Pivot. Both are
        // replaced only further down, so this block must stay ahead of that.
        const float4 pivot = Lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, memory.m_PivotWeight);
        // The zero lane drops the vertical part, so only horizontal drift is corrected. An input
        // pivot weight of 0 turns the correction off.
        const float4 d = (memory.m_Pivot - pivot) * float4(1.0f, 0.0f, 1.0f, 0.0f) * input.m_PivotWeight;
        motion.m_DX.t += QuatRotate(motion.m_DX.q, motion.m_DX.s * d);
    }
    const float left = workspace.m_LeftFootSpeedT;
    const float right = workspace.m_RightFootSpeedT;
    // The weight leans towards the slower foot. Left 0 and right 1 give 0.25 / 1.5, about 0.17 and
    // so near the left goal, while equal speeds give 0.5. The added 0.5 keeps the divisor above
    // zero when both feet rest.
    memory.m_PivotWeight = std::clamp((2.0f * left + 0.5f) * 0.5f / (left + 0.5f + right), 0.0f, 1.0f);
    const HumanPose& pose = *output.m_HumanPose;
    memory.m_Pivot = Lerp(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, memory.m_PivotWeight);
    // Scaling works on a copy, because IntegrateAvatarX scales m_DX itself. The result goes to the
    // workspace only, and the transform in memory is not advanced yet.
    xform delta = motion.m_DX;
    delta.t = delta.t * human.m_Scale;
    workspace.m_AvatarX = XformMul(memory.m_AvatarX, delta);
}
} // namespace

void ValuesFromClip(const ValueArray& defaults, const float* clipValues, const ClipSetEntry& entry,
                    int32_t integerStride, ValueArray& target, ValueArrayMask& clipMask)
{
    // A null map means the entry drives no value of that kind, so all of them take their defaults.
    auto mapped = [](const uint16_t* map, uint32_t v) { return map != nullptr && map[v] != kNoCurve; };
    // Vectors of `lanes` curves; the missing lane takes w.
    auto vectors = [&](const uint16_t* map, uint32_t count, float4* values, const float4* fallback, bool* flags,
                       int lanes, float w) {
        for (uint32_t v = 0; v < count; ++v)
        {
            const bool bound = mapped(map, v);
            if (bound)
            {
                // The map names the first of `lanes` consecutive floats in the clip output.
                const float* c = clipValues + map[v];
                values[v] = float4(c[0], c[1], c[2], lanes == 4 ? c[3] : w);
            }
            else
                values[v] = fallback[v];
            flags[v] = bound;
        }
    };
    vectors(entry.m_PositionIndices, target.m_PositionCount, target.m_PositionValues.Get(),
            defaults.m_PositionValues.Get(), clipMask.m_PositionValues.Get(), 3, 0.0f);
    vectors(entry.m_RotationIndices, target.m_QuaternionCount, target.m_QuaternionValues.Get(),
            defaults.m_QuaternionValues.Get(), clipMask.m_QuaternionValues.Get(), 4, 0.0f);
    // Scale takes 1 in its unused lane, where positions take 0.
    vectors(entry.m_ScaleIndices, target.m_ScaleCount, target.m_ScaleValues.Get(), defaults.m_ScaleValues.Get(),
            clipMask.m_ScaleValues.Get(), 3, 1.0f);
    for (uint32_t v = 0; v < target.m_FloatCount; ++v)
    {
        const bool bound = mapped(entry.m_FloatIndices, v);
        target.m_FloatValues[v] = bound ? clipValues[entry.m_FloatIndices[v]] : defaults.m_FloatValues[v];
        clipMask.m_FloatValues[v] = bound;
    }
    for (uint32_t v = 0; v < target.m_IntCount; ++v)
    {
        const bool bound = mapped(entry.m_IntIndices, v);
        int32_t value = defaults.m_IntValues[v];
        if (bound && integerStride > 0 && entry.m_IntegerValueTable != nullptr)
        {
            // The sampled value names a table entry; one past the table reads the default.
            const float sampled = clipValues[entry.m_IntIndices[v]];
            // The conversion truncates, and a negative or NaN sample picks entry 0. A sample of
            // 2.9 with a stride of 8 reads at byte 16 and needs a table of at least 20 bytes.
            const uint64_t index = sampled > 0.0f ? uint64_t(sampled) : 0;
            const uint64_t offset = index * uint64_t(integerStride);
            if (offset + sizeof(int32_t) <= entry.m_IntegerValueTableSize)
                std::memcpy(&value, entry.m_IntegerValueTable + offset, sizeof value);
        }
        target.m_IntValues[v] = value;
        // The flag records that a curve is mapped, even where the value is the default because the
        // table is absent or too short.
        clipMask.m_IntValues[v] = bound;
    }
}

// Steps each state machine once and leaves the results in the workspace. Without a controller, its
// memory or a workspace it returns before changing anything.
void EvaluateStateMachines(const EvaluationSet& set, const AvatarInput& input, AvatarMemory& memory,
                           AvatarWorkspace& avatarWorkspace)
{
    if (set.m_ControllerConstant == nullptr || memory.m_ControllerMemory.IsNull() ||
        avatarWorkspace.m_ControllerWorkspace == nullptr)
        return;
    const ControllerConstant& controller = *set.m_ControllerConstant;
    ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
    ControllerWorkspace& workspace = *avatarWorkspace.m_ControllerWorkspace;
    ValueArray* parameters = controllerMemory.m_Values.Get();
    avatarWorkspace.m_IKOnFeet = false;
    // The smaller count keeps both the flag and the parameter array in bounds. Without parameters
    // it is zero, and neither the fill nor the reset at the end does anything.
    const uint32_t bools = parameters != nullptr ? std::min(parameters->m_BoolCount, workspace.m_TriggerFlagCount) : 0;
    std::fill(workspace.m_TriggerFlags, workspace.m_TriggerFlags + bools, false);

    for (uint32_t s = 0; s < controller.m_StateMachineCount; ++s)
    {
        // The machines share this buffer, so the weights set for the one before must be cleared.
        std::fill(workspace.m_MotionSetWeights, workspace.m_MotionSetWeights + workspace.m_MotionSetWeightCount, 0.0f);
        StateMachineInput machineInput;
        machineInput.m_DeltaTime = input.m_DeltaTime;
        machineInput.m_Values = parameters;
        machineInput.m_MotionSetWeights = workspace.m_MotionSetWeights;
        for (uint32_t l = 0; l < controller.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller.m_LayerArray[l];
            if (layer.m_StateMachineIndex != s)
                continue;
            const uint32_t k = layer.m_StateMachineMotionSetIndex;
            if (k >= workspace.m_MotionSetWeightCount)
                continue;
            // Motion set 0 always has full weight, and only its layer can hand the machine a
            // request. A layer on another set brings its current layer weight if it affects
            // timing, otherwise 0.
            if (k == 0)
            {
                workspace.m_MotionSetWeights[0] = 1.0f;
                if (input.m_LayerRequests != nullptr)
                    machineInput.m_Request = &input.m_LayerRequests[l];
            }
            else
                workspace.m_MotionSetWeights[k] =
                    layer.m_SyncedLayerAffectsTiming ? controllerMemory.m_LayerWeights[l] : 0.0f;
        }
        StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspaces[s];
        machineWorkspace.m_Parameters = controller.m_Values.Get();
        machineWorkspace.m_TriggerResetFlags = workspace.m_TriggerFlags;
        StateMachineOutput& output = *workspace.m_StateMachineOutputs[s];
        EvaluateStateMachine(*controller.m_StateMachineArray[s], machineInput, output,
                             *controllerMemory.m_StateMachineMemory[s], machineWorkspace, *set.m_ClipSet);
        // One such state on either side of a transition, in whichever machine, is enough for the
        // frame.
        if (output.m_Current.m_IKOnFeet || output.m_Next.m_IKOnFeet)
            avatarWorkspace.m_IKOnFeet = true;
    }
    // Marked triggers are cleared only after all machines have run, so a trigger marked by an
    // early machine is still set for the later ones.
    for (uint32_t b = 0; b < bools; ++b)
        if (workspace.m_TriggerFlags[b])
            parameters->m_BoolValues[b] = false;
}

// Builds the frame's values, motion and human pose by stacking the layers from 0 upwards. With no
// controller bound the layer loop is skipped, but the motion has still been reset and the foot
// speeds cleared.
void EvaluateController(const EvaluationSet& set, const AvatarInput& input, AvatarOutput& output,
                        AvatarMemory& memory, AvatarWorkspace& avatarWorkspace, ControllerClipMemories& clipMemories)
{
    const bool human = IsHuman(set);
    const bool rootBone = HasRootBone(set);
    ControllerWorkspace* workspace = avatarWorkspace.m_ControllerWorkspace;
    if (workspace != nullptr)
    {
        // All values start out as pending, meaning that no layer has supplied them. Whatever is
        // still pending after the loop is filled from the defaults.
        SetValueArrayMask(*workspace->m_PendingMask, true);
        workspace->m_ClipInfoCount = 0;
    }
    if ((human || rootBone) && output.m_MotionOutput != nullptr)
        ResetMotionOutput(*output.m_MotionOutput);
    if (human)
    {
        avatarWorkspace.m_LeftFootSpeedT = avatarWorkspace.m_LeftFootSpeedQ = 0.0f;
        avatarWorkspace.m_RightFootSpeedT = avatarWorkspace.m_RightFootSpeedQ = 0.0f;
    }
    // Covers each pointer that Frame turns into a reference, so none of them may be left out of
    // this test.
    const bool bound = set.m_ControllerConstant != nullptr && workspace != nullptr &&
                       !memory.m_ControllerMemory.IsNull() && memory.m_ControllerMemory->m_StateMachineCount > 0 &&
                       set.m_ClipSet != nullptr && set.m_DynamicValuesDefault != nullptr &&
                       output.m_DynamicValues != nullptr;
    if (bound)
    {
        const ControllerConstant& controller = *set.m_ControllerConstant;
        ControllerMemory& controllerMemory = *memory.m_ControllerMemory;
        // The initialisers must follow the member order of Frame.
        Frame f{set,       controller, *set.m_ClipSet,   input, output, memory, avatarWorkspace, *workspace,
                controllerMemory, clipMemories, *set.m_DynamicValuesDefault, human, rootBone};
        for (uint32_t i = 0; i < controller.m_LayerCount; ++i)
        {
            const LayerConstant& layer = *controller.m_LayerArray[i];
            // Must come before the index is used, since such a layer has no machine memory or
            // output to look up.
            if (layer.m_StateMachineIndex == kNoStateMachine)
                continue;
            const StateMachineMemory& machine = *controllerMemory.m_StateMachineMemory[layer.m_StateMachineIndex];
            // Layer 0 counts in full. Higher layers multiply their own weight by the one their
            // machine keeps for the motion set, so 0.5 and 0.8 give 0.4.
            const float w = i == 0 ? 1.0f
                                   : controllerMemory.m_LayerWeights[i] *
                                         machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
            bool direct = false;
            const uint32_t n = EvaluateLayer(f, i, layer, direct);
            // The layer's fixed mask is applied after blending, so the copy kept for interrupted
            // transitions is not cut by it.
            if (f.clipSet.m_LayerMasks != nullptr && f.clipSet.m_LayerMasks[i] != nullptr)
                AndValueArrayMask(*workspace->m_LayerMask, *f.clipSet.m_LayerMasks[i]);
            const bool additive = layer.m_LayerBlendingMode == kLayerAdditive;
            // The values are in the output already, so only the flags need settling. A value the
            // fixed mask excludes stays pending although the leaf wrote it, and a higher layer or
            // the final default copy replaces it.
            if (direct)
            {
                CopyValueArrayMask(*workspace->m_PendingMask, *workspace->m_LayerMask);
                InvertValueArrayMask(*workspace->m_PendingMask);
            }
            else
                ValueArrayLayerBlend(f.defaults, *workspace->m_LayerResult.m_Values, *workspace->m_LayerMask, additive,
                                     *output.m_DynamicValues, *workspace->m_PendingMask, w);
            if (human || rootBone)
            {
                // BlendLeaves writes no motion or pose without leaves, so the base layer is reset
                // here and does not pick up an older result.
                if (i == 0 && n == 0)
                    ResetMotionOutput(*output.m_MotionOutput);
                else
                {
                    const bool generic = rootBone && set.m_GenericRootFlags != nullptr && set.m_GenericRootFlags[i] != 0;
                    LayerBlendMotion(*workspace->m_LayerResult.m_Motion, i, additive, *output.m_MotionOutput, generic,
                                     human, layer.m_BodyMask, w);
                }
            }
            if (human)
            {
                if (i == 0 && n == 0)
                {
                    HumanPoseReset(*output.m_HumanPose);
                    HumanPoseReset(*output.m_RootHumanPose);
                }
                else
                    LayerBlendHumanPose(*set.m_AvatarConstant->m_Human, *workspace->m_LayerResult.m_HumanPose,
                                        layer.m_BodyMask, i, additive, *output.m_HumanPose, *output.m_RootHumanPose,
                                        w);
            }
        }
        ValueArrayMaskedCopy(f.defaults, *output.m_DynamicValues, *workspace->m_PendingMask);
        // Hands animated values back to the controller's parameters through the map. It follows
        // the default fill so that no unset value is passed on, and the next EvaluateStateMachines
        // call reads the result.
        if (ValueArray* parameters = controllerMemory.m_Values.Get();
            parameters != nullptr && set.m_ClipSet->m_ParameterMap != nullptr && set.m_DynamicValuesConstant != nullptr)
            ValueArrayCopyGather(*set.m_DynamicValuesConstant, *output.m_DynamicValues, *controller.m_Values,
                                 *parameters, set.m_ClipSet->m_ParameterMap);
    }
    if (!human || output.m_MotionOutput == nullptr || output.m_HumanPose == nullptr)
        return;
    MoveFootPivot(*set.m_AvatarConstant->m_Human, input, output, memory, avatarWorkspace);
}

// Advances the stored avatar transform by the frame's root delta, so a second call in the same
// frame would move the avatar twice. Human deltas are multiplied by the human scale, 2 at a scale
// of 0.9 becoming 1.8, while root-bone deltas are used unscaled.
void IntegrateAvatarX(const EvaluationSet& set, const AvatarInput&, AvatarOutput& output, AvatarMemory& memory)
{
    const bool human = IsHuman(set);
    if (!(human || HasRootBone(set)) || output.m_MotionOutput == nullptr)
        return;
    xform delta = output.m_MotionOutput->m_DX;
    if (human)
        delta.t = delta.t * set.m_AvatarConstant->m_Human->m_Scale;
    memory.m_AvatarX = XformMul(memory.m_AvatarX, delta);
}
} // namespace vorlix
