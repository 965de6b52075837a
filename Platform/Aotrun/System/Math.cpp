// System.Math operations that check or round.
#include "Platform/Aotrun/System/Math.h"

#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/Operations.h"

#include <climits>

namespace System
{
namespace
{
// Holds the arithmetic that needs a range check or a rounding rule; the methods are independent of
// each other. In this table the index is the exponent, so its 16 entries match the 0..15 digits
// that Round accepts.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

[[noreturn]] void RaiseNegateOverflow()
{
    Aotrun::RaiseOverflow("Negating the minimum value of a twos complement number is invalid.");
}
} // namespace

int32_t Math::Abs(int32_t value)
{
    // The magnitude 2147483648 is one above INT32_MAX, and negating it would be undefined.
    if (value == INT32_MIN)
        RaiseNegateOverflow();
    return value < 0 ? -value : value;
}

int64_t Math::Abs(int64_t value)
{
    if (value == INT64_MIN)
        RaiseNegateOverflow();
    return value < 0 ? -value : value;
}

int32_t Math::Sign(double value)
{
    // NaN fails both comparisons below and would otherwise return 0.
    if (std::isnan(value))
        Aotrun::Raise<ArithmeticException>("Function does not accept floating point Not-a-Number values.");
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

double Math::Round(double value)
{
    // Half to even; the default floating-point rounding mode does that.
    return std::nearbyint(value);
}

double Math::Round(double value, int32_t digits)
{
    if (digits < 0 || digits > 15)
        Aotrun::RaiseArgumentOutOfRange("digits", "Rounding digits must be between 0 and 15, inclusive.");
    // Doubles this large have no fraction left to round.
    if (std::fabs(value) >= 1e16)
        return value;
    const double power = kPowersOfTen[digits];
    // Scales, rounds half to even, and scales back: 0.125 with 2 digits becomes 12.5, then 12,
    // then 0.12.
    return std::nearbyint(value * power) / power;
}

int32_t Math::DivRem(int32_t a, int32_t b, int32_t& remainder)
{
    if (b == 0)
        Aotrun::Raise<DivideByZeroException>();
    // The quotient 2147483648 does not fit, and both % and / would be undefined.
    if (a == INT32_MIN && b == -1)
        Aotrun::RaiseOverflow();
    remainder = a % b;
    return a / b;
}
} // namespace System
