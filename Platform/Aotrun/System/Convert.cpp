// System.Convert.
#include "Platform/Aotrun/System/Convert.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Char.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Number.h"

#include <climits>
#include <cmath>
#include <string>

namespace System
{
namespace
{
using Aotrun::BoxedNumber;
using Aotrun::Number::ParseResult;

// Uses the overflow result of the number parser, so a value out of range fails the same way as a
// text out of range.
[[noreturn]] void RaiseRange(const char* typeName)
{
    Aotrun::Number::RaiseParseFailure(ParseResult::Overflow, typeName);
}

// Half to even, then the range check of the target type.
int64_t RoundToInteger(double value, double minimum, double maximum, const char* typeName)
{
    // Written as a negated condition so that NaN, for which both comparisons are false, raises
    // too. The upper bound is exclusive because a tie there rounds up to an even number: for
    // Int32, 2147483647.5 would become 2147483648, while -2147483648.5 rounds to the minimum and
    // passes.
    if (!(value >= minimum - 0.5 && value < maximum + 0.5))
        RaiseRange(typeName);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(value);
    // Tests the result as well, since another rounding mode could carry a value such as
    // 2147483647.4 past the limit.
    if (rounded < minimum || rounded > maximum)
        RaiseRange(typeName);
    return static_cast<int64_t>(rounded);
}

// The value must not be null, as its class goes into the error. If the target's name isn't found
// in the core library, Object stands in for it.
[[noreturn]] void RaiseCast(Object* value, const char* typeName)
{
    RtClass* target = aotrun_class_from_name(aotrun_get_corlib(), "System", typeName);
    Aotrun::RaiseInvalidCast(value->GetRtClass(), target ? target : Object::GetClass());
}

// The integer an object converts to, in [minimum, maximum].
int64_t IntegerOf(Object* value, int64_t minimum, int64_t maximum, const char* typeName)
{
    // Null converts to 0 for each integer type, and a null String* passed on by ToInt32 or ToInt64
    // ends here too.
    if (value == nullptr)
        return 0;
    if (value->GetRtClass() == String::GetClass())
    {
        int64_t parsed = 0;
        const ParseResult result =
            Aotrun::Number::ParseInt64(static_cast<String*>(value)->View(), minimum, maximum, parsed);
        if (result != ParseResult::Ok)
            Aotrun::Number::RaiseParseFailure(result, typeName);
        return parsed;
    }
    const BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    if (!number.ok)
        RaiseCast(value, typeName);
    // INT64_MAX becomes 2^63 as a double, and adding 0.5 doesn't change it. The exclusive
    // comparison in RoundToInteger then rejects 2^63 itself, which the cast to int64_t could not
    // hold.
    if (number.floating)
        return RoundToInteger(number.real, static_cast<double>(minimum), static_cast<double>(maximum), typeName);
    // An unsigned number arrives as its bits in a signed field, so the largest 64-bit value looks
    // like -1. It must be compared as unsigned, and then needs no test against the minimum.
    if ((number.isUnsigned && static_cast<uint64_t>(number.integer) > static_cast<uint64_t>(maximum)) ||
        (!number.isUnsigned && (number.integer < minimum || number.integer > maximum)))
        RaiseRange(typeName);
    return number.integer;
}

double RealOf(Object* value, const char* typeName)
{
    if (value == nullptr)
        return 0;
    if (value->GetRtClass() == String::GetClass())
    {
        double parsed = 0;
        const ParseResult result = Aotrun::Number::ParseDouble(static_cast<String*>(value)->View(), parsed);
        if (result != ParseResult::Ok)
            Aotrun::Number::RaiseParseFailure(result, typeName);
        return parsed;
    }
    const BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    if (!number.ok)
        RaiseCast(value, typeName);
    if (number.floating)
        return number.real;
    // Unsigned bits are reinterpreted first; otherwise values from 2^63 up would turn negative.
    return number.isUnsigned ? static_cast<double>(static_cast<uint64_t>(number.integer))
                             : static_cast<double>(number.integer);
}

Aotrun::Ref<String> FromView(const std::u16string& text)
{
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kBase64: the position of a character there, or -1 for others, "=" included.
int Base64Value(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return unit - u'A';
    if (unit >= u'a' && unit <= u'z')
        return unit - u'a' + 26;
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0' + 52;
    if (unit == u'+')
        return 62;
    if (unit == u'/')
        return 63;
    return -1;
}
} // namespace

int32_t Convert::ToInt32(double value)
{
    return static_cast<int32_t>(RoundToInteger(value, INT32_MIN, INT32_MAX, "Int32"));
}

int32_t Convert::ToInt32(int64_t value)
{
    if (value < INT32_MIN || value > INT32_MAX)
        RaiseRange("Int32");
    return static_cast<int32_t>(value);
}

int32_t Convert::ToInt32(String* text)
{
    return static_cast<int32_t>(IntegerOf(text, INT32_MIN, INT32_MAX, "Int32"));
}

// Base 10 takes a signed number; the other bases spell out a 32-bit pattern, without a sign.
int32_t Convert::ToInt32(String* text, int32_t fromBase)
{
    // Comes before the null test, so a wrong base raises even for a null text.
    if (fromBase != 2 && fromBase != 8 && fromBase != 10 && fromBase != 16)
        Aotrun::RaiseArgument("Invalid Base.");
    if (text == nullptr)
        return 0;
    if (fromBase == 10)
        return ToInt32(text);
    std::u16string_view view = text->View();
    // Requires something after the prefix: a bare "0x" is kept whole and then fails at the "x".
    if (fromBase == 16 && view.size() > 2 && view[0] == u'0' && (view[1] == u'x' || view[1] == u'X'))
        view.remove_prefix(2);
    if (view.empty())
        Aotrun::RaiseFormat("Could not find any recognizable digits.");
    uint64_t result = 0;
    for (char16_t unit : view)
    {
        int digit = -1;
        if (unit >= u'0' && unit <= u'9')
            digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f')
            digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F')
            digit = unit - u'A' + 10;
        // Also catches digits too large for the base, such as "8" in base 8, as well as signs and
        // blanks.
        if (digit < 0 || digit >= fromBase)
            Aotrun::RaiseFormat("Could not find any recognizable digits.");
        result = result * static_cast<uint64_t>(fromBase) + static_cast<uint64_t>(digit);
        // Testing after each digit keeps the 64-bit product from wrapping, as result is at most
        // 0xFFFFFFFF before the next multiplication.
        if (result > 0xFFFFFFFFu)
            RaiseRange("Int32");
    }
    // The top bit becomes the sign: "FFFFFFFF" in base 16 gives -1 and "80000000" gives the
    // smallest Int32.
    return static_cast<int32_t>(static_cast<uint32_t>(result));
}

int32_t Convert::ToInt32(Object* value)
{
    return static_cast<int32_t>(IntegerOf(value, INT32_MIN, INT32_MAX, "Int32"));
}

int64_t Convert::ToInt64(double value)
{
    return RoundToInteger(value, -9223372036854775808.0, 9223372036854774784.0, "Int64");
}

int64_t Convert::ToInt64(String* text)
{
    return IntegerOf(text, INT64_MIN, INT64_MAX, "Int64");
}

int64_t Convert::ToInt64(Object* value)
{
    return IntegerOf(value, INT64_MIN, INT64_MAX, "Int64");
}

int16_t Convert::ToInt16(Object* value)
{
    return static_cast<int16_t>(IntegerOf(value, INT16_MIN, INT16_MAX, "Int16"));
}

uint8_t Convert::ToByte(Object* value)
{
    return static_cast<uint8_t>(IntegerOf(value, 0, 255, "Byte"));
}

uint32_t Convert::ToUInt32(Object* value)
{
    return static_cast<uint32_t>(IntegerOf(value, 0, UINT32_MAX, "UInt32"));
}

char16_t Convert::ToChar(Object* value)
{
    if (value == nullptr)
        return 0;
    if (value->GetRtClass() == String::GetClass())
        return Char::Parse(static_cast<String*>(value));
    const BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    // Floating-point numbers are refused as a cast instead of being rounded as in the integer
    // conversions.
    if (!number.ok || number.floating)
        RaiseCast(value, "Char");
    // An unsigned value of 2^63 or more reads as negative here, so the first test catches it.
    if (number.integer < 0 || number.integer > 0xFFFF)
        Aotrun::RaiseOverflow("Value was either too large or too small for a character.");
    return static_cast<char16_t>(number.integer);
}

float Convert::ToSingle(String* text)
{
    if (text == nullptr)
        return 0;
    float parsed = 0;
    // Parses directly to single precision, since going through double could round twice.
    const ParseResult result = Aotrun::Number::ParseSingle(text->View(), parsed);
    if (result != ParseResult::Ok)
        Aotrun::Number::RaiseParseFailure(result, "Single");
    return parsed;
}

float Convert::ToSingle(Object* value)
{
    // Sends texts to the single-precision parser; null and boxed numbers go through RealOf, which
    // turns null into 0.
    if (value != nullptr && value->GetRtClass() == String::GetClass())
        return ToSingle(static_cast<String*>(value));
    return static_cast<float>(RealOf(value, "Single"));
}

double Convert::ToDouble(String* text)
{
    return RealOf(text, "Double");
}

double Convert::ToDouble(Object* value)
{
    return RealOf(value, "Double");
}

bool Convert::ToBoolean(String* text)
{
    return text != nullptr && Boolean::Parse(text);
}

bool Convert::ToBoolean(Object* value)
{
    if (value == nullptr)
        return false;
    if (value->GetRtClass() == String::GetClass())
        return ToBoolean(static_cast<String*>(value));
    const BoxedNumber number = Aotrun::ReadBoxedNumber(value);
    if (!number.ok)
        RaiseCast(value, "Boolean");
    // NaN compares unequal to 0 and so converts to true.
    return number.floating ? number.real != 0 : number.integer != 0;
}

Aotrun::Ref<String> Convert::ToString(Object* value)
{
    return Aotrun::TextOf(value);
}

Aotrun::Ref<String> Convert::ToString(int32_t value)
{
    return FromView(Aotrun::Number::FormatInt64(value, {}, 4));
}

Aotrun::Ref<String> Convert::ToString(float value)
{
    return FromView(Aotrun::Number::FormatSingle(value, {}));
}

Aotrun::Ref<String> Convert::ToString(double value)
{
    return FromView(Aotrun::Number::FormatDouble(value, {}));
}

Aotrun::Ref<String> Convert::ToString(bool value)
{
    return Boolean::ToString(value);
}

// Base 10 writes a signed number; bases 2, 8 and 16 write the 32-bit pattern, so -1 in base 16
// becomes "ffffffff".
Aotrun::Ref<String> Convert::ToString(int32_t value, int32_t toBase)
{
    if (toBase == 10)
        return ToString(value);
    int shift = 0;
    if (toBase == 2)
        shift = 1;
    else if (toBase == 8)
        shift = 3;
    else if (toBase == 16)
        shift = 4;
    else
        Aotrun::RaiseArgument("Invalid Base.");
    // As an unsigned number it shifts in zeros, so the loop below also ends for negative values.
    uint32_t bits = static_cast<uint32_t>(value);
    std::string digits;
    // The body runs before the test so that 0 gives "0" rather than an empty text.
    do
    {
        // Digits come out lowest first, hence the insertion at the front. For 10 in base 8 the
        // mask is 7: first 2, then 1, giving "12".
        digits.insert(digits.begin(), "0123456789abcdef"[bits & ((1u << shift) - 1)]);
        bits >>= shift;
    } while (bits != 0);
    return String::New(digits);
}

Aotrun::Ref<String> Convert::ToBase64String(Bytes* bytes)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("inArray");
    return ToBase64String(bytes, 0, bytes->Length());
}

Aotrun::Ref<String> Convert::ToBase64String(Bytes* bytes, int32_t offset, int32_t length)
{
    if (bytes == nullptr)
        Aotrun::RaiseArgumentNull("inArray");
    // Subtracts rather than adding offset and length, whose sum could overflow. The tests run left
    // to right, so length is known not to be negative by then.
    if (offset < 0 || length < 0 || offset > bytes->Length() - length)
        Aotrun::RaiseArgumentOutOfRange(offset < 0 ? "offset" : "length");
    std::string text;
    text.reserve(static_cast<size_t>((length + 2) / 3 * 4));
    const uint8_t* data = bytes->Data() + offset;
    int32_t i = 0;
    for (; i + 2 < length; i += 3)
    {
        // Three bytes make 24 bits, read back as four groups of 6: 0x4D 0x61 0x6E becomes "TWFu".
        const uint32_t triple = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
        text += kBase64[triple >> 18];
        text += kBase64[(triple >> 12) & 63];
        text += kBase64[(triple >> 6) & 63];
        text += kBase64[triple & 63];
    }
    // One or two bytes are left, and the missing ones count as zero. One byte gives two characters
    // and "==", so 0x4D becomes "TQ=="; two give three characters and "=".
    if (i < length)
    {
        const uint32_t first = data[i];
        const uint32_t second = i + 1 < length ? data[i + 1] : 0;
        const uint32_t triple = (first << 16) | (second << 8);
        text += kBase64[triple >> 18];
        text += kBase64[(triple >> 12) & 63];
        text += i + 1 < length ? kBase64[(triple >> 6) & 63] : '=';
        text += '=';
    }
    return String::New(text);
}

Aotrun::Ref<Convert::Bytes> Convert::FromBase64String(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    std::u16string units;
    // Only these four blanks are dropped; the length test below counts what remains.
    for (char16_t unit : text->View())
        if (unit != u' ' && unit != u'\t' && unit != u'\r' && unit != u'\n')
            units += unit;
    // An empty or blank text passes and yields an empty array.
    if (units.size() % 4 != 0)
        Aotrun::RaiseFormat("Invalid length for a Base-64 char array.");
    size_t padding = 0;
    // Counts at most two "=" at the end; one anywhere else reaches Base64Value and raises.
    while (padding < 2 && padding < units.size() && units[units.size() - 1 - padding] == u'=')
        ++padding;
    std::string bytes;
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < units.size() - padding; ++i)
    {
        const int value = Base64Value(units[i]);
        if (value < 0)
            Aotrun::RaiseFormat("Invalid character in a Base-64 string.");
        // Older bits fall off the top of the unsigned accumulator, which does no harm: fewer than
        // 8 are still pending when a character is added.
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        // For "TQ==" the values 19 and 16 make 12 bits; the upper 8 give 0x4D and the last 4 are
        // not output.
        if (bits >= 8)
        {
            bits -= 8;
            bytes += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    Bytes* result = Bytes::New(static_cast<int32_t>(bytes.size()));
    // The cast brings bytes from 0x80 up back to their unsigned value where char is signed.
    for (size_t i = 0; i < bytes.size(); ++i)
        result->Data()[i] = static_cast<uint8_t>(bytes[i]);
    return result;
}
} // namespace System
