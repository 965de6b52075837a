#pragma once
// Number formatting and parsing with the invariant culture, as the .NET
// 3.5-era class library did it:
//
// - Doubles are first reduced to 15 significant digits (floats to 7), then
//   the format rounds those digits half away from zero. So 1.005 "F2" gives
//   "1.01", and 2.5 "F0" gives "3".
// - A value that rounds to zero loses its sign: -0.0 prints "0", -0.001 "F2"
//   prints "0.00" (that era never printed "-0").
// - "R" tries 15 digits (floats 7) and falls back to 17 (floats 9) when the
//   text does not parse back to the same value; it is not the shortest form.
// - NaN, Infinity and -Infinity print as "NaN", "Infinity", "-Infinity" under
//   every format.
// - Standard formats C D E F G N P R X (lower case: e and x write lower-case
//   letters) with an optional precision 0..99; anything else is a custom
//   format ("0.00", "#,##0", "0.0#;(0.0#);zero", "0%", "0.00E+00"...).
//   Formats that do not apply (D or X on a float) raise FormatException.
//
// Thread: any. Functions that raise throw the managed FormatException.

#include <cstdint>
#include <string>
#include <string_view>

namespace Aotrun::Number
{
std::u16string FormatDouble(double value, std::u16string_view format);
std::u16string FormatSingle(float value, std::u16string_view format);
// byteSize (1, 2, 4 or 8) bounds the two's complement of "X" for negatives.
std::u16string FormatInt64(int64_t value, std::u16string_view format, int byteSize);
std::u16string FormatUInt64(uint64_t value, std::u16string_view format);

enum class ParseResult
{
    Ok,
    Format,   // not a number of the accepted form
    Overflow, // a number, outside the type's range
};

// Integer style: optional white space, an optional sign, decimal digits,
// optional white space.
ParseResult ParseInt64(std::u16string_view text, int64_t minimum, int64_t maximum, int64_t& value);
ParseResult ParseUInt64(std::u16string_view text, uint64_t maximum, uint64_t& value);
// Hexadecimal digits with optional surrounding white space, no sign or prefix.
ParseResult ParseHex(std::u16string_view text, uint64_t maximum, uint64_t& value);
// Float style with thousands: white space, sign, digits with "," groups, a
// "." fraction, an exponent; or exactly "NaN", "Infinity", "-Infinity".
// Correctly rounded; outside the double range is Overflow, tiny values are 0.
ParseResult ParseDouble(std::u16string_view text, double& value);
// As ParseDouble, then narrowed: a value that rounds beyond the largest
// float is Overflow.
ParseResult ParseSingle(std::u16string_view text, float& value);

// Raises the managed FormatException or OverflowException for a failed
// parse; typeName names the type in the overflow message ("Int32").
[[noreturn]] void RaiseParseFailure(ParseResult result, const char* typeName);
// "Input string was not in a correct format."
extern const char* const kBadFormatMessage;
} // namespace Aotrun::Number
