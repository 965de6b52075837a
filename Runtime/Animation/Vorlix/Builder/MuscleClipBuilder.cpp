/*
 * Collects animation curves, by slot or by generic ID, and bakes them into a muscle clip record.
 * Helpers turn keyed values or a sampled function into smooth curves, and transform tracks are
 * split into one curve per component. Build orders the curves, hands them to a ClipBuilder, then
 * samples the finished clip at its start and stop to fill the deltas, reference transforms and
 * average speeds. These measurements therefore reflect the encoded curves, not the source curves.
 */
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"

#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/GenericBindingNames.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vorlix
{
namespace builder
{
namespace
{
// Takes the curve by value, so that Evaluate runs on a copy and not on the const curve held by the
// builder.
float EvaluateAt(AnimationCurve curve, float time)
{
    return curve.Evaluate(time);
}

// The turn about the Y axis: a quarter turn has y = w ≈ 0.707, so atan2 gives π/4 and the result
// is π/2. q and −q give results 2π apart, which the caller has to wrap.
float VerticalAngle(float4 q)
{
    return 2.0f * std::atan2(q.y(), q.w());
}
} // namespace

AnimationCurve SmoothCurve(std::span<const float> times, std::span<const float> values)
{
    AnimationCurve curve;
    const size_t count = std::min(times.size(), values.size());
    for (size_t i = 0; i < count; ++i)
    {
        // At the ends the missing neighbour is replaced by the key itself. Times 0, 1, 2 with
        // values 0, 1, 4 give slopes 1, 2 and 3; a single key has lo == hi and gets slope 0.
        const size_t lo = i == 0 ? i : i - 1;
        const size_t hi = i + 1 == count ? i : i + 1;
        const float slope = hi == lo ? 0.0f : (values[hi] - values[lo]) / (times[hi] - times[lo]);
        curve.AddKey(AnimationCurve::Key(times[i], values[i], slope, slope));
    }
    return curve;
}

std::vector<TransformKey> SampleTransformTrack(const std::function<xform(float)>& f, float start, float stop,
                                               int keyCount)
{
    std::vector<TransformKey> keys;
    // At least two keys also keep the divisor count − 1 above zero.
    const int count = std::max(keyCount, 2);
    for (int i = 0; i < count; ++i)
    {
        // The last key uses stop itself, so rounding cannot move it off the end of the range. Five
        // keys over [0, 1] fall at 0, 0.25, 0.5, 0.75 and 1.
        const float time = i + 1 == count ? stop : start + (stop - start) * float(i) / float(count - 1);
        keys.push_back({time, f(time)});
    }
    return keys;
}

MuscleClipBuilder::MuscleClipBuilder(float startTime, float stopTime, float denseSampleRate)
    : m_DenseSampleRate(denseSampleRate)
{
    m_Settings.m_StartTime = startTime;
    m_Settings.m_StopTime = stopTime;
}

AnimationCurve MuscleClipBuilder::ConstantCurve(float value)
{
    AnimationCurve curve;
    curve.AddKey(AnimationCurve::Key(0.0f, value));
    return curve;
}

void MuscleClipBuilder::SetSlotCurve(int32_t slot, const AnimationCurve& curve, CurveEncoding encoding)
{
    assert(slot >= 0 && slot < kClipCurveIndexCount);
    // Keeps at most one curve per slot, which Build relies on when it maps each slot to a single
    // curve index. Generic curves have slot −1 and are not affected.
    std::erase_if(m_Curves, [slot](const Curve& c) { return c.slot == slot; });
    m_Curves.push_back({curve, encoding, slot, GetGenericBindingID(uint32_t(slot))});
}

void MuscleClipBuilder::SetTransformTrack(int32_t firstSlot, std::span<const TransformKey> keys,
                                          CurveEncoding encoding, bool withRotation)
{
    std::vector<float> times;
    std::vector<float> components[7];
    float4 previous = QuatIdentity();
    for (const TransformKey& key : keys)
    {
        times.push_back(key.time);
        // q and −q are the same rotation, but the components are interpolated separately, so a
        // sign flip between keys would drag the curve through wrong rotations. The first key is
        // aligned to identity, each later one to the aligned key before it.
        const float4 q = QuatAlign(key.x.q, previous);
        previous = q;
        const float values[7] = {key.x.t.x(), key.x.t.y(), key.x.t.z(), q.x(), q.y(), q.z(), q.w()};
        for (int i = 0; i < 7; ++i)
            components[i].push_back(values[i]);
    }
    // Slots follow the order of values above: three for translation, then four for rotation.
    // Without rotation the last four are not touched.
    for (int i = 0; i < (withRotation ? 7 : 3); ++i)
        SetSlotCurve(firstSlot + i, SmoothCurve(times, components[i]), encoding);
}

void MuscleClipBuilder::AddGenericCurve(uint32_t id, const AnimationCurve& curve, CurveEncoding encoding)
{
    m_Curves.push_back({curve, encoding, -1, id});
}

ClipMuscleConstant* MuscleClipBuilder::Build(memory::Allocator& allocator) const
{
    const float start = m_Settings.m_StartTime;
    const float stop = m_Settings.m_StopTime;

    // Curve order: by encoding, then slot curves by slot, then generic ones as added.
    std::vector<const Curve*> order;
    // ClipBuilder numbers streamed curves first, then dense, then constant. Grouping the same way
    // makes a curve's position in order equal to its index in the clip, which the binding and the
    // index array below depend on.
    for (CurveEncoding encoding : {CurveEncoding::Streamed, CurveEncoding::Dense, CurveEncoding::Constant})
    {
        std::vector<const Curve*> group;
        for (const Curve& curve : m_Curves)
            if (curve.encoding == encoding)
                group.push_back(&curve);
        // Generic curves sort with a key above every slot, and the stable sort keeps them in the
        // order added.
        std::stable_sort(group.begin(), group.end(), [](const Curve* a, const Curve* b) {
            return (a->slot < 0 ? kClipCurveIndexCount : a->slot) < (b->slot < 0 ? kClipCurveIndexCount : b->slot);
        });
        order.insert(order.end(), group.begin(), group.end());
    }

    ClipBuilder clip;
    // The small tolerance stops rounding from adding a frame: 1 s at 30 per second gives 30
    // intervals and 31 frames, even if the product is slightly above 30. A range of 16.5 intervals
    // gives 18 frames, the last one past stop.
    const int32_t frames = int32_t(std::ceil((stop - start) * m_DenseSampleRate - 0.0001f)) + 1;
    // Must come before the loop, because AddDenseCurve fits its samples to the frame count set
    // here.
    clip.SetDenseFrames(std::max(frames, 1), m_DenseSampleRate, start);
    std::vector<ValueDesc> binding;
    for (const Curve* curve : order)
    {
        switch (curve->encoding)
        {
        case CurveEncoding::Streamed:
            clip.AddStreamedCurve(curve->curve);
            break;
        case CurveEncoding::Dense:
        {
            std::vector<float> samples;
            AnimationCurve sampled = curve->curve;
            for (int32_t f = 0; f < std::max(frames, 1); ++f)
                samples.push_back(sampled.Evaluate(start + float(f) / m_DenseSampleRate));
            clip.AddDenseCurve(std::move(samples));
            break;
        }
        case CurveEncoding::Constant:
            clip.AddConstantCurve(EvaluateAt(curve->curve, start));
            break;
        }
        binding.push_back({curve->id, ValueType::Float});
    }
    clip.SetBinding(std::move(binding));

    ClipMuscleConstant* constant = memory::Construct<ClipMuscleConstant>(allocator, 16);
    ClipMuscleConstant& c = *constant;
    c.m_StartTime = start;
    c.m_StopTime = stop;
    c.m_OrientationOffsetY = m_Settings.m_OrientationOffsetY;
    c.m_Level = m_Settings.m_Level;
    c.m_CycleOffset = m_Settings.m_CycleOffset;
    c.m_Mirror = m_Settings.m_Mirror;
    c.m_LoopTime = m_Settings.m_LoopTime;
    c.m_LoopBlend = m_Settings.m_LoopBlend;
    c.m_LoopBlendOrientation = m_Settings.m_LoopBlendOrientation;
    c.m_LoopBlendPositionY = m_Settings.m_LoopBlendPositionY;
    c.m_LoopBlendPositionXZ = m_Settings.m_LoopBlendPositionXZ;
    c.m_KeepOriginalOrientation = m_Settings.m_KeepOriginalOrientation;
    c.m_KeepOriginalPositionY = m_Settings.m_KeepOriginalPositionY;
    c.m_KeepOriginalPositionXZ = m_Settings.m_KeepOriginalPositionXZ;
    c.m_HeightFromFeet = m_Settings.m_HeightFromFeet;
    c.m_Clip = clip.Build(allocator);
    // The measuring calls below receive c, so its clip and index array are filled in first.
    for (uint32_t i = 0; i < order.size(); ++i)
        if (order[i]->slot >= 0)
            c.m_IndexArray[order[i]->slot] = int32_t(i);

    // What an importer measures: the curves at both ends, and from them the
    // references and the delta pose.
    const uint32_t count = GetClipCurveCount(*c.m_Clip);
    c.m_ValueArrayDeltaCount = count;
    c.m_ValueArrayDelta = memory::ConstructArray<ValueDelta>(allocator, count, 4);
    ClipMemory* memory = CreateClipMemory(*c.m_Clip, int32_t(count), allocator);
    // One extra element keeps the buffers non-empty for a clip without curves.
    std::vector<float> atStart(count + 1), atStop(count + 1);
    SampleClip(*c.m_Clip, start, *memory, atStart.data());
    SampleClip(*c.m_Clip, stop, *memory, atStop.data());
    for (uint32_t i = 0; i < count; ++i)
        c.m_ValueArrayDelta[i] = {atStart[i], atStop[i]};

    c.m_MotionStartX = SampleMotionX(c, *memory, start);
    c.m_MotionStopX = SampleMotionX(c, *memory, stop);
    c.m_StartX = SampleRootX(c, *memory, start);
    c.m_LeftFootStartX = SampleGoalX(c, *memory, kLeftFootGoal, start);
    c.m_RightFootStartX = SampleGoalX(c, *memory, kRightFootGoal, start);
    DestroyClipMemory(memory, allocator);

    HumanPose startPose, stopPose;
    HumanPoseFromValues(c, atStart.data(), startPose);
    HumanPoseFromValues(c, atStop.data(), stopPose);
    HumanPoseSub(c.m_DeltaPose, startPose, stopPose);

    // Speeds follow the motion curves if the clip has them, otherwise the body root of the sampled
    // poses.
    const bool motion = HasMotionCurves(c);
    const xform from = motion ? c.m_MotionStartX : startPose.m_RootX;
    const xform to = motion ? c.m_MotionStopX : stopPose.m_RootX;
    const float length = stop - start;
    // A clip of zero length has no speed; the fields keep their constructed values and the
    // division is avoided.
    if (length > 0.0f)
    {
        c.m_AverageSpeed = (to.t - from.t) * (1.0f / length);
        float turn = VerticalAngle(to.q) - VerticalAngle(from.q);
        // Wraps the difference into [−π, π], so going from 170° to −170° counts as a turn of 20°
        // and not −340°. A net turn of 270° therefore reads as −90°.
        turn = std::remainder(turn, 2.0f * 3.14159265f);
        c.m_AverageAngularSpeed = turn / length;
    }
    return constant;
}
} // namespace builder
} // namespace vorlix
