#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"

#include <algorithm>
#include <cmath>

namespace vorlix
{
namespace
{
float SlotValue(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t slot, float time, float missing)
{
    const int32_t curve = constant.m_IndexArray[slot];
    return curve < 0 ? missing : SampleClipCurve(*constant.m_Clip, memory, uint32_t(curve), time);
}

xform SampleTransform(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t first, float time)
{
    float c[7];
    for (int32_t i = 0; i < 7; ++i)
        c[i] = SlotValue(constant, memory, first + i, time, i == 6 ? 1.0f : 0.0f);
    return xform(float4(c[0], c[1], c[2], 0.0f), QuatNormalize(float4(c[3], c[4], c[5], c[6])), float4(1.0f));
}

// The value of each curve: from a sampled buffer or from the start deltas.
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

template<class Source>
float Value(const ClipMuscleConstant& constant, const Source& source, int32_t slot, float missing)
{
    const int32_t curve = constant.m_IndexArray[slot];
    return curve < 0 ? missing : source(curve);
}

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

float ComputeClipTime(bool loop, bool reverse, float n, float start, float stop, float offset, float& normalized)
{
    float whole;
    float f = loop ? std::modf(n + offset, &whole) : std::clamp(n, 0.0f, 1.0f);
    if (reverse)
        f = 1.0f - f;
    normalized = f;
    return start + (stop - start) * f;
}

xform SampleMotionX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleTransform(constant, memory, kMotionXSlot, time);
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return SampleTransform(constant, memory, kRootXSlot, time);
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipMemory& memory, int32_t goal, float time)
{
    return SampleTransform(constant, memory, kGoalXSlot + kTransformSlotCount * goal, time);
}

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

void HumanPoseFromDefaultValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    ReadPose(constant, FromDeltas{deltas}, pose);
}

void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    DestroyClip(constant->m_Clip.Get(), allocator);
    memory::Free(allocator, constant->m_ValueArrayDelta.Get());
    memory::Free(allocator, constant);
}
} // namespace vorlix
