// Standard and custom numeric formats over a decimal digit buffer.
#include "Platform/Aotrun/System/Number.h"

#include "Platform/Aotrun/Runtime.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Aotrun::Number
{
namespace
{
// Values are turned into a NumberBuffer of decimal digits with a scale, rounded in decimal, and
// only then laid out as text. The public functions funnel into FormatFloating or FormatInteger,
// where ParseStandard decides between FormatStandard and FormatCustom; plain integer, hexadecimal
// and round-trip output have their own branches. Rounding comes before the sign is written,
// because RoundNumber clears the sign of a value that becomes zero. The Append functions do no
// rounding themselves and rely on their caller having done it. There is no shared mutable state:
// each call works on its own buffer and string.
constexpr int kDoublePrecision = 15;
constexpr int kSinglePrecision = 7;
constexpr char16_t kPerMille = 0x2030;
constexpr char16_t kCurrencySymbol = 0x00A4; // the invariant culture's "¤"

// value = 0.d1 d2 d3 ... * 10^scale; no trailing zeros; empty digits is zero.
struct NumberBuffer
{
    // ASCII digits, first one non-zero. 1234.5 is "12345" with scale 4, and 0.05 is "5" with scale
    // -1.
    std::string digits;
    int scale = 0;
    bool negative = false;
};

bool IsZero(const NumberBuffer& number) { return number.digits.empty(); }

// Dropping zeros at the end leaves scale alone, since the point is counted from the front: 1200
// goes from "1200" to "12", both with scale 4. IsZero depends on this trimming.
void TrimTrailingZeros(NumberBuffer& number)
{
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.scale = 0;
}

// Correctly rounded significant digits of a finite double.
void DoubleToNumber(double value, int precision, NumberBuffer& number)
{
    number.negative = std::signbit(value);
    number.digits.clear();
    number.scale = 0;
    // Negative zero leaves here with empty digits and negative still set; RoundNumber or
    // FormatCustom clears the flag later.
    if (value == 0)
        return;
    char buffer[64];
    // Scientific form puts one digit before the point, hence precision - 1 after it. With 15
    // digits 1234.5 becomes "1.23450000000000e+03", so power is 3 and scale 4.
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific, precision - 1);
    const char* end = result.ptr;
    const char* exponent = static_cast<const char*>(std::memchr(buffer, 'e', static_cast<size_t>(end - buffer)));
    for (const char* p = buffer; p < exponent; ++p)
        if (*p != '.')
            number.digits += *p;
    int power = 0;
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
    std::from_chars(exponent[1] == '+' ? exponent + 2 : exponent + 1, end, power);
    number.scale = power + 1;
    TrimTrailingZeros(number);
}

void UInt64ToNumber(uint64_t magnitude, bool negative, NumberBuffer& number)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
    number.digits.assign(buffer, result.ptr);
    number.scale = static_cast<int>(number.digits.size());
    number.negative = negative;
    // to_chars writes "0" for zero, which would break the rule that zero has no digits.
    if (magnitude == 0)
        number.digits.clear(), number.scale = 0;
    TrimTrailingZeros(number);
}

// Keeps pos digits, rounding half away from zero on the digits held. A
// result of zero loses its sign.
void RoundNumber(NumberBuffer& number, int pos)
{
    // pos may be zero or negative. For 0.5 under "F0" it is 0 and the first digit decides, giving
    // "1" with scale 1; for 0.05 it is -1, so nothing is kept and the result is zero.
    std::string& digits = number.digits;
    int i = 0;
    while (i < pos && i < static_cast<int>(digits.size()))
        ++i;
    if (i == pos && i < static_cast<int>(digits.size()) && digits[static_cast<size_t>(i)] >= '5')
    {
        // Nines that would carry are dropped, as they turn into trailing zeros: "1996" cut to 3
        // digits becomes "2" with the same scale.
        while (i > 0 && digits[static_cast<size_t>(i - 1)] == '9')
            --i;
        if (i > 0)
            ++digits[static_cast<size_t>(i - 1)];
        else
        {
            // All kept digits were nines, or none were kept, so the carry makes a new leading
            // digit: 99.6 to 2 digits goes from scale 2 to "1" with scale 3, which is 100.
            ++number.scale;
            digits = "1";
            i = 1;
        }
    }
    else
    {
        // Cutting can expose zeros at the new end; removing them keeps the buffer free of trailing
        // zeros.
        while (i > 0 && digits[static_cast<size_t>(i - 1)] == '0')
            --i;
    }
    digits.resize(static_cast<size_t>(i));
    if (i == 0)
    {
        number.scale = 0;
        number.negative = false;
    }
}

// Positions outside the buffer read as '0', which restores the trimmed zeros: 1200 is held as "12"
// and prints in full.
char16_t DigitAt(const NumberBuffer& number, int index)
{
    return index >= 0 && index < static_cast<int>(number.digits.size())
               ? static_cast<char16_t>(number.digits[static_cast<size_t>(index)])
               : u'0';
}

// minDigits is a lower bound, not a width: exponent 5 with 3 digits and a plus gives "E+005",
// while longer exponents are written whole.
void AppendExponent(std::u16string& out, int exponent, char16_t letter, int minDigits, bool positiveSign)
{
    out += letter;
    if (exponent < 0)
    {
        out += u'-';
        exponent = -exponent;
    }
    else if (positiveSign)
        out += u'+';
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), exponent);
    for (int pad = static_cast<int>(result.ptr - buffer); pad < minDigits; ++pad)
        out += u'0';
    for (const char* p = buffer; p < result.ptr; ++p)
        out += static_cast<char16_t>(*p);
}

// The integer part (with "," groups when grouped) and decimals digits.
void AppendFixed(std::u16string& out, const NumberBuffer& number, int decimals, bool grouped)
{
    int digPos = number.scale;
    int index = 0;
    if (digPos > 0)
    {
        for (int left = digPos; left > 0; --left)
        {
            out += DigitAt(number, index++);
            // left counts the integer digits still to write, this one included. In 1234567 the
            // commas follow the digits where left is 7 and 4.
            if (grouped && left > 1 && (left - 1) % 3 == 0)
                out += u',';
        }
    }
    else
        out += u'0';
    if (decimals > 0)
    {
        out += u'.';
        // A negative scale means zeros between the point and the first digit. 0.05 with 2 decimals
        // has scale -1: one zero, then the 5. The min stops the zeros at the requested decimals.
        if (digPos < 0)
        {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<size_t>(zeros), u'0');
            decimals -= zeros;
        }
        while (decimals-- > 0)
            out += DigitAt(number, index++);
    }
}

void AppendScientific(std::u16string& out, const NumberBuffer& number, int decimals, char16_t letter)
{
    out += DigitAt(number, 0);
    if (decimals > 0)
    {
        out += u'.';
        for (int i = 1; i <= decimals; ++i)
            out += DigitAt(number, i);
    }
    // The first digit stands before the point, so the exponent is one less than scale. Zero has
    // scale 0 and would otherwise print an exponent of -1.
    AppendExponent(out, IsZero(number) ? 0 : number.scale - 1, letter, 3, true);
}

void AppendGeneral(std::u16string& out, const NumberBuffer& number, int maxDigits, char16_t letter)
{
    int digPos = number.scale;
    bool scientific = false;
    // The limits decide on scientific form: 0.0001 has scale -3 and stays "0.0001", while 0.00001
    // has scale -4 and becomes "1E-05". On the large side, more integer digits than maxDigits
    // switch over.
    if (digPos > maxDigits || digPos < -3)
    {
        digPos = 1;
        scientific = true;
    }
    int index = 0;
    const int count = static_cast<int>(number.digits.size());
    if (digPos > 0)
    {
        for (; digPos > 0; --digPos)
            out += DigitAt(number, index++);
    }
    else
        out += u'0';
    if (index < count || digPos < 0)
    {
        out += u'.';
        for (; digPos < 0; ++digPos)
            out += u'0';
        while (index < count)
            out += DigitAt(number, index++);
    }
    if (scientific)
        AppendExponent(out, number.scale - 1, letter, 2, true);
}

struct StandardFormat
{
    char16_t letter = 0; // 0: a custom format
    int precision = -1;  // -1: none given
};

// Standard means one letter with at most two digits; the rest gets letter 0 and is treated as
// custom. "F2" is standard, "F123" and "0.00" are custom. An unknown letter alone, such as "Z",
// still counts as standard and is refused later by RaiseBadSpecifier.
StandardFormat ParseStandard(std::u16string_view format)
{
    StandardFormat result;
    if (format.empty())
    {
        result.letter = u'G';
        return result;
    }
    const char16_t first = format[0];
    if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')))
        return result;
    size_t i = 1;
    int precision = -1;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9' && i < 3)
    {
        precision = (precision < 0 ? 0 : precision * 10) + (format[i] - u'0');
        ++i;
    }
    if (i != format.size())
        return result;
    result.letter = first;
    result.precision = precision;
    return result;
}

[[noreturn]] void RaiseBadSpecifier()
{
    RaiseFormat("Format specifier was invalid.");
}

// The standard formats shared by every numeric type. number holds the value
// at the type's precision; returns false for a letter this path does not do.
bool FormatStandard(std::u16string& out, NumberBuffer& number, StandardFormat format, int typePrecision)
{
    // ParseStandard admits ASCII letters alone, so subtracting 32 gives the upper case.
    const char16_t upper = format.letter >= u'a' ? static_cast<char16_t>(format.letter - 32) : format.letter;
    const bool lowerCase = format.letter >= u'a';
    int precision = format.precision;
    switch (upper)
    {
    case u'F':
    case u'N':
    {
        if (precision < 0)
            precision = 2;
        // scale digits stand before the point, so this keeps precision decimals: 12.345 under "F1"
        // keeps 2 + 1 digits and prints "12.3".
        RoundNumber(number, number.scale + precision);
        if (number.negative)
            out += u'-';
        AppendFixed(out, number, precision, upper == u'N');
        return true;
    }
    case u'E':
    {
        if (precision < 0)
            precision = 6;
        RoundNumber(number, precision + 1);
        if (number.negative)
            out += u'-';
        AppendScientific(out, number, precision, lowerCase ? u'e' : u'E');
        return true;
    }
    case u'G':
    {
        // "G0" means the same as a bare "G": the type's own precision.
        const int maxDigits = precision > 0 ? precision : typePrecision;
        RoundNumber(number, maxDigits);
        if (number.negative)
            out += u'-';
        AppendGeneral(out, number, maxDigits, lowerCase ? u'e' : u'E');
        return true;
    }
    case u'P':
    {
        if (precision < 0)
            precision = 2;
        // Multiplying by 100 just moves the scale, with no arithmetic error: 0.256 goes from scale
        // 0 to 2 and prints "25.60 %".
        if (!IsZero(number))
            number.scale += 2;
        RoundNumber(number, number.scale + precision);
        if (number.negative)
            out += u'-';
        AppendFixed(out, number, precision, true);
        out += u" %";
        return true;
    }
    case u'C':
    {
        if (precision < 0)
            precision = 2;
        RoundNumber(number, number.scale + precision);
        // Parentheses stand in for the minus sign: -5 gives "(¤5.00)".
        if (number.negative)
            out += u'(';
        out += kCurrencySymbol;
        AppendFixed(out, number, precision, true);
        if (number.negative)
            out += u')';
        return true;
    }
    default:
        return false;
    }
}

// ---- custom formats ----

// Start of section (0 positive, 1 negative, 2 zero); an empty or missing
// section falls back to the first.
size_t FindSection(std::u16string_view format, int section)
{
    if (section == 0)
        return 0;
    // Semicolons inside quotes or after a backslash do not separate sections, so both are skipped
    // as units. For "0;(0)" section 1 starts at index 2; section 2 is missing and yields 0.
    size_t src = 0;
    for (;;)
    {
        if (src >= format.size())
            return 0;
        const char16_t ch = format[src++];
        if (ch == u'\'' || ch == u'"')
        {
            // The increment in the test also steps past the closing quote. An unclosed quote runs
            // to the end, and the first section is used.
            while (src < format.size() && format[src++] != ch)
            {
            }
        }
        else if (ch == u'\\')
        {
            if (src < format.size())
                ++src;
        }
        else if (ch == u';')
        {
            if (--section != 0)
                continue;
            if (src < format.size() && format[src] != u';')
                return src;
            return 0;
        }
    }
}

void FormatCustom(std::u16string& out, NumberBuffer& number, std::u16string_view format)
{
    // The format is walked twice: this first pass measures the section and rounds the number, the
    // second below writes the text. Both must agree on what quotes, escapes and exponents consume.
    size_t section = FindSection(format, IsZero(number) ? 2 : number.negative ? 1 : 0);
    int digitCount, decimalPos, firstDigit, lastDigit, scaleAdjust;
    bool thousandSeps, scientific;
    for (;;)
    {
        digitCount = 0;
        decimalPos = -1;
        // Marks that no '0' has been seen yet; being larger than decimalPos, it later turns into
        // 0, meaning no forced integer digits.
        firstDigit = 0x7FFFFFFF;
        lastDigit = 0;
        scaleAdjust = 0;
        int thousandPos = -1;
        int thousandCount = 0;
        thousandSeps = false;
        scientific = false;
        size_t src = section;
        while (src < format.size() && format[src] != u';')
        {
            const char16_t ch = format[src++];
            switch (ch)
            {
            case u'#':
                ++digitCount;
                break;
            case u'0':
                if (firstDigit == 0x7FFFFFFF)
                    firstDigit = digitCount;
                ++digitCount;
                lastDigit = digitCount;
                break;
            case u'.':
                if (decimalPos < 0)
                    decimalPos = digitCount;
                break;
            case u',':
                // A comma with placeholders on both sides asks for grouping, as in "#,##0". Commas
                // directly before the point, or at the end of the integer part, each divide by
                // 1000 instead: "0,," has a count of 2, so 1234567 prints as "1".
                if (digitCount > 0 && decimalPos < 0)
                {
                    if (thousandPos >= 0)
                    {
                        if (thousandPos == digitCount)
                        {
                            ++thousandCount;
                            break;
                        }
                        thousandSeps = true;
                    }
                    thousandPos = digitCount;
                    thousandCount = 1;
                }
                break;
            case u'%':
                scaleAdjust += 2;
                break;
            case kPerMille:
                scaleAdjust += 3;
                break;
            case u'\'':
            case u'"':
                while (src < format.size() && format[src++] != ch)
                {
                }
                break;
            case u'\\':
                if (src < format.size())
                    ++src;
                break;
            case u'E':
            case u'e':
                // E is an exponent only when a zero follows, with or without a sign; otherwise it
                // is plain text. Its zeros are consumed here so that they do not count as digit
                // placeholders.
                if (src < format.size() &&
                    (format[src] == u'0' ||
                     ((format[src] == u'+' || format[src] == u'-') && src + 1 < format.size() && format[src + 1] == u'0')))
                {
                    while (++src < format.size() && format[src] == u'0')
                    {
                    }
                    scientific = true;
                }
                break;
            default:
                break;
            }
        }
        if (decimalPos < 0)
            decimalPos = digitCount;
        if (thousandPos >= 0)
        {
            if (thousandPos == decimalPos)
                scaleAdjust -= thousandCount * 3;
            else
                thousandSeps = true;
        }
        if (!IsZero(number))
        {
            number.scale += scaleAdjust;
            // In scientific form each placeholder is one significant digit. Otherwise it is the
            // integer digits plus the decimal placeholders: 12.345 under "0.00" gives 2 + 3 - 1 =
            // 4 digits, "1235", printed as "12.35".
            const int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
            RoundNumber(number, pos);
            if (IsZero(number))
            {
                // Rounding to zero changes the section: -0.001 under "0.0;(0.0);zero" prints
                // "zero". The new section has to be measured afresh; the number is zero by then,
                // so the loop ends on that round.
                const size_t zeroSection = FindSection(format, 2);
                if (zeroSection != section)
                {
                    section = zeroSection;
                    continue;
                }
            }
        }
        else
        {
            number.negative = false;
            number.scale = 0;
        }
        break;
    }

    // From here both are positions relative to the point: firstDigit is how many integer digits
    // must appear, lastDigit is minus the number of forced decimals. "#,##0.0#" gives 1 and -1.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos;
    int adjust;
    if (scientific)
    {
        digPos = decimalPos;
        adjust = 0;
    }
    else
    {
        // digPos is the number of integer positions left, 0 at the point and negative after it. A
        // positive adjust counts digits that have no placeholder; a negative one counts
        // placeholders ahead of the first digit. For 5 under "000", digPos is 3 and adjust is -2.
        digPos = number.scale > decimalPos ? number.scale : decimalPos;
        adjust = number.scale - decimalPos;
    }
    int index = 0;
    const int count = static_cast<int>(number.digits.size());
    auto nextDigit = [&]() -> char16_t {
        return index < count ? static_cast<char16_t>(number.digits[static_cast<size_t>(index++)]) : u'0';
    };
    auto appendDigit = [&](char16_t digit) {
        out += digit;
        if (thousandSeps && digPos > 1 && (digPos - 1) % 3 == 0)
            out += u',';
    };

    // A separate negative section has to supply its own sign, so the minus is written for the
    // first section alone.
    if (number.negative && section == 0)
        out += u'-';
    bool decimalWritten = false;
    size_t src = section;
    while (src < format.size() && format[src] != u';')
    {
        char16_t ch = format[src++];
        // The point triggers this too, for formats with no integer placeholder: 12.3 under ".00"
        // writes "12" here and ends as "12.30".
        if (adjust > 0 && (ch == u'#' || ch == u'0' || ch == u'.'))
        {
            // More integer digits than placeholders: they all go out here.
            while (adjust > 0)
            {
                appendDigit(nextDigit());
                --digPos;
                --adjust;
            }
        }
        switch (ch)
        {
        case u'#':
        case u'0':
        {
            char16_t digit = 0;
            // '#' and '0' share this code because firstDigit and lastDigit already hold their
            // difference. 5 under "000" writes two forced zeros and then the 5; under "###" those
            // two places stay empty.
            if (adjust < 0)
            {
                ++adjust;
                digit = digPos <= firstDigit ? u'0' : 0;
            }
            else
                digit = index < count ? nextDigit() : (digPos > lastDigit ? u'0' : 0);
            if (digit != 0)
                appendDigit(digit);
            --digPos;
            break;
        }
        case u'.':
            if (digPos != 0 || decimalWritten)
                break;
            // The point appears if a decimal is forced or digits remain to follow it, so 5 under
            // "0.##" prints "5" without a point.
            if (lastDigit < 0 || (decimalPos < digitCount && index < count))
            {
                out += u'.';
                decimalWritten = true;
            }
            break;
        case u',':
            break;
        case u'\'':
        case u'"':
            while (src < format.size() && format[src] != ch)
                out += format[src++];
            if (src < format.size())
                ++src;
            break;
        case u'\\':
            if (src < format.size())
                out += format[src++];
            break;
        case u'E':
        case u'e':
        {
            bool positiveSign = false;
            int zeros = 0;
            if (scientific)
            {
                if (src < format.size() && (format[src] == u'+' || format[src] == u'-'))
                    positiveSign = format[src++] == u'+';
                while (src < format.size() && format[src] == u'0')
                    ++src, ++zeros;
                if (zeros > 10)
                    zeros = 10;
                // The exponent makes up for the integer placeholders: 12345 under "0.00E+00" has
                // scale 5 and decimalPos 1, which gives "1.23E+04".
                const int exponent = IsZero(number) ? 0 : number.scale - decimalPos;
                AppendExponent(out, exponent, ch, zeros, positiveSign);
                // A second exponent in the same section is then copied as plain text.
                scientific = false;
            }
            else
            {
                out += ch;
                if (src < format.size() && (format[src] == u'+' || format[src] == u'-'))
                    out += format[src++];
                while (src < format.size() && format[src] == u'0')
                    out += format[src++];
            }
            break;
        }
        default:
            out += ch;
            break;
        }
    }
}

std::u16string FormatFloating(double value, std::u16string_view format, int typePrecision, int roundTripPrecision)
{
    // Decided before the format is read, so even an invalid specifier does not raise for these
    // values.
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value > 0 ? u"Infinity" : u"-Infinity";
    const StandardFormat standard = ParseStandard(format);
    std::u16string out;
    NumberBuffer number;
    if (standard.letter == 0)
    {
        DoubleToNumber(value, typePrecision, number);
        FormatCustom(out, number, format);
        return out;
    }
    const char16_t upper = standard.letter >= u'a' ? static_cast<char16_t>(standard.letter - 32) : standard.letter;
    if (upper == u'R')
    {
        DoubleToNumber(value, typePrecision, number);
        NumberBuffer shortForm = number;
        std::u16string text;
        if (shortForm.negative && !IsZero(shortForm))
            text += u'-';
        AppendGeneral(text, shortForm, typePrecision, u'E');
        double back = 0;
        const bool isSingle = typePrecision == kSinglePrecision;
        bool same = false;
        if (isSingle)
        {
            float narrow = 0;
            // Compared as float, because the widened double would rarely equal the short text.
            same = ParseSingle(text, narrow) == ParseResult::Ok && narrow == static_cast<float>(value);
        }
        else
            same = ParseDouble(text, back) == ParseResult::Ok && back == value;
        if (same)
            return text;
        // 0.1 + 0.2 arrives here: 15 digits give "0.3", which parses to a different double, so 17
        // digits give "0.30000000000000004".
        DoubleToNumber(value, roundTripPrecision, number);
        RoundNumber(number, roundTripPrecision);
        if (number.negative)
            out += u'-';
        AppendGeneral(out, number, roundTripPrecision, u'E');
        return out;
    }
    int precision = typePrecision;
    // Extra digits are produced when G or E asks for more than the type's precision; other letters
    // stay at 15 or 7 and pad with zeros. E has one digit before the point, hence the - 1.
    if (upper == u'G' && standard.precision > typePrecision)
        precision = roundTripPrecision;
    else if (upper == u'E' && standard.precision > typePrecision - 1)
        precision = roundTripPrecision;
    DoubleToNumber(value, precision, number);
    if (upper == u'G' && standard.precision <= 0)
    {
        RoundNumber(number, typePrecision);
        if (number.negative)
            out += u'-';
        AppendGeneral(out, number, typePrecision, standard.letter == u'g' ? u'e' : u'E');
        return out;
    }
    if (!FormatStandard(out, number, standard, typePrecision))
        RaiseBadSpecifier();
    return out;
}
} // namespace

std::u16string FormatDouble(double value, std::u16string_view format)
{
    return FormatFloating(value, format, kDoublePrecision, 17);
}

std::u16string FormatSingle(float value, std::u16string_view format)
{
    // Widening is exact but shows digits a float does not carry: 0.1f is about 0.10000000149 as a
    // double, and 7 digits bring it back to "0.1".
    return FormatFloating(static_cast<double>(value), format, kSinglePrecision, 9);
}

namespace
{
std::u16string FormatInteger(uint64_t magnitude, bool negative, uint64_t bits, std::u16string_view format)
{
    const StandardFormat standard = ParseStandard(format);
    NumberBuffer number;
    UInt64ToNumber(magnitude, negative, number);
    std::u16string out;
    if (standard.letter == 0)
    {
        FormatCustom(out, number, format);
        return out;
    }
    const char16_t upper = standard.letter >= u'a' ? static_cast<char16_t>(standard.letter - 32) : standard.letter;
    // Written straight from the magnitude, so a plain integer never turns scientific. For D the
    // precision is a minimum digit count without the sign: -5 under "D3" gives "-005".
    if (upper == u'D' || (upper == u'G' && standard.precision <= 0))
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
        if (negative && magnitude != 0)
            out += u'-';
        for (int pad = static_cast<int>(result.ptr - buffer); pad < standard.precision; ++pad)
            out += u'0';
        for (const char* p = buffer; p < result.ptr; ++p)
            out += static_cast<char16_t>(*p);
        return out;
    }
    if (upper == u'X')
    {
        const char* hexDigits = standard.letter == u'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        char buffer[20];
        int length = 0;
        // Digits come out lowest first and are written in reverse below. Running the body at least
        // once makes zero print "0"; 255 under "x4" gives "00ff".
        do
        {
            buffer[length++] = hexDigits[bits & 15];
            bits >>= 4;
        } while (bits != 0);
        for (int pad = length; pad < standard.precision; ++pad)
            out += u'0';
        while (length > 0)
            out += static_cast<char16_t>(buffer[--length]);
        return out;
    }
    if (upper == u'R')
        RaiseBadSpecifier();
    const int digits = static_cast<int>(number.digits.size());
    if (!FormatStandard(out, number, standard, digits > 0 ? digits : 1))
        RaiseBadSpecifier();
    return out;
}
} // namespace

std::u16string FormatInt64(int64_t value, std::u16string_view format, int byteSize)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose magnitude of 2^63
    // does not fit the signed type.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    uint64_t bits = static_cast<uint64_t>(value);
    // Sign extension is cut to the type's width, so -1 in one byte prints "FF". Eight bytes skip
    // this, as a shift by 64 is undefined.
    if (byteSize < 8)
        bits &= (uint64_t(1) << (byteSize * 8)) - 1;
    return FormatInteger(magnitude, negative, bits, format);
}

std::u16string FormatUInt64(uint64_t value, std::u16string_view format)
{
    return FormatInteger(value, false, value, format);
}
} // namespace Aotrun::Number
