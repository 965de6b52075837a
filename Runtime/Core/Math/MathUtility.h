#pragma once
// Scalar helpers and constants shared by the math types. Everything here is
// plain single-precision arithmetic in a fixed order: results are compared bit
// for bit across platforms, so nothing may be reassociated or fused.

#include <cmath>
#include <cstdint>
#include <cstring>

inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kTwoPI = 6.2831855f; // 2π rounded to float
inline constexpr float kDeg2Rad = kPI / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPI;
inline constexpr float kInfinity = __builtin_huge_valf();

inline float Sqr(float value) { return value * value; }
inline float Abs(float value) { return std::fabs(value); }
inline float Clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }
inline float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }

// |a - b| below epsilon (strict).
inline bool CompareApproximately(float a, float b, float epsilon = 1e-6f) { return std::fabs(a - b) < epsilon; }

inline bool IsFinite(float value) { return std::isfinite(value); }

// The raw IEEE 754 bits of a float and back.
inline uint32_t FloatAsBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float BitsAsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
