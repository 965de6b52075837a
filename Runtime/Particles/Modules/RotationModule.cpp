/*
 * Turns angular speed curves into rotation in two ways. The stepped functions add to
 * rotationalSpeed over a range, so their contributions sum, while the procedural one integrates
 * the curve and adds a finished angle to rotation for the whole buffer. That angle covers the
 * particle's life so far, so rotation must hold just the start value beforehand.
 */
#include "Runtime/Particles/Modules/RotationModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/ParticleBuffer.h"

#include <utility>

namespace
{
template<class Poly>
void AddAngles(const Poly& min, const Poly& max, ParticleBuffer& buffer)
{
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const float t = NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]);
        const float r = ParticleRandom::FirstFloat(buffer.randomSeed[i] + kParticleRandomRotation);
        // The integral runs over normalized age, so startLifetime turns it into seconds. A
        // constant 2 rad/s with a lifetime of 4 s at t = 0.5 gives 4 * 1 = 4 radians.
        buffer.rotation[i] += buffer.startLifetime[i] * (r * max.EvaluateIntegrated(t) + (1.0f - r) * min.EvaluateIntegrated(t));
    }
}
} // namespace

void UpdateRotation(RotationModule& module, const ParticleSystemSettings&, const ParticleSystemState&,
                    ParticleBuffer& buffer, size_t first, size_t end)
{
    if (!buffer.GetUsesRotationalSpeed())
        return;
    ForEachCurveValue(
        module.m_Curve, buffer, first, end, kParticleRandomRotation,
        [&](size_t i) { return NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]); },
        [&](size_t i, float v) { buffer.rotationalSpeed[i] += v; });
}

void UpdateRotationBySpeed(RotationBySpeedModule& module, const ParticleSystemSettings&, const ParticleSystemState&,
                           ParticleBuffer& buffer, size_t first, size_t end)
{
    if (!buffer.GetUsesRotationalSpeed())
        return;
    const auto [scale, offset] = GetRangeScaleOffset(module.m_Range);
    ForEachCurveValue(
        module.m_Curve, buffer, first, end, kParticleRandomRotationBySpeed,
        [&](size_t i) { return SpeedTime(buffer, i, scale, offset); },
        [&](size_t i, float v) { buffer.rotationalSpeed[i] += v; });
}

void UpdateRotationProcedural(RotationModule& module, ParticleBuffer& buffer)
{
    if (module.m_Curve.IsOptimized())
    {
        // Integrate works on these local copies, so the module's own polynomials stay usable as
        // speed curves.
        TwoSegmentPolyCurve min = module.m_Curve.GetPolyMin();
        TwoSegmentPolyCurve max = module.m_Curve.GetPolyMax();
        min.Integrate();
        max.Integrate();
        AddAngles(min, max, buffer);
        return;
    }
    std::pair<SegmentedPolyCurve, SegmentedPolyCurve> pair;
    BuildPolynomialPair(pair, module.m_Curve);
    pair.first.Integrate();
    pair.second.Integrate();
    // The pair holds the maximum curve first, hence the swapped arguments.
    AddAngles(pair.second, pair.first, buffer);
}
