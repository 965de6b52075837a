/*
 * Computes the box a system's particles occupy and stores it in the state. UpdateBounds takes
 * either a closed-form box, built from the largest lifetime and the module settings without
 * reading a particle, or the exact box around the positions and, when stretched, the tails. Either
 * box is then widened on all sides by one margin that allows for the particle size.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Core/Math/MinMaxAABB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// A little above half the diagonal of a unit quad.
constexpr float kSizeMarginFactor = 0.71f;

float LargestValue(const MinMaxCurve& curve)
{
    const std::pair<float, float> range = FindMinMax(curve);
    return std::max(range.first, range.second);
}

float SmallestValue(const MinMaxCurve& curve)
{
    const std::pair<float, float> range = FindMinMax(curve);
    return std::min(range.first, range.second);
}

void AddDisplacement(MinMaxAABB& bounds, const MinMaxAABB& displacement)
{
    // Adds intervals end by end: [0, 6] displaced by [-1, 2] becomes [-1, 8].
    bounds.m_Min += displacement.m_Min;
    bounds.m_Max += displacement.m_Max;
}

MinMaxAABB ProceduralBounds(ParticleSystem& system, const ParticleSystemState& state)
{
    const InitialModule& initial = system.GetInitialModule();
    // Starts as the point zero, so the origin stays inside: lifetime 2 and speeds 1 to 3 give z
    // from 0 to 6, not 2 to 6.
    MinMaxAABB box(kVector3fZero, kVector3fZero);
    const float T = LargestValue(initial.m_StartLifetime);
    const float sMin = SmallestValue(initial.m_StartSpeed);
    const float sMax = LargestValue(initial.m_StartSpeed);
    box.Encapsulate(Vector3f(0, 0, 1) * (T * sMin));
    box.Encapsulate(Vector3f(0, 0, 1) * (T * sMax));
    if (system.GetShapeModule().m_Enabled)
    {
        MinMaxAABB shape = box;
        CalculateShapeBounds(system.GetShapeModule(), shape, state.emitterScale, T * sMin, T * sMax);
        box.Encapsulate(shape.m_Min);
        box.Encapsulate(shape.m_Max);
    }
    const Vector3f g = GetGravity(initial, state, system.GetSettings());
    for (int axis = 0; axis < 3; ++axis)
    {
        // Only the side the particle falls towards moves, because young particles have hardly
        // fallen: g = -10 and T = 2 lower the minimum by 20 and leave the maximum.
        const float fall = 0.5f * g[axis] * T * T;
        if (fall > 0.0f)
            box.m_Max[axis] += fall;
        else
            box.m_Min[axis] += fall;
    }
    if (system.GetVelocityModule().m_Enabled)
    {
        MinMaxAABB displacement;
        GetVelocityBounds(system.GetVelocityModule(), displacement, state.localToWorld, T);
        AddDisplacement(box, displacement);
    }
    if (system.GetForceModule().m_Enabled)
    {
        MinMaxAABB displacement;
        GetForceBounds(system.GetForceModule(), displacement, state.localToWorld, T);
        AddDisplacement(box, displacement);
    }
    return box;
}
} // namespace

bool ParticleSystem::UseProceduralBounds(const ParticleSystem& system)
{
    if (system.m_Stretch.stretched)
        return false;
    return system.m_State->supportsProcedural && !system.m_State->invalidateProcedural;
}

void ParticleSystem::UpdateBounds(ParticleSystem& system, const ParticleBuffer& buffer, ParticleSystemState& state)
{
    const size_t count = buffer.GetParticleCount();
    if (count == 0)
    {
        state.boundsMin = state.boundsMax = kVector3fZero;
        return;
    }
    MinMaxAABB box;
    if (UseProceduralBounds(system))
        box = ProceduralBounds(system, state);
    else
    {
        // Starts inverted, so the first position sets both corners. The early return for an empty
        // buffer keeps this box from being stored.
        box = MinMaxAABB(kVector3fInfinity, -kVector3fInfinity);
        for (size_t i = 0; i < count; ++i)
            box.Encapsulate(buffer.position[i]);
        const ParticleStretch& stretch = system.m_Stretch;
        if (stretch.stretched)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = buffer.velocity[i] + buffer.animatedVelocity[i];
                const float speedSquared = SqrMagnitude(v);
                if (speedSquared > 0.00001f)
                {
                    // v * back has length velocityScale * speed + lengthScale * size: size 1,
                    // speed 4, length scale 2 and no velocity scale give back = 0.5 and a tail of
                    // 2. The speed test above keeps the divisor from being zero.
                    const float back = stretch.velocityScale + stretch.lengthScale * buffer.size[i] / std::sqrt(speedSquared);
                    box.Encapsulate(buffer.position[i] - v * back);
                }
            }
        }
    }
    // A largest start size of 2 gives 1.42; enabled size curves scale it by their peaks, and
    // minBoundsMargin is the floor.
    float m = LargestValue(system.GetInitialModule().m_StartSize) * kSizeMarginFactor;
    if (system.GetSizeModule().m_Enabled)
        m *= LargestValue(system.GetSizeModule().m_Curve);
    if (system.GetSizeBySpeedModule().m_Enabled)
        m *= LargestValue(system.GetSizeBySpeedModule().m_Curve);
    const float margin = std::max(state.minBoundsMargin, m);
    const Vector3f widen(margin, margin, margin);
    state.boundsMin = box.m_Min - widen;
    state.boundsMax = box.m_Max + widen;
}
