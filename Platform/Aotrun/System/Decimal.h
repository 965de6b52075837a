#pragma once
// System.Decimal: the exact decimal number, as far as scripts use it here: a
// 96-bit magnitude, a sign and a scale (0 to 28 fraction digits). Made from
// an integer or from a double (rounded to 15 significant digits, trailing
// zeros dropped, as the class library of the era did); compared by value
// (1.5 equals 1.50); written in its invariant text form, which keeps the
// scale's fraction digits ("1.50"). Outside ±79228162514264337593543950335
// (or NaN, an infinity) raises OverflowException. Thread: any.

#include "Platform/Aotrun/TypeTraits.h"

#include <cstdint>

namespace System
{
class String;

struct Decimal
{
    KELTO_VALUE_STRUCT(Decimal)

    // The class library's four words: flags (sign in bit 31, scale in bits
    // 16-23), then the magnitude's high, low and middle 32 bits.
    KELTO_FIELD(internal, int32_t, flags);
    KELTO_FIELD(internal, int32_t, hi);
    KELTO_FIELD(internal, int32_t, lo);
    KELTO_FIELD(internal, int32_t, mid);

    static Decimal FromInt64(int64_t value);
    static Decimal FromDouble(double value);
    // magnitude / 10^scale, negated when negative; scale 0 to 28, magnitude
    // below 2^96 (else ArgumentOutOfRangeException).
    static Decimal Make(unsigned __int128 magnitude, int32_t scale, bool negative);

    int32_t Scale() const { return (flags >> 16) & 0xFF; }
    bool IsNegative() const { return flags < 0; }
    unsigned __int128 Magnitude() const;
    double ToDouble() const;

    Aotrun::Ref<String> ToString() const;
    bool Equals(Decimal other) const;
    int32_t GetHashCode() const;

    friend bool operator==(Decimal a, Decimal b) { return a.Equals(b); }
    friend bool operator!=(Decimal a, Decimal b) { return !a.Equals(b); }
};
} // namespace System
