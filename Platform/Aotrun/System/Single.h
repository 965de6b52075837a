#pragma once
// System.Single's static helpers: parsing and text forms in the
// invariant culture (System/Number.h has the rules). Parse accepts
// the float style with "," groups, "." fraction and exponent, or "NaN",
// "Infinity", "-Infinity".
// Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;

struct Single
{
    static constexpr float MaxValue = 3.40282347e+38f;
    static constexpr float MinValue = -3.40282347e+38f;
    static constexpr float Epsilon = 1.401298e-45f;
    static bool IsNaN(float value) { return __builtin_isnan(value); }
    static bool IsInfinity(float value) { return __builtin_isinf(value); }
    static bool IsPositiveInfinity(float value) { return value > MaxValue; }
    static bool IsNegativeInfinity(float value) { return value < MinValue; }

    // Raises ArgumentNullException, FormatException or OverflowException.
    static float Parse(String* text);
    // False (result 0) where Parse would raise.
    static bool TryParse(String* text, float& result);
    static Aotrun::Ref<String> ToString(float value);
    // Raises FormatException for a format the type rejects.
    static Aotrun::Ref<String> ToString(float value, String* format);
};
} // namespace System
