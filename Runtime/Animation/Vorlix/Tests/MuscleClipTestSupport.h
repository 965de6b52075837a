#pragma once
// Shared by the muscle clip tests: a built clip with its sampling memory,
// freed with the test, and xform comparisons.

#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/ClipMuscle.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"

#include <vector>

namespace vorlix
{
class MuscleClip
{
public:
    MuscleClip(const builder::MuscleClipBuilder& builder, memory::Allocator& allocator)
        : m_Allocator(allocator), m_Constant(builder.Build(allocator)),
          m_Memory(CreateClipMemory(*m_Constant->m_Clip, int32_t(ClipCurveCount(*m_Constant)), allocator))
    {
    }
    ~MuscleClip()
    {
        DestroyClipMemory(m_Memory, m_Allocator);
        DestroyClipMuscleConstant(m_Constant, m_Allocator);
    }
    MuscleClip(const MuscleClip&) = delete;
    MuscleClip& operator=(const MuscleClip&) = delete;

    ClipMuscleConstant& Constant() { return *m_Constant; }
    ClipMemory& Memory() { return *m_Memory; }
    // One value per curve at clip time.
    std::vector<float> Sample(float time)
    {
        std::vector<float> values(ClipCurveCount(*m_Constant) + 1);
        SampleClip(*m_Constant->m_Clip, time, *m_Memory, values.data());
        values.pop_back();
        return values;
    }

private:
    memory::Allocator& m_Allocator;
    ClipMuscleConstant* m_Constant;
    ClipMemory* m_Memory;
};

inline ::testing::AssertionResult NearXform(const xform& a, const xform& b, float epsilon)
{
    if (!Near4(a.t, b.t, epsilon, 3))
        return ::testing::AssertionFailure() << "translation: " << Near4(a.t, b.t, epsilon, 3).message();
    if (!SameRotation(a.q, b.q, epsilon))
        return ::testing::AssertionFailure() << "rotation: " << SameRotation(a.q, b.q, epsilon).message();
    if (!Near4(a.s, b.s, epsilon, 3))
        return ::testing::AssertionFailure() << "scale: " << Near4(a.s, b.s, epsilon, 3).message();
    return ::testing::AssertionSuccess();
}

// The rotation by angle (radians) about the vertical axis.
inline float4 YRotation(float angle) { return AxisAngle(0.0f, 1.0f, 0.0f, angle); }
} // namespace vorlix
