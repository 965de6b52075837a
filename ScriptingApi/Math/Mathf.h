#pragma once
// KeltoEngine.Mathf: the scalar helpers of scripts and of the other math
// value types. Float formulas run in float32 in the written order (the
// project builds with -ffp-contract=off, so nothing fuses); the functions
// documented "in double" widen, compute in double and narrow back, which
// decides their results at the edges.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace KeltoEngine
{
struct Mathf
{
    static constexpr float kMinSmoothTime = 0.0001f;
    static constexpr float kRelativeTolerance = 0.000001f;
    static constexpr float kToleranceFloor = 9.403955e-38f; // 2^-123
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Asin(float f) { return static_cast<float>(std::asin(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Sqrt(float f) { return static_cast<float>(std::sqrt(static_cast<double>(f))); }
    static float Pow(float f, float p) { return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p))); }
    static float Log(float f, float p);

    static float Abs(float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7fffffffu); }
    // int.MinValue has no positive counterpart and comes back unchanged.
    static int32_t Abs(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

    static float Floor(float f) { return static_cast<float>(std::floor(static_cast<double>(f))); }
    // Halves away from zero.
    static float Round(float f) { return static_cast<float>(std::round(static_cast<double>(f))); }
    static int32_t CeilToInt(float f) { return ToInt(std::ceil(static_cast<double>(f))); }
    static int32_t FloorToInt(float f) { return ToInt(std::floor(static_cast<double>(f))); }
    static int32_t RoundToInt(float f) { return ToInt(std::round(static_cast<double>(f))); }
    // -0 counts as positive, NaN as negative.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float InverseLerp(float from, float to, float value);

    // Critically damped smoothing; the short forms read Time.deltaTime.
    // 1 / (1 + x + 0.48 x^2 + 0.235 x^3), summed left to right.
    static float DampingDecay(float x) { return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x); }
    static float DampTowards(float current, float target, float& velocity, float smoothTime);
    static float DampTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime);
    static float DampAngleTowards(float current, float target, float& velocity, float smoothTime);
    static float DampAngleTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                                  float deltaTime);
    // Shortest signed turn in degrees, in (-180, 180].
    static float AngleDifference(float current, float target);
    static float Wrap(float t, float length) { return t - std::floor(t / length) * length; }
    static float Bounce(float t, float length) { return length - Abs(Wrap(t, length * 2.0f) - length); }
    static bool NearlyEqual(float a, float b)
    {
        return Abs(b - a) < Max(kRelativeTolerance * Max(Abs(a), Abs(b)), kToleranceFloor);
    }

    // A rounded double to int: truncation, saturating, NaN gives 0.
    static int32_t ToInt(double rounded)
    {
        if (!(rounded == rounded))
            return 0;
        if (rounded >= 2147483647.0)
            return std::numeric_limits<int32_t>::max();
        if (rounded <= -2147483648.0)
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(rounded);
    }
};
} // namespace KeltoEngine
