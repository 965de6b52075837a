/*
 * Evaluates particle colours in packed 8-bit fixed point, either straight from the gradients or
 * through merged key lists. PrepareOptimized must fill the merged lists before EvaluateWithMerged
 * reads them, and both choose by the same mode; modes without a gradient fall through to Evaluate.
 */
#include "Runtime/Particles/MinMaxGradient.h"

uint32_t MultiplyColor(uint32_t c, uint32_t g)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Adding 1 to g lets the shift by 8 stand in for a division by 255: c = 200 and g = 127
        // give 200 * 128 >> 8 = 100.
        const uint32_t channel = (((c >> shift) & 0xFFu) * (((g >> shift) & 0xFFu) + 1u)) >> 8;
        result |= channel << shift;
    }
    return result;
}

uint32_t EvaluateGradient(const ::Gradient& gradient, float t)
{
    return EvaluateGradientPacked(gradient, QuantizeGradientTime(t));
}

uint32_t EvaluateOptimized(const MergedGradient& merged, float t)
{
    if (merged.count == 0)
        return 0xFFFFFFFFu;
    uint32_t t16 = QuantizeGradientTime(t);
    const uint32_t last = merged.count - 1;
    // Clamping to the first and last key keeps the unsigned subtraction below from wrapping and
    // ensures that the loop finds a segment whenever there are two or more keys. A single key has
    // no segment and ends in the white fallback.
    if (t16 < merged.times[0])
        t16 = merged.times[0];
    if (t16 > merged.times[last])
        t16 = merged.times[last];
    for (uint32_t i = 0; i + 1 < merged.count; ++i)
    {
        if (merged.times[i + 1] >= t16)
        {
            const uint32_t frac = (merged.rcp[i + 1] * (t16 - merged.times[i])) >> 16;
            return LerpColor(merged.colors[i], merged.colors[i + 1], frac);
        }
    }
    return 0xFFFFFFFFu;
}

void PrepareOptimized(const MinMaxGradient& gradient, MergedGradient& max, MergedGradient& min)
{
    max.Build(gradient.m_MaxGradient);
    if (gradient.m_Mode == MinMaxGradientMode::TwoGradients)
        min.Build(gradient.m_MinGradient);
}

uint32_t Evaluate(const MinMaxGradient& gradient, float t, uint32_t w)
{
    switch (gradient.m_Mode)
    {
    case MinMaxGradientMode::Gradient:
        return EvaluateGradient(gradient.m_MaxGradient, t);
    case MinMaxGradientMode::TwoColors:
        return LerpColor(gradient.m_MinColor.AsUInt32(), gradient.m_MaxColor.AsUInt32(), w);
    case MinMaxGradientMode::TwoGradients:
        return LerpColor(EvaluateGradient(gradient.m_MinGradient, t), EvaluateGradient(gradient.m_MaxGradient, t), w);
    // Takes mode Color and any unknown value.
    default:
        return gradient.m_MaxColor.AsUInt32();
    }
}

uint32_t EvaluateWithMerged(const MinMaxGradient& gradient, const MergedGradient& max, const MergedGradient& min,
                            float t, uint32_t w)
{
    switch (gradient.m_Mode)
    {
    case MinMaxGradientMode::Gradient:
        return EvaluateOptimized(max, t);
    case MinMaxGradientMode::TwoGradients:
    {
        const uint32_t lower = EvaluateOptimized(min, t);
        return LerpColor(lower, EvaluateOptimized(max, t), w);
    }
    default:
        return Evaluate(gradient, t, w);
    }
}
