/*
 * Reads root, motion and goal transforms and whole human poses out of a clip's curves. The
 * constant's index array maps fixed slots to curve indices, and a slot with a negative index takes
 * a default instead. The same templated readers work on a clip sampled on the fly, on a buffer of
 * sampled values or on start deltas, so the three give the same slot layout and defaults.
 * ComputeClipTime turns normalized time into the clip time that the sampling functions take.
 */
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
namespace
{
// The value of each curve: sampled from the clip, from a sampled buffer or
// from the start deltas.
struct FromClip
{
    const Clip* clip; // null only for a clip without curves, when no slot is read
    ClipMemory& memory;
    float time;
    float operator()(int32_t curve) const { return SampleClipCurve(*clip, memory, uint32_t(curve), time); }
};
// The buffer is indexed by curve, not by slot, in the order SampleClip writes.
struct FromValues
{
    const float* values;
    float operator()(int32_t curve) const { return values[curve]; }
};
struct FromDeltas
{
    const ValueDelta* deltas;
    float operator()(int32_t curve) const { return deltas[curve].m_Start; }
};

// The source is not called for a slot without a curve, so such slots need no clip, buffer or
// deltas.
template<class Source>
float Value(const ClipMuscleConstant& constant, const Source& source, int32_t slot, float missing)
{
    const int32_t curve = constant.m_IndexArray[slot];
    return curve < 0 ? missing : source(curve);
}

// Reads three translation slots, then four rotation slots. A missing w reads 1 and the others 0,
// so a transform without curves is the identity. Curves are blended one by one, which does not
// keep a quaternion at unit length, hence the normalization. The scale is not written.
template<class Source>
void ReadTransform(const ClipMuscleConstant& constant, const Source& source, int32_t first, xform& x)
{
    x.t = float4(Value(constant, source, first, 0.0f), Value(constant, source, first + 1, 0.0f),
                 Value(constant, source, first + 2, 0.0f), 0.0f);
    x.q = QuatNormalize(float4(Value(constant, source, first + 3, 0.0f), Value(constant, source, first + 4, 0.0f),
                               Value(constant, source, first + 5, 0.0f), Value(constant, source, first + 6, 1.0f)));
}

template<class Source>
void ReadPose(const ClipMuscleConstant& constant, const Source& source, HumanPose& pose)
{
    ReadTransform(constant, source, kRootXSlot, pose.m_RootX);
    // Set here because ReadTransform leaves the scale alone; the goals keep the scale the pose
    // already had.
    pose.m_RootX.s = float4(1.0f);
    for (int32_t goal = 0; goal < GoalCount; ++goal)
        ReadTransform(constant, source, kGoalXSlot + kTransformSlotCount * goal, pose.m_GoalArray[goal].m_X);
    for (int32_t i = 0; i < MuscleCount; ++i)
        pose.m_DoFArray[i] = Value(constant, source, kMuscleSlot + i, 0.0f);
    for (int32_t i = 0; i < HandMuscleCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = Value(constant, source, kLeftHandMuscleSlot + i, 0.0f);
        pose.m_RightHandPose.m_DoFArray[i] = Value(constant, source, kRightHandMuscleSlot + i, 0.0f);
    }
}
} // namespace

// Looping with n = 2.75 and offset 0.5 gives 3.25, so f is 0.25, or 0.75 in reverse; from start 1
// to stop 3 the reversed time is 2.5. Without looping the offset is ignored.
float ComputeClipTime(bool loop, bool reverse, float n, float start, float stop, float offset, float& normalized)
{
    float whole;
    float f = loop ? std::modf(n + offset, &whole) : std::clamp(n, 0.0f, 1.0f);
    if (reverse)
        f = 1.0f - f;
    normalized = f;
    return start + (stop - start) * f;
}

// Reads its curves one at a time at the same time: the first streamed one seeks, and the others
// find the cache already there. The seek moves the memory.
xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    xform x;
    ReadTransform(constant, FromClip{constant.m_Clip.Get(), memory, time}, kMotionXSlot, x);
    return x;
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    xform x;
    ReadTransform(constant, FromClip{constant.m_Clip.Get(), memory, time}, kRootXSlot, x);
    return x;
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t goal, float time)
{
    xform x;
    ReadTransform(constant, FromClip{constant.m_Clip.Get(), memory, time}, kGoalXSlot + kTransformSlotCount * goal, x);
    return x;
}

xform TransformFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstSlot)
{
    xform x;
    ReadTransform(constant, FromValues{values}, firstSlot, x);
    return x;
}

xform PeekTransformX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t firstSlot, float time)
{
    // Holds the defaults beforehand, since PeekClipCurves leaves the entries of missing curves as
    // they are. Without a clip they stand, giving the identity.
    float values[kTransformSlotCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // The slot count has to stay within the 8 curves PeekClipCurves can read without moving the
    // memory.
    if (!constant.m_Clip.IsNull())
        PeekClipCurves(*constant.m_Clip, memory, constant.m_IndexArray + firstSlot, kTransformSlotCount, time, values);
    return xform(float4(values[0], values[1], values[2], 0.0f),
                 QuatNormalize(float4(values[3], values[4], values[5], values[6])), float4(1.0f));
}

// A single animated component is enough; the missing ones take their defaults when the transform
// is read.
bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int32_t i = 0; i < kTransformSlotCount; ++i)
        if (constant.m_IndexArray[kMotionXSlot + i] != -1)
            return true;
    return false;
}

uint32_t ClipCurveCount(const ClipMuscleConstant& constant)
{
    return constant.m_Clip.IsNull() ? 0 : GetClipCurveCount(*constant.m_Clip);
}

void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    ReadPose(constant, FromValues{values}, pose);
}

// Takes the pose from the start value of each curve's delta, so no clip is sampled.
void HumanPoseFromDefaultValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    ReadPose(constant, FromDeltas{deltas}, pose);
}

// The constant owns its clip and delta array; both go before the record that holds their pointers.
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    DestroyClip(constant->m_Clip.Get(), allocator);
    memory::Free(allocator, constant->m_ValueArrayDelta.Get());
    memory::Free(allocator, constant);
}
} // namespace vorlix
