/*
 * Multiplies a run of colours by one gradient value per particle. Both entry points go through the
 * same loops and differ in the time they pass in, age or speed, and in the seed constant, which
 * gives the two tints separate random blends on the same particle. The buffer is only read, and
 * colors is indexed like it.
 */
#include "Runtime/Particles/Modules/ColorModule.h"

#include "Runtime/Particles/Modules/CurveLoops_Local.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
// One loop per gradient mode; time(i) gives the particle's time.
template<class Time>
void Tint(const MinMaxGradient& gradient, const ParticleBuffer& buffer, Color32* colors, size_t first, size_t end,
          uint32_t seedConstant, Time&& time)
{
    MergedGradient max, min;
    PrepareOptimized(gradient, max, min);
    // The weight is worked out again from the stored seed instead of a running generator, so a
    // particle keeps its blend from call to call and does not flicker between its two colours.
    auto weight = [&](size_t i) { return uint32_t(ParticleRandom::ToByte(ParticleRandom::FirstDraw(buffer.randomSeed[i] + seedConstant))); };
    auto multiply = [&](size_t i, uint32_t g) { colors[i] = Color32::FromUInt32(MultiplyColor(colors[i].AsUInt32(), g)); };
    switch (gradient.m_Mode)
    {
    case MinMaxGradientMode::Color:
    {
        // A single colour needs neither time nor weight, so neither is computed.
        const uint32_t g = gradient.m_MaxColor.AsUInt32();
        for (size_t i = first; i < end; ++i)
            multiply(i, g);
        break;
    }
    case MinMaxGradientMode::Gradient:
        for (size_t i = first; i < end; ++i)
            multiply(i, EvaluateOptimized(max, time(i)));
        break;
    case MinMaxGradientMode::TwoColors:
    {
        const uint32_t lo = gradient.m_MinColor.AsUInt32();
        const uint32_t hi = gradient.m_MaxColor.AsUInt32();
        for (size_t i = first; i < end; ++i)
            multiply(i, LerpColor(lo, hi, weight(i)));
        break;
    }
    case MinMaxGradientMode::TwoGradients:
        for (size_t i = first; i < end; ++i)
        {
            // Taken once for both gradients, as the by-speed time costs a vector length.
            const float t = time(i);
            multiply(i, LerpColor(EvaluateOptimized(min, t), EvaluateOptimized(max, t), weight(i)));
        }
        break;
    }
}
} // namespace

void ApplyColorOverLifetime(const ColorModule& module, const ParticleBuffer& buffer, Color32* colors, size_t first,
                            size_t end)
{
    Tint(module.m_Gradient, buffer, colors, first, end, kParticleRandomColor,
         [&](size_t i) { return NormalizedAge(buffer.lifetime[i], buffer.startLifetime[i]); });
}

void ApplyColorBySpeed(const ColorBySpeedModule& module, const ParticleBuffer& buffer, Color32* colors,
                       size_t first, size_t end)
{
    // Done once so that the loop needs no division: a range of 2 to 6 gives 0.25 and -0.5, and
    // speed 4 then maps to 0.5.
    const auto [scale, offset] = GetRangeScaleOffset(module.m_Range);
    Tint(module.m_Gradient, buffer, colors, first, end, kParticleRandomColorBySpeed,
         [&](size_t i) { return SpeedTime(buffer, i, scale, offset); });
}
