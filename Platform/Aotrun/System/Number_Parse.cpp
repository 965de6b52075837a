// Invariant-culture number parsing.
#include "Platform/Aotrun/System/Number.h"

#include "Platform/Aotrun/Runtime.h"

#include "Runtime/Core/Strings/StringUtility.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Aotrun::Number
{
// Turns UTF-16 text into integers and floating-point numbers and reports the outcome as a
// ParseResult; the caller's value is written only on Ok. The decimal integer parsers trim the
// text, collect an unsigned 64-bit magnitude and only then apply sign and range. Floating-point
// text is rewritten as a plain ASCII literal for std::from_chars, and ParseSingle narrows what
// ParseDouble produced. RaiseParseFailure turns a failed result into an exception.
const char* const kBadFormatMessage = "Input string was not in a correct format.";

namespace
{
bool IsWhite(char16_t ch) { return ch == 0x20 || (ch >= 0x09 && ch <= 0x0D); }
bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// Trailing NULs are dropped along with white space, in any mix, while a leading NUL stays and
// makes the parse fail. The result is a view into the caller's buffer, not a copy.
std::u16string_view TrimWhite(std::u16string_view text)
{
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsWhite(text[start]))
        ++start;
    while (end > start && (IsWhite(text[end - 1]) || text[end - 1] == 0))
        --end;
    return text.substr(start, end - start);
}

// [sign] digits, white space already trimmed.
ParseResult ParseMagnitude(std::u16string_view text, bool allowSign, bool& negative, uint64_t& magnitude, bool& tooBig)
{
    size_t i = 0;
    negative = false;
    if (allowSign && i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Catches empty text as well as a lone sign. magnitude and tooBig are not written on this
    // path, so they mean something only after Ok.
    if (i == text.size())
        return ParseResult::Format;
    magnitude = 0;
    tooBig = false;
    for (; i < text.size(); ++i)
    {
        if (!IsDigit(text[i]))
            return ParseResult::Format;
        const uint64_t digit = static_cast<uint64_t>(text[i] - u'0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently. With
        // 1844674407370955161 collected, a digit 5 still fits (18446744073709551615), but a digit
        // 6 lowers the bound to 1844674407370955160 and sets tooBig. The scan goes on after that,
        // so a bad character further along still gives Format rather than Overflow.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            tooBig = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    return ParseResult::Ok;
}

// The power of ten of the first significant digit of a plain number, plus
// one: positive for values of 1 and more.
int64_t DecimalMagnitude(const std::string& plain)
{
    int64_t position = 0; // digits before the point, counted from the first significant one
    bool seenPoint = false;
    bool significant = false;
    int64_t leadingFractionZeros = 0;
    size_t i = plain[0] == '-' ? 1 : 0;
    for (; i < plain.size() && plain[i] != 'e'; ++i)
    {
        if (plain[i] == '.')
            seenPoint = true;
        else if (!significant && plain[i] == '0')
            leadingFractionZeros += seenPoint ? 1 : 0;
        else
        {
            significant = true;
            if (!seenPoint)
                ++position;
        }
    }
    // All digits are zero. Returning here also keeps a negative exponent from being added to
    // INT64_MIN, which would overflow.
    if (!significant)
        return INT64_MIN;
    // "123.4" gives 3, "0.5" gives 0 and "0.0012" gives -2.
    int64_t magnitude = position > 0 ? position : -leadingFractionZeros;
    if (i < plain.size())
    {
        int64_t exponent = 0;
        const bool negative = plain[i + 1] == '-';
        // Accumulation stops once the exponent reaches 100000000, so a long run of exponent digits
        // stays below 1000000000 and cannot overflow.
        for (size_t j = i + (negative ? 2 : 1); j < plain.size() && exponent < 100000000; ++j)
            exponent = exponent * 10 + (plain[j] - '0');
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}
} // namespace

ParseResult ParseInt64(std::u16string_view text, int64_t minimum, int64_t maximum, int64_t& value)
{
    bool negative = false;
    bool tooBig = false;
    uint64_t magnitude = 0;
    const ParseResult result = ParseMagnitude(TrimWhite(text), true, negative, magnitude, tooBig);
    if (result != ParseResult::Ok)
        return result;
    if (tooBig)
        return ParseResult::Overflow;
    if (negative)
    {
        // minimum <= 0: its magnitude is -(minimum + 1) + 1, computed without overflow.
        const uint64_t limit = static_cast<uint64_t>(-(minimum + 1)) + 1;
        // For a minimum of -128 the limit is 127 + 1 = 128, so "-128" passes and "-129" overflows.
        // For a minimum of 0 the cast of -1 wraps and the added 1 brings it back to 0, which lets
        // only "-0" through.
        if (magnitude > limit)
            return ParseResult::Overflow;
        // A magnitude of 9223372036854775808 does not fit int64_t, so one is taken off before the
        // cast and again after negating. Zero is handled apart so that magnitude - 1 does not
        // wrap.
        value = magnitude == 0 ? 0 : -static_cast<int64_t>(magnitude - 1) - 1;
        return ParseResult::Ok;
    }
    if (magnitude > static_cast<uint64_t>(maximum))
        return ParseResult::Overflow;
    value = static_cast<int64_t>(magnitude);
    return ParseResult::Ok;
}

ParseResult ParseUInt64(std::u16string_view text, uint64_t maximum, uint64_t& value)
{
    bool negative = false;
    bool tooBig = false;
    uint64_t magnitude = 0;
    const ParseResult result = ParseMagnitude(TrimWhite(text), true, negative, magnitude, tooBig);
    if (result != ParseResult::Ok)
        return result;
    // A minus sign is accepted only in front of zero: "-0" gives 0, while "-1" is an Overflow, not
    // a Format failure.
    if (tooBig || magnitude > maximum || (negative && magnitude != 0))
        return ParseResult::Overflow;
    value = magnitude;
    return ParseResult::Ok;
}

// Takes bare digits in either case; a sign or a "0x" prefix is a Format failure.
ParseResult ParseHex(std::u16string_view text, uint64_t maximum, uint64_t& value)
{
    text = TrimWhite(text);
    if (text.empty())
        return ParseResult::Format;
    uint64_t result = 0;
    bool tooBig = false;
    for (char16_t ch : text)
    {
        int digit;
        if (IsDigit(ch))
            digit = ch - u'0';
        else if (ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        else
            return ParseResult::Format;
        // If the top four bits are in use, the shift below would push them out. Leading zeros
        // never trigger this, so the limit is sixteen significant digits, not sixteen characters.
        if (result >> 60)
            tooBig = true;
        result = (result << 4) | static_cast<uint64_t>(digit);
    }
    if (tooBig || result > maximum)
        return ParseResult::Overflow;
    value = result;
    return ParseResult::Ok;
}

ParseResult ParseDouble(std::u16string_view text, double& value)
{
    const std::u16string_view trimmed = TrimWhite(text);
    // The named values match case-sensitively and have to be picked out here, since letters stop
    // the digit loop below and end in Format.
    if (trimmed == u"NaN")
        return value = std::numeric_limits<double>::quiet_NaN(), ParseResult::Ok;
    if (trimmed == u"Infinity" || trimmed == u"+Infinity")
        return value = std::numeric_limits<double>::infinity(), ParseResult::Ok;
    if (trimmed == u"-Infinity")
        return value = -std::numeric_limits<double>::infinity(), ParseResult::Ok;

    // Rebuild an ASCII "[-]digits[.digits][e[-]digits]" for from_chars.
    std::string plain;
    size_t i = 0;
    const size_t n = trimmed.size();
    if (i < n && (trimmed[i] == u'-' || trimmed[i] == u'+'))
    {
        if (trimmed[i] == u'-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    bool fraction = false;
    // Copies digits and the first point and drops commas, so "1,234.5" becomes "1234.5". Group
    // sizes are not checked: "1,2" reads as 12. A second point, or a comma after the point, ends
    // the loop and is rejected by the i != n test.
    for (; i < n; ++i)
    {
        const char16_t ch = trimmed[i];
        if (IsDigit(ch))
        {
            plain += static_cast<char>(ch);
            digits = true;
        }
        else if (ch == u',' && digits && !fraction)
            continue; // a thousands separator: only between integer digits
        else if (ch == u'.' && !fraction)
        {
            plain += '.';
            fraction = true;
        }
        else
            break;
    }
    if (!digits)
        return ParseResult::Format;
    if (i < n && (trimmed[i] == u'e' || trimmed[i] == u'E'))
    {
        size_t j = i + 1;
        // Collected apart and joined only once it has a digit: for "1e" or "1e+" i stays on the
        // 'e' and the text is rejected. A plus sign is left out because DecimalMagnitude expects
        // only '-' ahead of the exponent digits.
        std::string exponent = "e";
        if (j < n && (trimmed[j] == u'-' || trimmed[j] == u'+'))
        {
            if (trimmed[j] == u'-')
                exponent += '-';
            ++j;
        }
        const size_t firstDigit = j;
        while (j < n && IsDigit(trimmed[j]))
            exponent += static_cast<char>(trimmed[j++]);
        if (j > firstDigit)
        {
            plain += exponent;
            i = j;
        }
    }
    if (i != n)
        return ParseResult::Format;
    // from_chars wants a digit on both sides of the point.
    const size_t point = plain.find('.');
    // "5." becomes "5", "5.e3" becomes "5e3" and "-.5" becomes "-0.5". At least one digit is known
    // to exist, so the two sides cannot both be empty.
    if (point != std::string::npos)
    {
        if (point + 1 == plain.size() || plain[point + 1] == 'e')
            plain.erase(point, 1);
        else if (point == 0 || plain[point - 1] == '-')
            plain.insert(point, 1, '0');
    }
    double result = 0;
    const auto converted = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    // from_chars leaves result untouched here and does not say which end of the range was passed,
    // so DecimalMagnitude decides. "1e400" has magnitude 401 and overflows; "1e-400" has -399 and
    // becomes a zero that keeps its sign.
    if (converted.ec == std::errc::result_out_of_range)
    {
        // Too large is an overflow; too small reads as zero.
        if (DecimalMagnitude(plain) > 0)
            return ParseResult::Overflow;
        result = plain[0] == '-' ? -0.0 : 0.0;
    }
    else if (converted.ec != std::errc() || converted.ptr != plain.data() + plain.size())
        return ParseResult::Format;
    if (std::isinf(result))
        return ParseResult::Overflow;
    value = result;
    return ParseResult::Ok;
}

ParseResult ParseSingle(std::u16string_view text, float& value)
{
    double wide = 0;
    const ParseResult result = ParseDouble(text, wide);
    if (result != ParseResult::Ok)
        return result;
    // Only values that round past the largest float overflow, so the "R"
    // text of float.MaxValue reads back.
    const float narrow = static_cast<float>(wide);
    // wide is infinite only for the named infinities, which pass through. A finite value such as
    // 1e39 that turns infinite in the cast is an Overflow.
    if (std::isfinite(wide) && std::isinf(narrow))
        return ParseResult::Overflow;
    value = narrow;
    return ParseResult::Ok;
}

// Any result other than Overflow, Ok included, raises the format error, so this may be called only
// after a failed parse.
void RaiseParseFailure(ParseResult result, const char* typeName)
{
    if (result == ParseResult::Overflow)
    {
        const bool vowel = typeName[0] == 'I' || typeName[0] == 'U';
        RaiseOverflow(FormatString("Value was either too large or too small for %s %s.", vowel ? "an" : "a", typeName)
                          .c_str());
    }
    RaiseFormat(kBadFormatMessage);
}
} // namespace Aotrun::Number
