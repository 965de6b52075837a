#pragma once
// System.Double's static helpers: parsing and text forms in the
// invariant culture (System/Number.h has the rules). Parse accepts
// the float style with "," groups, "." fraction and exponent, or "NaN",
// "Infinity", "-Infinity".
// Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;

struct Double
{
    static constexpr double MaxValue = 1.7976931348623157e+308;
    static constexpr double MinValue = -1.7976931348623157e+308;
    static constexpr double Epsilon = 4.94065645841247e-324;
    static bool IsNaN(double value) { return __builtin_isnan(value); }
    static bool IsInfinity(double value) { return __builtin_isinf(value); }
    static bool IsPositiveInfinity(double value) { return value > MaxValue; }
    static bool IsNegativeInfinity(double value) { return value < MinValue; }

    // Raises ArgumentNullException, FormatException or OverflowException.
    static double Parse(String* text);
    // False (result 0) where Parse would raise.
    static bool TryParse(String* text, double& result);
    static Aotrun::Ref<String> ToString(double value);
    // Raises FormatException for a format the type rejects.
    static Aotrun::Ref<String> ToString(double value, String* format);
};
} // namespace System
