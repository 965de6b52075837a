/*
 * Scales a caller-owned array of sizes, indexed like the particle buffer, by a curve read at the
 * particle's age or speed. Both functions multiply in place, so their effects compound, and a
 * curve value that is negative or NaN counts as 0.
 */
#include "Runtime/Particles/Modules/SizeModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/ParticleBuffer.h"

void ApplySizeOverLifetime(SizeModule& module, const ParticleBuffer& buffer, float* sizes, size_t first, size_t end)
{
    ForEachCurveValue(
        module.m_Curve, buffer, first, end, kParticleRandomSize,
        [&](size_t i) { return NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]); },
        [&](size_t i, float v) { sizes[i] *= v > 0.0f ? v : 0.0f; });
}

void ApplySizeBySpeed(SizeBySpeedModule& module, const ParticleBuffer& buffer, float* sizes, size_t first,
                      size_t end)
{
    // Scale and offset are the same for the whole call, so they are worked out once outside the
    // loop.
    const auto [scale, offset] = GetRangeScaleOffset(module.m_Range);
    ForEachCurveValue(
        module.m_Curve, buffer, first, end, kParticleRandomSizeBySpeed,
        [&](size_t i) { return SpeedTime(buffer, i, scale, offset); },
        [&](size_t i, float v) { sizes[i] *= v > 0.0f ? v : 0.0f; });
}
