#pragma once
// A Gradient expanded for fixed-point evaluation (particle colours): colour
// and alpha keys merged into one ascending list of times with the full colour
// at each, and per segment the reciprocal of its length.

#include <cstdint>

class Gradient;

struct OptimizedGradient
{
    static constexpr int kMaxKeys = 16;

    uint32_t colors[kMaxKeys]; // packed Color32 (r in the lowest byte) at each merged time
    uint32_t times[kMaxKeys];  // merged key times, ascending, 0 … 65535
    uint32_t rcp[kMaxKeys];    // rcp[k] = ⌊2^24 / (times[k] − times[k−1])⌋ + 1 for k ≥ 1 (0 steps count as 1)
    uint32_t count;            // merged keys in use

    // Fills the table from gradient. Key counts outside 1…8 are clamped so that
    // a damaged gradient never reads past its key arrays.
    void Build(const Gradient& gradient);
};

// The gradient's packed colour (r in the lowest byte) at a 16-bit time
// (0 … 65535) in 8-bit fixed point: the colour keys blend r, g, b, the alpha
// keys the alpha. With fewer than two colour keys no segment is found and the
// colour is opaque white; with fewer than two alpha keys the alpha of that
// colour stays. Key counts are clamped to 1…8 as in Build.
uint32_t EvaluateGradientPacked(const Gradient& gradient, uint32_t time);

// A time in 0 … 1 as the 16-bit time EvaluateGradientPacked takes: t clamped
// below at 0 (NaN gives 0); 65535 above 1, else the integer part of
// t * 65535 + 0.5.
uint32_t QuantizeGradientTime(float t);
