#pragma once
// What the math value types share: the bit hash of a float, the runtime's
// float equality (NaN equals NaN) and the approximate-equality threshold.

#include <bit>
#include <cstdint>

namespace KeltoEngine
{
// The float32 nearest to 1e-10: bound on the squared length of a difference.
inline constexpr float kEqualityThreshold = 9.99999944e-11f;
inline constexpr float kNormalizeThreshold = 0.00001f;
inline constexpr float kRadiansToDegrees = 57.29578f;
inline constexpr float kDegreesToRadians = 0.017453292f;

inline int32_t FloatBits(float f) { return std::bit_cast<int32_t>(f); }
// float.Equals: two NaNs are equal; +0 equals -0.
inline bool FloatEquals(float a, float b) { return a == b || (a != a && b != b); }

// first[index] for an indexer over count components; raises
// IndexOutOfRangeException with message (nothing changed) outside 0..count-1.
float& CheckedComponent(float* first, int32_t index, int32_t count, const char* message);
inline float CheckedComponent(const float* first, int32_t index, int32_t count, const char* message)
{
    return CheckedComponent(const_cast<float*>(first), index, count, message);
}
} // namespace KeltoEngine
