#pragma once
// MinMaxGradient: a colour parameter of the particle modules (start colour,
// colour over lifetime, colour by speed): a constant colour, a gradient over
// normalized time, a random blend between two colours, or between two
// gradients. Colours are packed RGBA32 words (red in the lowest byte) and all
// arithmetic is 8-bit fixed point, two channels per multiply.
//
// The per-particle loops evaluate MergedGradient, the gradient's colour and
// alpha keys merged into one list (OptimizedGradient of the core); it agrees
// with the direct evaluation within one step per channel. Plain values;
// every function here is pure and may run on any thread.

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/OptimizedGradient.h"

#include <cstdint>

using MergedGradient = OptimizedGradient;

enum class MinMaxGradientMode : int16_t
{
    Color = 0,
    Gradient = 1,
    TwoColors = 2,
    TwoGradients = 3,
};

struct MinMaxGradient
{
    ::Gradient m_MaxGradient; // mode Gradient; the upper end of TwoGradients
    ::Gradient m_MinGradient; // the lower end of TwoGradients
    Color32 m_MinColor = Color32(255, 255, 255, 255); // the lower end of TwoColors
    Color32 m_MaxColor = Color32(255, 255, 255, 255); // mode Color; the upper end of TwoColors
    MinMaxGradientMode m_Mode = MinMaxGradientMode::Color;
};

// a + (b - a) * w / 256 per channel, w in 0…256 (w = 255 stops one step short of b).
inline uint32_t LerpColor(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t lo = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * w) >> 8)) & 0x00FF00FFu;
    const uint32_t hi = ((a & 0xFF00FF00u) + w * (((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8))) & 0xFF00FF00u;
    return lo | hi;
}

// Each channel of c becomes (c * (g + 1)) >> 8: an opaque white g keeps c.
uint32_t MultiplyColor(uint32_t c, uint32_t g);

// The direct evaluation of a gradient at normalized time t.
uint32_t EvaluateGradient(const ::Gradient& gradient, float t);
// The merged form at t; opaque white when it has no segment to blend.
uint32_t EvaluateOptimized(const MergedGradient& merged, float t);
// Merges the maximum gradient into max and, in mode TwoGradients, the
// minimum gradient into min (min is left alone otherwise).
void PrepareOptimized(const MinMaxGradient& gradient, MergedGradient& max, MergedGradient& min);

// The colour at t with blend weight w (0…255; a particle's random byte):
// Color: the colour; Gradient: the gradient at t; TwoColors: the blend of
// the colours; TwoGradients: the blend of both gradients at t (direct
// evaluation).
uint32_t Evaluate(const MinMaxGradient& gradient, float t, uint32_t w);
// The same through merged forms made by PrepareOptimized.
uint32_t EvaluateWithMerged(const MinMaxGradient& gradient, const MergedGradient& max, const MergedGradient& min,
                            float t, uint32_t w);
