/*
 * Turns elapsed cycle time or emitter travel into a whole number of particles. The amount due
 * joins the fraction left by the step before; the whole part is returned and the rest waits in
 * EmissionState, so a low rate still emits after several steps. ComputeEmissionCount reads a new
 * time smaller than the old one as a wrap, so both must come from the same advance.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include "Runtime/Particles/ParticleSystemState.h"

#include <algorithm>

namespace
{
// A count too large for the particle limit anyway stays in range for the
// integer conversion.
constexpr float kMaxCount = 1.0e9f;

float NonNegative(float v)
{
    return v > 0.0f ? v : 0.0f; // NaN too
}

float RateAt(EmissionModule& module, float time, float duration)
{
    // Without a duration the rate is sampled at the curve's start, which avoids a division by
    // zero.
    const float t = duration > 0.0f ? time / duration : 0.0f;
    return NonNegative(Evaluate(module.m_Rate, t, 1.0f));
}

int32_t TakeWhole(EmissionState& state, float amount)
{
    state.m_ParticleSpacing = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    // With 0.75 carried and 0.5 new, 1.25 is due: 1 is emitted and 0.25 carried on.
    const float due = std::min(amount + state.m_ToEmitAccumulator, kMaxCount);
    const int32_t n = int32_t(due);
    state.m_ToEmitAccumulator = due - float(n);
    return n;
}
} // namespace

EmissionModule::EmissionModule()
    : m_Enabled(true), m_Type(EmissionType::Time), m_BurstTime{}, m_BurstParticleCount{}, m_BurstCount(0)
{
    m_Rate.SetConstant(10.0f);
}

void AdvanceTime(ParticleSystemState& state, const ParticleSystemSettings& settings, float dt)
{
    state.time += dt;
    if (settings.looping)
    {
        if (settings.duration < state.time)
        {
            // Subtracting, rather than setting 0, keeps the overshoot: with a duration of 5, a
            // time of 5.25 becomes 0.25.
            state.time -= settings.duration;
            ++state.cycle;
        }
    }
    else
        state.time = std::min(settings.duration, state.time);
}

EmissionCounts ComputeEmissionCount(EmissionState& state, EmissionModule& module, const Vector3f& emitterVelocity,
                                    float previous, float now, float dt, float duration)
{
    if (module.m_Type == EmissionType::Distance)
    {
        const float amount = std::min(Magnitude(emitterVelocity) * RateAt(module, now, duration) * dt, kMaxCount);
        const int32_t n = TakeWhole(state, NonNegative(amount));
        return {n, n};
    }

    const float p = std::max(previous, 0.0f);
    const float q = std::max(now, 0.0f);
    // With a duration of 5, going from 4.75 to 0.5 covers 0.5 s at the new cycle's rate plus 0.25
    // s at the rate of the cycle's end.
    const bool wrapped = q < p;
    float amount = 0.0f;
    float end = q;
    if (wrapped)
    {
        amount = q * RateAt(module, q, duration);
        end = duration;
    }
    amount += (end - p) * RateAt(module, end, duration);
    const int32_t n = TakeWhole(state, NonNegative(std::min(amount, kMaxCount)));

    int32_t bursts = 0;
    const int burstCount = std::min<int>(module.m_BurstCount, EmissionModule::kMaxBursts);
    float upper = q;
    if (wrapped)
    {
        for (int i = 0; i < burstCount; ++i)
        {
            if (module.m_BurstTime[i] >= 0.0f && module.m_BurstTime[i] < q)
                bursts += module.m_BurstParticleCount[i];
        }
        // Reaches just past the end so that a burst set exactly at the duration still fires on the
        // wrap.
        upper = duration + 1e-4f;
    }
    for (int i = 0; i < burstCount; ++i)
    {
        // The lower end is included and the upper is not, so a burst on the border of two steps
        // fires in the later one and not in both.
        if (module.m_BurstTime[i] >= p && module.m_BurstTime[i] < upper)
            bursts += module.m_BurstParticleCount[i];
    }
    return {n + bursts, n};
}
