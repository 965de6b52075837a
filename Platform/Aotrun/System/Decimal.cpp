// System.Decimal.
#include "Platform/Aotrun/System/Decimal.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Number.h"

#include <cmath>
#include <string>

namespace System
{
namespace
{
using U128 = unsigned __int128;

constexpr U128 kLimit = static_cast<U128>(1) << 96; // magnitudes stay below it
constexpr int32_t kMaxScale = 28;

// Plain repeated multiplication in 128 bits, exact as long as the power fits; an exponent of zero
// or less gives 1.
U128 PowerOfTen(int32_t exponent)
{
    U128 value = 1;
    for (int32_t i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

[[noreturn]] void RaiseTooLarge() { Aotrun::RaiseOverflow("Value was either too large or too small for a Decimal."); }
} // namespace

Decimal Decimal::Make(U128 magnitude, int32_t scale, bool negative)
{
    if (scale < 0 || scale > kMaxScale || magnitude >= kLimit)
        Aotrun::RaiseArgumentOutOfRange("scale", "Decimal's scale value must be between 0 and 28, inclusive.");
    Decimal value{};
    // The sign and the scale share one word: -1.50 has magnitude 150 and scale 2, so flags becomes
    // 0x80020000. Scale() masks with 0xFF because its right shift of a negative word drags the
    // sign bit down.
    value.flags = static_cast<int32_t>((static_cast<uint32_t>(scale) << 16) | (negative ? 0x80000000u : 0u));
    value.lo = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    value.mid = static_cast<int32_t>(static_cast<uint32_t>(magnitude >> 32));
    value.hi = static_cast<int32_t>(static_cast<uint32_t>(magnitude >> 64));
    return value;
}

Decimal Decimal::FromInt64(int64_t value)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64_t valid: its magnitude 2^63 has no
    // positive int64_t form, but fits uint64_t.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return Make(magnitude, 0, negative);
}

Decimal Decimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        RaiseTooLarge();
    // Negative zero also compares equal to 0 here, so both zeros give the all-zero value, without
    // sign or scale.
    if (value == 0)
        return Decimal{};
    // The value's 15 significant digits and decimal exponent, by the
    // invariant formatter: "d.ddddddddddddddE+xxx".
    const std::u16string text = Aotrun::Number::FormatDouble(std::fabs(value), u"E14");
    U128 digits = 0;
    size_t index = 0;
    for (; index < text.size() && text[index] != u'E'; ++index)
        if (text[index] >= u'0' && text[index] <= u'9')
            digits = digits * 10 + static_cast<unsigned>(text[index] - u'0');
    // For 1.5 the loop has gathered 150000000000000 and this reads exponent 0, so the scale starts
    // at 14. The +1 steps over the 'E'.
    const int32_t exponent = std::stoi(std::string(text.begin() + static_cast<std::ptrdiff_t>(index) + 1, text.end()));
    // digits * 10^(exponent - 14)
    int32_t scale = 14 - exponent;
    if (scale < 0)
    {
        if (scale < -28)
            RaiseTooLarge();
        digits *= PowerOfTen(-scale);
        scale = 0;
    }
    while (scale > kMaxScale)
    {
        // Past the smallest step: round half away from zero.
        digits = (digits + 5) / 10;
        --scale;
    }
    // Takes 150000000000000 at scale 14 down to 15 at scale 1. Stopping at scale 0 keeps the zeros
    // of whole numbers, and digits that were rounded away to 0 end as a plain zero.
    while (scale > 0 && digits % 10 == 0)
    {
        digits /= 10;
        --scale;
    }
    if (digits >= kLimit)
        RaiseTooLarge();
    return Make(digits, scale, value < 0 && digits != 0);
}

U128 Decimal::Magnitude() const
{
    // Each word goes through uint32_t first; widening a negative int32_t directly would fill the
    // bits above it with ones and spoil the higher words.
    return (static_cast<U128>(static_cast<uint32_t>(hi)) << 64) | (static_cast<U128>(static_cast<uint32_t>(mid)) << 32) |
           static_cast<uint32_t>(lo);
}

double Decimal::ToDouble() const
{
    const double magnitude = static_cast<double>(Magnitude()) / std::pow(10.0, Scale());
    return IsNegative() ? -magnitude : magnitude;
}

Aotrun::Ref<String> Decimal::ToString() const
{
    U128 magnitude = Magnitude();
    std::string digits;
    // The body runs at least once, so that zero still yields the digit "0".
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    const size_t scale = static_cast<size_t>(Scale());
    // Guarantees a digit before the point: magnitude 5 at scale 2 is padded to "005", and the
    // point then makes it "0.05".
    if (digits.size() <= scale)
        digits.insert(0, scale - digits.size() + 1, '0');
    if (scale > 0)
        digits.insert(digits.size() - scale, 1, '.');
    // A zero may carry the sign bit, but is written without a minus.
    if (IsNegative() && Magnitude() != 0)
        digits.insert(0, 1, '-');
    return String::New(digits);
}

bool Decimal::Equals(Decimal other) const
{
    U128 a = Magnitude();
    U128 b = other.Magnitude();
    // Zeros are equal whatever their sign or scale, so this has to come before the sign
    // comparison.
    if (a == 0 && b == 0)
        return true;
    if (IsNegative() != other.IsNegative())
        return false;
    // Equal values have equal digits once trailing fraction zeros go.
    int32_t scaleA = Scale();
    int32_t scaleB = other.Scale();
    while (scaleA > 0 && a % 10 == 0)
    {
        a /= 10;
        --scaleA;
    }
    while (scaleB > 0 && b % 10 == 0)
    {
        b /= 10;
        --scaleB;
    }
    return a == b && scaleA == scaleB;
}

int32_t Decimal::GetHashCode() const
{
    const double value = ToDouble();
    int64_t bits;
    static_assert(sizeof(bits) == sizeof(value));
    __builtin_memcpy(&bits, &value, sizeof(bits));
    // Both halves are mixed in because short fractions leave the low one empty: 1.5 is
    // 0x3FF8000000000000 as a double.
    return static_cast<int32_t>(bits) ^ static_cast<int32_t>(bits >> 32);
}
} // namespace System

using System::Decimal;

KELTO_REGISTER_CLASS(System::Decimal, "mscorlib", "System", "Decimal")
{
    c.Serializable();
    c.Method<&Decimal::ToString>("ToString");
}
