// Number formatting and parsing against the outputs of the .NET 3.5-era
// class library (invariant culture).
#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/Tests/AotrunTestClasses.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Decimal.h"
#include "Platform/Aotrun/System/Double.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Int64.h"
#include "Platform/Aotrun/System/Number.h"
#include "Platform/Aotrun/System/Single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Aotrun;
using AotTest::RaisedClass;

namespace
{
// Turns UTF-16 formatter output into UTF-8 so that tables can hold plain char literals. A sign
// outside ASCII then appears as its bytes, as in the currency and per mille rows.
std::string Narrow(const std::u16string& text)
{
    return System::Utf16ToUtf8(text.data(), text.size());
}

// Measures the text up to its first zero byte, so a pattern with an embedded NUL would be cut
// there, and a null pointer is not allowed.
std::u16string Widen(const char* text)
{
    return System::Utf8ToUtf16(text, std::char_traits<char>::length(text));
}

std::string D(double value, const char* format) { return Narrow(Number::FormatDouble(value, Widen(format))); }
// The value stays a float on its way in, since precision depends on the type: 0.1f gives "0.1" at
// seven digits, but widened to double it would give 0.100000001490116 at fifteen.
std::string F(float value, const char* format) { return Narrow(Number::FormatSingle(value, Widen(format))); }
// The value travels as 64 bits, and size is the width in bytes of the integer type it stands for.
// Hexadecimal output of negative numbers depends on it: -1 is "ff" for size 1 and "FFFFFFFF" for
// size 4.
std::string I(int64_t value, const char* format, int size = 4)
{
    return Narrow(Number::FormatInt64(value, Widen(format), size));
}

// The class of the managed exception that call raises, or null.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

// An empty format and "G" both round to 15 significant digits and trim trailing zeros, so 0.1 +
// 0.2 becomes 0.300000000000000 and then "0.3". A number switches to an exponent when its integer
// part needs more digits than the precision, or when it is smaller than 0.0001.
TEST(AotrunNumberFormat, DoubleDefaultsAndRoundTrip)
{
    struct Case
    {
        double value;
        const char* format;
        const char* expected;
    };
    // Rows come in pairs around each switch: 123456789012345 has 15 digits and stays plain while
    // 1e15 has 16 and becomes "1E+15"; 0.0001 stays plain while 0.00001 becomes "1E-05". A given
    // precision moves the upper limit, so 1234567 under "G3" is "1.23E+06". The exponent has at
    // least two digits, and its letter takes the case of the format letter.
    const Case cases[] = {
        {0.1, "", "0.1"},
        {1.0 / 3, "", "0.333333333333333"},
        {2.0 / 3, "G", "0.666666666666667"},
        {100.0, "", "100"},
        {-1.5, "", "-1.5"},
        {0.1 + 0.2, "", "0.3"},
        {123456789012345.0, "", "123456789012345"},
        {1234567890123456.0, "", "1.23456789012346E+15"},
        {1e15, "", "1E+15"},
        {0.0001, "", "0.0001"},
        {0.00001, "", "1E-05"},
        {1e-10, "", "1E-10"},
        {1.5e300, "", "1.5E+300"},
        {std::numeric_limits<double>::max(), "", "1.79769313486232E+308"},
        {std::numeric_limits<double>::denorm_min(), "", "4.94065645841247E-324"},
        {-0.0, "", "0"}, // that era never printed "-0"
        {kNaN, "", "NaN"},
        {kInfinity, "", "Infinity"},
        {-kInfinity, "", "-Infinity"},
        {kNaN, "F2", "NaN"},
        {-kInfinity, "0.00", "-Infinity"},
        // "R": 15 digits when they read back, else 17 (not the shortest form).
        {0.1 + 0.2, "R", "0.30000000000000004"},
        {0.1, "R", "0.1"},
        {1.0 / 3, "R", "0.33333333333333331"},
        {std::numeric_limits<double>::max(), "R", "1.7976931348623157E+308"},
        {-0.0, "R", "0"},
        {123.456, "G4", "123.5"},
        {0.000123456, "G3", "0.000123"},
        {1234567.0, "G3", "1.23E+06"},
        {1.5, "G17", "1.5"},
        {0.1, "G17", "0.10000000000000001"},
        {1e20, "g", "1e+20"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each failing row. The
    // message adds value and format because the rows share one source line.
    for (const Case& test : cases)
        EXPECT_EQ(D(test.value, test.format), test.expected) << test.value << " '" << test.format << "'";
}

// The float default is seven digits, so the eight-digit 16777216 is shortened to "1.677722E+07".
// "R" falls back to nine digits when seven do not read back, which restores "16777216" and turns
// 1/3 into "0.333333343".
TEST(AotrunNumberFormat, SingleKeepsSevenDigits)
{
    struct Case
    {
        float value;
        const char* format;
        const char* expected;
    };
    // The last rows fix the order of the two roundings. 2.675f is stored as about 2.67499995, so
    // rounding it straight to two decimals would give 2.67; going through seven digits first gives
    // 2.675000 and then "2.68". 1.25f is an exact tie and tells half away from zero (1.3) from
    // half to even (1.2).
    const Case cases[] = {
        {0.1f, "", "0.1"},
        {1.0f / 3, "", "0.3333333"},
        {0.3f, "", "0.3"},
        {100.5f, "", "100.5"},
        {16777216.0f, "", "1.677722E+07"},
        {1234567.0f, "", "1234567"},
        {12345678.0f, "", "1.234568E+07"},
        {3.14159265f, "", "3.141593"},
        {std::numeric_limits<float>::max(), "", "3.402823E+38"},
        {1e-5f, "", "1E-05"},
        {0.0001f, "", "0.0001"},
        {std::numeric_limits<float>::denorm_min(), "", "1.401298E-45"},
        {-0.0f, "", "0"},
        {0.1f, "R", "0.1"},
        {1.0f / 3, "R", "0.333333343"},
        {16777216.0f, "R", "16777216"},
        {1.45f, "F1", "1.5"},
        {1.25f, "0.0", "1.3"},
        {2.675f, "F2", "2.68"}, // 7 digits: 2.675000, rounded half away
    };
    for (const Case& test : cases)
        EXPECT_EQ(F(test.value, test.format), test.expected) << test.value << " '" << test.format << "'";
}

// These formats work on the 15-digit decimal text, not on the binary value. The double nearest
// 1.005 lies slightly below it, so a formatter working on the exact value, such as printf, would
// print 1.00 where "1.01" is expected here. The sign is settled after rounding, which is why
// -0.001 under "F2" loses it.
TEST(AotrunNumberFormat, FixedNumberScientificPercentRoundHalfAwayFromZero)
{
    struct Case
    {
        double value;
        const char* format;
        const char* expected;
    };
    // Without a precision, "F", "N", "P" and "C" give two decimals and "E" gives six, with an
    // exponent of at least three digits. Percent multiplies by 100 before rounding: 0.12345
    // becomes 12.345 and then "12.3 %". 999.999 checks that a carry can create a new digit group.
    // The currency literal is split because a hex escape would otherwise swallow the digits that
    // follow it.
    const Case cases[] = {
        {1.005, "F2", "1.01"}, // 15 digits are 1.00500000000000, then half away from zero
        {2.5, "F0", "3"},
        {3.5, "F0", "4"},
        {-2.5, "F0", "-3"},
        {0.5, "F0", "1"},
        {0.125, "F2", "0.13"},
        {1.0, "F2", "1.00"},
        {123.456, "F", "123.46"},
        {1234567.891, "F1", "1234567.9"},
        {-0.001, "F2", "0.00"}, // rounded to zero: no sign
        {0.0, "f3", "0.000"},
        {1e20, "F2", "100000000000000000000.00"},
        {1e-7, "F3", "0.000"},
        {1234567.891, "N", "1,234,567.89"},
        {-1234.5, "N1", "-1,234.5"},
        {999.999, "N2", "1,000.00"},
        {0.0, "N0", "0"},
        {123.0, "N0", "123"},
        {1234.5678, "E", "1.234568E+003"},
        {1234.5678, "e2", "1.23e+003"},
        {0.0, "E", "0.000000E+000"},
        {-0.00012345, "E3", "-1.235E-004"},
        {0.5, "P", "50.00 %"},
        {0.12345, "P1", "12.3 %"},
        {-0.5, "P0", "-50 %"},
        {1234.5, "C", "\xC2\xA4" "1,234.50"},
        {-1234.5, "C0", "(\xC2\xA4" "1,235)"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(D(test.value, test.format), test.expected) << test.value << " '" << test.format << "'";
}

// Integers share the fixed, grouped, exponent and custom formats with doubles and add "D" and "X".
// The size column matters to the negative hexadecimal rows, where it sets how many bytes of the
// two's complement value are shown.
TEST(AotrunNumberFormat, IntegerFormats)
{
    struct Case
    {
        int64_t value;
        const char* format;
        int size;
        const char* expected;
    };
    // A "D" precision counts digits without the sign, so -5 under "D3" is "-005". In "#,," each
    // comma at the end of the integer part divides by 1000, taking 1234567 to 1.234567 and then
    // "1". A lone "#" prints no digit for zero, hence the empty text.
    const Case cases[] = {
        {0, "", 4, "0"},
        {-42, "", 4, "-42"},
        {2147483647, "", 4, "2147483647"},
        {-2147483648LL, "D", 4, "-2147483648"},
        {5, "D3", 4, "005"},
        {-5, "D3", 4, "-005"},
        {255, "X", 4, "FF"},
        {255, "x4", 4, "00ff"},
        {-1, "X", 4, "FFFFFFFF"},
        {-1, "X", 8, "FFFFFFFFFFFFFFFF"},
        {-1, "x", 1, "ff"},
        {12345, "N0", 4, "12,345"},
        {12345, "F2", 4, "12345.00"},
        {5, "E2", 4, "5.00E+000"},
        {12345, "G3", 4, "1.23E+04"},
        {12345, "C", 4, "\xC2\xA4" "12,345.00"},
        {50, "P0", 4, "5,000 %"},
        {5, "00", 4, "05"},
        {-12, "0", 4, "-12"},
        {1234567, "#,,", 4, "1"},
        {0, "#", 4, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(I(test.value, test.format, test.size), test.expected) << test.value << " '" << test.format << "'";
    // Unsigned values need their own entry point: 18446744073709551615 is above the int64_t
    // maximum and would arrive as -1 through the signed one.
    EXPECT_EQ(Narrow(Number::FormatUInt64(18446744073709551615ull, u"")), "18446744073709551615");
    EXPECT_EQ(Narrow(Number::FormatUInt64(18446744073709551615ull, u"N0")), "18,446,744,073,709,551,615");
}

// A custom pattern has up to three sections, for positive, negative and zero values. The negative
// section prints no minus of its own, so -5 under "0;(0)" is "(5)". An empty section falls back to
// the first one with the minus restored, so -7 under "0;;zero" is "-7".
TEST(AotrunNumberFormat, CustomPatterns)
{
    struct Case
    {
        double value;
        const char* format;
        const char* expected;
    };
    // The section for zero is chosen by the rounded value: -0.001 has nothing left at two decimals
    // and prints "zero". Percent scales by 100 and per mille by 1000, so 0.0125 becomes 12.5.
    // "E+00" shows a plus sign, while "e0" shows a sign for negative exponents only. Quotes and a
    // backslash make characters literal, so "\\#0" prints the "#" itself.
    const Case cases[] = {
        {3.14159, "0.00", "3.14"},
        {2.5, "0", "3"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {1234.0, "#,#", "1,234"},
        {0.123, "#.##", ".12"},
        {0.0, "#.##", ""},
        {123.0, "00", "123"},
        {1.5, "0.0#", "1.5"},
        {1.555, "0.0#", "1.56"},
        {0.25, "0%", "25%"},
        {0.0125, "0.0\xE2\x80\xB0", "12.5\xE2\x80\xB0"},
        {1234.0, "0.00E+00", "1.23E+03"},
        {0.00012, "0.0e0", "1.2e-4"},
        {-5.0, "0;(0)", "(5)"},
        {5.0, "0;(0)", "5"},
        {0.0, "0;(0);zero", "zero"},
        {-0.001, "0.00;(0.00);zero", "zero"},
        {-7.0, "0;;zero", "-7"},
        {12.5, "'$'0.00", "$12.50"},
        {42.0, "\\#0", "#42"},
        {1.5, "0.00 \"units\"", "1.50 units"},
        {-0.4, "0", "0"},
        {1e20, "0", "100000000000000000000"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(D(test.value, test.format), test.expected) << test.value << " '" << test.format << "'";
}

// "D" and "X" belong to integers and "R" to floating point, so each is refused by the other kind,
// while "Q" and "K" are letters that no type knows. A single letter must raise instead of being
// printed as custom text.
TEST(AotrunNumberFormat, RejectsFormatsTheTypeDoesNotTake)
{
    for (const char* format : {"D", "X2", "Q", "x"})
        EXPECT_EQ(RaisedClass([&] { D(1.5, format); }), System::FormatException::GetClass()) << format;
    EXPECT_EQ(RaisedClass([] { I(1, "R"); }), System::FormatException::GetClass());
    EXPECT_EQ(RaisedClass([] { I(1, "K"); }), System::FormatException::GetClass());
}

// ParseInt64 takes the limits as arguments, so integer types of different widths can share one
// parser. It keeps malformed text (Format) apart from a well-formed number outside the limits
// (Overflow), and the managed methods turn these into different exceptions.
TEST(AotrunNumberParse, IntegersAcceptSignAndWhiteSpaceOnly)
{
    struct Case
    {
        const char* text;
        Number::ParseResult result;
        int32_t value;
    };
    // The limits are tested on both sides: -2147483648 fits although 2147483648 does not. The
    // 23-digit row exceeds even 64 bits and must still report Overflow, so the accumulator must
    // not wrap round into the range. White space may surround the number but not separate the sign
    // from its digits.
    const Case cases[] = {
        {" 42 ", Number::ParseResult::Ok, 42},
        {"+7", Number::ParseResult::Ok, 7},
        {"-0", Number::ParseResult::Ok, 0},
        {"\t-15\n", Number::ParseResult::Ok, -15},
        {"2147483647", Number::ParseResult::Ok, 2147483647},
        {"-2147483648", Number::ParseResult::Ok, -2147483647 - 1},
        {"2147483648", Number::ParseResult::Overflow, 0},
        {"-2147483649", Number::ParseResult::Overflow, 0},
        {"99999999999999999999999", Number::ParseResult::Overflow, 0},
        {"", Number::ParseResult::Format, 0},
        {"  ", Number::ParseResult::Format, 0},
        {"1.0", Number::ParseResult::Format, 0},
        {"1,000", Number::ParseResult::Format, 0},
        {"0x10", Number::ParseResult::Format, 0},
        {"- 5", Number::ParseResult::Format, 0},
        {"12a", Number::ParseResult::Format, 0},
        {"-", Number::ParseResult::Format, 0},
    };
    for (const Case& test : cases)
    {
        int64_t value = 0;
        EXPECT_EQ(Number::ParseInt64(Widen(test.text), INT32_MIN, INT32_MAX, value), test.result) << test.text;
        // The output is compared for accepted text only; these rows set no rule for what value
        // holds after a failure.
        if (test.result == Number::ParseResult::Ok)
        {
            EXPECT_EQ(value, test.value) << test.text;
        }
    }

    EXPECT_EQ(System::Int32::Parse(System::String::New(" -12 ")), -12);
    EXPECT_EQ(System::Int64::Parse(System::String::New("-9223372036854775808")), INT64_MIN);
    // The starting value 5 shows that a failed TryParse stores 0 and does not leave the old value
    // in place.
    int32_t parsed = 5;
    EXPECT_FALSE(System::Int32::TryParse(System::String::New("x"), parsed));
    EXPECT_EQ(parsed, 0);
    // A null string is an ordinary failure for TryParse, while Parse raises ArgumentNullException
    // for it.
    EXPECT_FALSE(System::Int32::TryParse(nullptr, parsed));
    EXPECT_EQ(RaisedClass([] { System::Int32::Parse(nullptr); }), System::ArgumentNullException::GetClass());
    EXPECT_EQ(RaisedClass([] { System::Int32::Parse(System::String::New("1e3")); }),
              System::FormatException::GetClass());
    // Written out with try and catch because the message is checked as well as the class.
    // 4000000000 fits in 64 bits but is above the Int32 maximum of 2147483647, and the text must
    // name the narrower type.
    try
    {
        System::Int32::Parse(System::String::New("4000000000"));
        ADD_FAILURE() << "no overflow";
    }
    catch (const ManagedException& raised)
    {
        EXPECT_EQ(DescribeException(raised.Get()),
                  "System.OverflowException: Value was either too large or too small for an Int32.");
    }
}

// Too small and too large are treated differently: 1e-400 quietly becomes 0, while 1e309 is an
// Overflow. The symbols are matched with exact case, so "nan" is refused although "NaN" is
// accepted.
TEST(AotrunNumberParse, FloatsRoundCorrectlyAndKnowTheSymbols)
{
    struct Case
    {
        const char* text;
        Number::ParseResult result;
        double value;
    };
    // 0.30000000000000004 must give exactly the bits of 0.1 + 0.2, which takes correct rounding
    // and not repeated multiplication by ten. The long run of zeros checks that a text with
    // hundreds of digits is still read. A point needs a digit on at least one side, and a
    // thousands separator needs one before it, so "5." passes while "." and ",5" fail.
    const Case cases[] = {
        {"1.5", Number::ParseResult::Ok, 1.5},
        {" 3.25 ", Number::ParseResult::Ok, 3.25},
        {"1,234.5", Number::ParseResult::Ok, 1234.5},
        {"-1e3", Number::ParseResult::Ok, -1000},
        {"2.5E-3", Number::ParseResult::Ok, 0.0025},
        {".5", Number::ParseResult::Ok, 0.5},
        {"5.", Number::ParseResult::Ok, 5},
        {"+0.1", Number::ParseResult::Ok, 0.1},
        {"0.30000000000000004", Number::ParseResult::Ok, 0.1 + 0.2},
        {"1.7976931348623157E+308", Number::ParseResult::Ok, std::numeric_limits<double>::max()},
        {"1e-400", Number::ParseResult::Ok, 0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         Number::ParseResult::Ok, 0},
        {"Infinity", Number::ParseResult::Ok, kInfinity},
        {"-Infinity", Number::ParseResult::Ok, -kInfinity},
        {"1e309", Number::ParseResult::Overflow, 0},
        {"-1.8e308", Number::ParseResult::Overflow, 0},
        {"abc", Number::ParseResult::Format, 0},
        {"1.2.3", Number::ParseResult::Format, 0},
        {"1e", Number::ParseResult::Format, 0},
        {",5", Number::ParseResult::Format, 0},
        {".", Number::ParseResult::Format, 0},
        {"nan", Number::ParseResult::Format, 0},
        {"1,5", Number::ParseResult::Ok, 15}, // "," is a thousands separator, not a decimal point
    };
    for (const Case& test : cases)
    {
        // Starting from -1 exposes a parser that reports Ok without storing a result, even in the
        // rows that expect 0.
        double value = -1;
        EXPECT_EQ(Number::ParseDouble(Widen(test.text), value), test.result) << test.text;
        if (test.result == Number::ParseResult::Ok)
        {
            EXPECT_EQ(value, test.value) << test.text;
        }
    }
    // NaN stands outside the table because it is unequal to itself, so EXPECT_EQ would fail on a
    // correct result.
    double nan = 0;
    EXPECT_EQ(Number::ParseDouble(u" NaN ", nan), Number::ParseResult::Ok);
    EXPECT_TRUE(std::isnan(nan));

    EXPECT_EQ(System::Single::Parse(System::String::New("0.1")), 0.1f);
    EXPECT_EQ(System::Single::Parse(System::String::New("3.402823E+38")), 3.402823e38f);
    // The largest float is about 3.40282347E+38, and numbers slightly above it still round down to
    // it. 3.4028236E+38 is past the halfway point to the next step, so it must raise although it
    // is an ordinary double.
    EXPECT_EQ(RaisedClass([] { System::Single::Parse(System::String::New("3.4028236E+38")); }),
              System::OverflowException::GetClass());
    // 0.0 and -0.0 compare equal, so this accepts either sign of zero.
    EXPECT_EQ(System::Double::Parse(System::String::New("-0")), 0.0);
    float single = 1;
    // 1e39 is valid as a double but out of range for a float; TryParse returns false and replaces
    // the initial 1 with 0.
    EXPECT_FALSE(System::Single::TryParse(System::String::New("1e39"), single));
    EXPECT_EQ(single, 0);
}

TEST(AotrunNumberParse, FormattedTextsReadBack)
{
    // The "R" form and the 17-digit form read back to the same bits.
    for (double value : {0.1, 1.0 / 3, 2.0 / 3, 1e-300, 123456.789, std::numeric_limits<double>::max()})
    {
        double back = 0;
        // ASSERT_EQ ends the test here because back has no meaning once parsing fails.
        ASSERT_EQ(Number::ParseDouble(Number::FormatDouble(value, u"R"), back), Number::ParseResult::Ok);
        EXPECT_EQ(back, value);
    }
    // The literal 16777217 has no exact float and is stored as 16777216, and 1e-40f is a denormal,
    // so both ends of float precision are covered.
    for (float value : {0.1f, 1.0f / 3, 16777217.0f, 1e-40f, std::numeric_limits<float>::max()})
    {
        float back = 0;
        ASSERT_EQ(Number::ParseSingle(Number::FormatSingle(value, u"R"), back), Number::ParseResult::Ok);
        EXPECT_EQ(back, value);
    }
    // Boolean parsing ignores case and surrounding white space but takes no other words for true
    // and false.
    EXPECT_TRUE(System::Boolean::Parse(System::String::New(" TRUE ")));
    EXPECT_FALSE(System::Boolean::Parse(System::String::New("false")));
    EXPECT_EQ(RaisedClass([] { System::Boolean::Parse(System::String::New("yes")); }),
              System::FormatException::GetClass());
    EXPECT_EQ(System::Single::ToString(0.5f)->ToUtf8(), "0.5");
    EXPECT_EQ(System::Int32::ToString(-7, System::String::New("D3"))->ToUtf8(), "-007");
}

// Decimals from doubles keep 15 significant digits and drop trailing
// zeros; a made decimal keeps its scale in its text; equality ignores the
// scale; the boxed value prints its text.
TEST(DecimalTest, TextFormsAndConversions)
{
    // Fifteen digits of 123456789012345678 are 123456789012346, and the remaining places are
    // filled with zeros. The scale stops at 28 decimals, so 1e-28 is still shown while 1e-30
    // becomes plain "0".
    const struct
    {
        double value;
        const char* text;
    } fromDouble[] = {
        {1.5, "1.5"},       {0.1, "0.1"},     {-2.25, "-2.25"},  {100.0, "100"}, {1.0 / 3.0, "0.333333333333333"},
        {1e-30, "0"},       {-0.0, "0"},      {123456789012345678.0, "123456789012346000"},
        {1e-28, "0.0000000000000000000000000001"},
    };
    for (const auto& c : fromDouble)
        EXPECT_EQ(System::Decimal::FromDouble(c.value).ToString()->ToUtf8(), c.text) << c.value;
    // Make takes the unscaled digits, the number of decimals and the negative flag: 150 with scale
    // 2 is 1.50, and 5 with scale 3 and the flag set is -0.005.
    EXPECT_EQ(System::Decimal::Make(150, 2, false).ToString()->ToUtf8(), "1.50");
    EXPECT_EQ(System::Decimal::Make(5, 3, true).ToString()->ToUtf8(), "-0.005");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so negating it as an int64_t would
    // overflow; the conversion has to take the magnitude another way.
    EXPECT_EQ(System::Decimal::FromInt64(INT64_MIN).ToString()->ToUtf8(), "-9223372036854775808");
    EXPECT_TRUE(System::Decimal::Make(150, 2, false) == System::Decimal::FromDouble(1.5));
    EXPECT_FALSE(System::Decimal::Make(150, 2, true) == System::Decimal::FromDouble(1.5));
    EXPECT_EQ(BoxValue(System::Decimal::FromDouble(-7.5))->ToString()->ToUtf8(), "-7.5");
    // 1e29 is beyond the decimal maximum of about 7.9e28. NaN and infinity have no decimal form
    // either and raise the same exception class.
    for (double bad : {1e29, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(RaisedClass([&] { System::Decimal::FromDouble(bad); }), ClassOf<System::OverflowException>()) << bad;
}
