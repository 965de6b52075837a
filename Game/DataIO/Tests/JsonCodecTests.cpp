// The two JSON codecs: the documented cases as tables, the decisions
// (nesting limit, a colon in a list, cut-off escapes, exponents), the
// mended faults (escaped surrogate pairs, NaN and the infinities), the
// debug logs of DecodeList and DecodeTable, and decode-of-encode over
// random nested values.
#include "Game/DataIO/JsonCodec.h"
#include "Game/DataIO/JsonReaderCodec.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/Decimal.h"
#include "Platform/Aotrun/System/Double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

using namespace Aotrun;
using Game::JsonCodec;
using Game::JsonReaderCodec;
using System::String;
using System::Collections::ArrayList;
using System::Collections::Hashtable;
using ReaderTable = System::Collections::Generic::Dictionary<String, System::Object>;
using ReaderList = System::Collections::Generic::List<System::Object>;

namespace
{
// Takes the length from the string, so texts with U+0000 or lone surrogates reach the codec whole.
Ref<String> Text(const std::u16string& text) { return String::FromUtf16(text.data(), static_cast<int32_t>(text.size())); }
Ref<String> Text(const char* utf8) { return String::New(utf8); }

// A null reference shows as "<null>", which keeps it apart from the JSON text "null".
std::string Utf8(const Ref<String>& text) { return text ? text->ToUtf8() : std::string("<null>"); }

// A value's shape as one line: lists [a,b], tables {k:v} (keys sorted by
// insertion), doubles d1.5, integers i12, texts "x", booleans, null.
std::string Describe(System::Object* value)
{
    if (value == nullptr)
        return "null";
    RtClass* klass = value->GetRtClass();
    // The text goes between the quotes unescaped, so a decoded quote shows as a bare quote in the
    // expected shapes.
    if (klass == String::GetClass())
        return "\"" + static_cast<String*>(value)->ToUtf8() + "\"";
    if (klass == ClassOf<double>())
    {
        char text[64];
        // 17 significant digits identify a double, so two different doubles cannot share a shape.
        std::snprintf(text, sizeof(text), "d%.17g", Unbox<double>(value));
        return text;
    }
    // Integers and doubles get different letters, so a test notices when 12 and 12.0 come back as
    // the wrong kind.
    if (klass == ClassOf<int64_t>())
        return "i" + std::to_string(Unbox<int64_t>(value));
    if (klass == ClassOf<bool>())
        return Unbox<bool>(value) ? "true" : "false";
    std::string out;
    // Both codecs' list classes print alike, as do their table classes below, so one notation
    // serves the tests of both. The recursion has no depth limit of its own: a value that contains
    // itself must not be passed in.
    if (auto list = As<ArrayList>(value))
    {
        out = "[";
        for (int32_t i = 0; i < list->Count(); ++i)
            out += (i ? "," : "") + Describe(list->get_Item(i).Get());
        return out + "]";
    }
    if (auto list = As<ReaderList>(value))
    {
        out = "[";
        for (int32_t i = 0; i < list->Count(); ++i)
            out += (i ? "," : "") + Describe(list->get_Item(i).Get());
        return out + "]";
    }
    if (auto table = As<Hashtable>(value))
    {
        out = "{";
        bool first = true;
        for (System::Collections::DictionaryEntry entry : *table)
        {
            out += (first ? "" : ",") + Describe(entry.Key.Get()) + ":" + Describe(entry.Value.Get());
            first = false;
        }
        return out + "}";
    }
    if (auto table = As<ReaderTable>(value))
    {
        out = "{";
        bool first = true;
        for (auto [key, item] : *table)
        {
            out += (first ? "" : ",") + Describe(key.Get()) + ":" + Describe(item.Get());
            first = false;
        }
        return out + "}";
    }
    // Anything else shows its class name, for example "<System.Int32>" for a boxed int32, so an
    // unexpected kind fails with a readable message.
    return "<" + klass->fullName + ">";
}

std::string DecodeShape(const Ref<String>& json) { return Describe(JsonCodec::Decode(json).Get()); }
std::string ReaderShape(const Ref<String>& json) { return Describe(JsonReaderCodec::Decode(json).Get()); }

// Depth 2 around "1" with square brackets gives "[[1]]".
std::u16string Nested(char16_t open, char16_t close, int depth, const std::u16string& inner)
{
    return std::u16string(static_cast<size_t>(depth), open) + inner + std::u16string(static_cast<size_t>(depth), close);
}

class JsonCodecTest : public ::testing::Test
{
protected:
    // The debug flag and the log are shared by the whole program, and one test below turns the
    // flag on without turning it off. Only the lines are cleared, as no test here reads the
    // levels.
    void SetUp() override
    {
        DataIOTest::SetDebugBuild(false);
        DataIOTest::LoggedLines().clear();
    }
};
} // namespace

TEST_F(JsonCodecTest, DecodesTheDocumentedCases)
{
    // An error position of -1 stands for success. The shape alone cannot tell that: "{\"a\": [1,
    // 2" and "True" both give null, but the first counts as a success and the second fails at 0.
    const struct
    {
        const char* json;
        const char* shape;
        int32_t errorPosition;
    } cases[] = {
        {"", "null", 0},
        {"   ", "null", 0},
        {"[1 2,,3,]", "[d1,d2,d3]", -1},
        {"{\"a\":1} trailing [", "{\"a\":d1}", -1},
        {"True", "null", 0},
        {"  ]", "null", 0},
        {"\"a\\qb\"", "\"ab\"", -1},
        {"truex", "true", -1},
        {"{,\"a\" : -2.5e1 \"b\":[true false null],}", "{\"a\":d-25,\"b\":[true,false,null]}", -1},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00E9\\u00e9\"", "\"\"\\/\b\f\n\r\t\xC3\xA9\xC3\xA9\"", -1},
        // Failures inside a value: null in its place, the decode succeeds.
        {"[1, {\"a\": 1, \"b\"}, 3]", "[d1,null,d3]", -1},
        {"[1, {\"a\": ]}, 3]", "[d1,null]", -1},
        {"{\"a\": [1, 2", "null", -1},
        {"\"unfinished", "null", -1},
        {"[\"x\\u12", "null", -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DecodeShape(Text(c.json)), c.shape) << c.json;
        // The position and the success flag describe the most recent Decode, so they are read
        // before the next case runs.
        EXPECT_EQ(JsonCodec::ErrorPosition(), c.errorPosition) << c.json;
        EXPECT_EQ(JsonCodec::Succeeded(), c.errorPosition == -1) << c.json;
    }
}

TEST_F(JsonCodecTest, ErrorExcerptShowsTheInputAroundTheFailure)
{
    // The long text is cut to its first 16 characters, a shorter one comes back whole, and a
    // successful decode leaves no excerpt.
    const struct
    {
        const char* json;
        const char* excerpt;
    } cases[] = {
        {"", ""},
        {"   ", "   "},
        {"nope, this is not JSON at all", "nope, this is no"},
        {"[1]", ""},
    };
    for (const auto& c : cases)
    {
        // The decoded value is of no interest here; the call is made for the state it leaves
        // behind.
        JsonCodec::Decode(Text(c.json));
        EXPECT_EQ(Utf8(JsonCodec::ErrorExcerpt()), c.excerpt) << c.json;
    }
}

TEST_F(JsonCodecTest, ConversionFailuresRaiseAndKeepTheLastInput)
{
    JsonCodec::Decode(Text("?")); // a failure at 0 to be kept
    // The last four cases are surrogates without a proper partner: a high one at the end, a low
    // one before a high one, and a high one followed by an escaped or a plain letter.
    const struct
    {
        const char* json;
        const char* raised;
    } cases[] = {
        {"-", "System.FormatException"},
        {"[1.2.3]", "System.FormatException"},
        {"\"\\u12G4\"", "System.FormatException"},
        {"\"\\ud83d\"", "System.ArgumentOutOfRangeException"},
        {"\"\\ude00\\ud83d\"", "System.ArgumentOutOfRangeException"},
        {"\"\\ud83d\\u0041\"", "System.ArgumentOutOfRangeException"},
        {"\"\\ud83dx\"", "System.ArgumentOutOfRangeException"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(DataIOTest::RaisedName([&] { JsonCodec::Decode(Text(c.json)); }), c.raised) << c.json;
        // This is still the 0 left by "?"; a decode that succeeded would have set -1. The last
        // input, by contrast, is already the new text, so it is stored before the conversion that
        // raises.
        EXPECT_EQ(JsonCodec::ErrorPosition(), 0) << c.json;
        EXPECT_EQ(Utf8(JsonCodec::Statics().lastInput), c.json);
    }
}

TEST_F(JsonCodecTest, EscapedSurrogatePairsReadBackAsTheirCharacter)
{
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D and its lower ten bits
    // 0x200 give DE00, the two escapes expected below.
    const std::u16string smile = u"a\U0001F600b";
    Ref<String> encoded = JsonCodec::Encode(Text(smile));
    EXPECT_EQ(Utf8(encoded), "\"a\\ud83d\\ude00b\"");
    Ref<String> decoded = As<String>(JsonCodec::Decode(encoded));
    // A null result must stop the test here, because the next line dereferences it.
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->View() == smile);
    // Either letter case.
    decoded = As<String>(JsonCodec::Decode(Text("\"\\uD83D\\uDE00\"")));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->View() == u"\U0001F600");
}

TEST_F(JsonCodecTest, EncodesTheDocumentedCases)
{
    // Null references are allowed among the items and become null elements.
    auto list = [](std::initializer_list<Ref<System::Object>> items) {
        auto made = New<ArrayList>();
        for (const Ref<System::Object>& item : items)
            made->Add(item.Get());
        return Ref<System::Object>(made);
    };
    // Typed arrays, dictionaries and lists are covered as well as the untyped ArrayList and
    // Hashtable.
    auto doubles = Array<double>::New(3);
    doubles[0] = 1;
    doubles[1] = 0.1;
    doubles[2] = 0.00001;
    auto names = New<System::Collections::Generic::Dictionary<String, String>>();
    names->Add("k"_s, "v\""_s);
    auto ints = New<System::Collections::Generic::List<int32_t>>();
    ints->Add(-3);
    ints->Add(40);
    auto table = New<Hashtable>();
    table->Add("b"_s, BoxValue(int8_t{-1}));
    // The largest uint64 is written as 1.84467440737096E+19, that is with 15 significant digits,
    // so its last digits are lost in the text.
    table->Add("a"_s, list({BoxValue(true), nullptr, BoxValue(uint64_t{18446744073709551615ull})}));

    const struct
    {
        Ref<System::Object> value;
        const char* json;
    } cases[] = {
        {Text(u"\u00e9/\u007f\u001f\"\\\b\f\n\r\t"), "\"\\u00e9/\\u007f\\u001f\\\"\\\\\\b\\f\\n\\r\\t\""},
        // Surrogates without their partner are no characters.
        {Text(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00), char16_t(0xD83D)}),
         "\"a\\ufffdb\\ufffd\\ufffd\""},
        {BoxValue(System::Decimal::FromDouble(1.5)), "\"1.5\""},
        {BoxValue(1e20), "1E+20"},
        {doubles, "[1,0.1,1E-05]"},
        {BoxValue(char16_t(u'q')), "\"q\""},
        {BoxValue(2.5f), "2.5"},
        {names, "{\"k\":\"v\\\"\"}"},
        {ints, "[-3,40]"},
        {table, "{\"b\":-1,\"a\":[true,null,1.84467440737096E+19]}"},
        {nullptr, "null"},
        // No JSON word for these.
        {list({BoxValue(std::nan("")), BoxValue(std::numeric_limits<double>::infinity()),
               BoxValue(-std::numeric_limits<float>::infinity())}),
         "[null,null,null]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(JsonCodec::Encode(c.value)), c.json) << c.json;

    // A kind it cannot write, at any depth: null.
    EXPECT_EQ(Utf8(JsonCodec::Encode(list({BoxValue(1), list({New<System::Object>()})}))), "<null>");
    // An enum value is refused even at the top; the reader codec writes its name instead.
    EXPECT_EQ(Utf8(JsonCodec::Encode(BoxValue(System::StringComparison::Ordinal))), "<null>");
    EXPECT_EQ(Utf8(JsonCodec::ToJson(As<Hashtable>(Ref<System::Object>(table)))), Utf8(JsonCodec::Encode(table)));

    // The same builder serves both calls, so the final "[1]" also shows that the refused text left
    // nothing in it.
    auto builder = New<System::Text::StringBuilder>();
    EXPECT_FALSE(JsonCodec::WriteTableOrList("x"_s, builder));
    EXPECT_TRUE(JsonCodec::WriteTableOrList(list({BoxValue(1)}), builder));
    EXPECT_EQ(builder->ToString()->ToUtf8(), "[1]");
}

TEST_F(JsonCodecTest, DecodeListAndDecodeTableKeepTheirKindAndLogInDebugBuilds)
{
    // A value of the other kind gives null. With the debug flag off, neither call may log.
    EXPECT_FALSE(JsonCodec::DecodeList(Text("{\"a\":1}")));
    EXPECT_FALSE(JsonCodec::DecodeTable(Text("[1]")));
    EXPECT_TRUE(DataIOTest::LoggedLines().empty());

    DataIOTest::SetDebugBuild(true);
    Ref<ArrayList> list = JsonCodec::DecodeList(Text("[\"ad\", 2, null]"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 3);
    Ref<Hashtable> table = JsonCodec::DecodeTable(Text("{\"a\":1}"));
    ASSERT_TRUE(table);
    // A list logs one line per element, with an empty text for null, while a table logs a single
    // line with its class name.
    const std::vector<std::string> expected = {"JsonCodec.DecodeList: ad", "JsonCodec.DecodeList: 2",
                                               "JsonCodec.DecodeList: ",
                                               "JsonCodec.DecodeTable: System.Collections.Hashtable"};
    EXPECT_EQ(DataIOTest::LoggedLines(), expected);
}

TEST_F(JsonCodecTest, ReaderDecodesTheDocumentedCases)
{
    // A number with a point or an exponent becomes a double, otherwise an int64. One that cannot
    // be converted gives the integer 0: "12abc" as well as 99999999999999999999, which is beyond
    // the int64 range. With a repeated key the later value wins, so "a" ends as 2 but keeps its
    // first place. An unfinished text at the top is returned as far as it goes, where JsonCodec
    // gives null.
    const struct
    {
        const char* json;
        const char* shape;
    } cases[] = {
        {"12", "i12"},
        {"12.0", "d12"},
        {"-7", "i-7"},
        {"1e5", "d100000"},
        {"-2.5E-1", "d-0.25"},
        {"12abc", "i0"},
        {"99999999999999999999", "i0"},
        {"abc", "null"},
        {"", "null"},
        {"  \t\n", "null"},
        {"[1,,2]", "[i1,i2]"},
        {"[1 true false null]", "[i1,true,false,null]"},
        {"[1, }, 2]", "[i1,null,i2]"},
        {"\"abc", "\"abc\""},
        {"\"a\\qb\\\"\\u00e9\"", "\"ab\"\xC3\xA9\""},
        {"\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\""},
        {"{\"a\" : [1, {\"b\": null}], \"a\": 2, \"c\": \"d\"} tail", "{\"a\":i2,\"c\":\"d\"}"},
        {"{\"a\" 1}", "null"},
        {"{\"a\": 1", "null"},
        {"[1, 2", "null"},
        // A colon where an element belongs fails the list.
        {"[1 : 2]", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReaderShape(Text(c.json)), c.shape) << c.json;
    // A null reference as input gives null and does not raise.
    EXPECT_FALSE(JsonReaderCodec::Decode(nullptr));

    // Escapes that cannot be read raise, also when the text ends inside one.
    for (const char* json : {"\"\\u12G4\"", "\"\\u12", "[\"\\u"})
        EXPECT_EQ(DataIOTest::RaisedName([&] { JsonReaderCodec::Decode(Text(json)); }), "System.FormatException")
            << json;
}

TEST_F(JsonCodecTest, ReaderEncodesWithoutBlanks)
{
    auto inner = New<ArrayList>();
    inner->Add(BoxValue(1));
    inner->Add(BoxValue(true));
    inner->Add(nullptr);
    auto table = New<ReaderTable>();
    table->Add("a"_s, inner);
    EXPECT_EQ(Utf8(JsonReaderCodec::Encode(table)), "{\"a\":[1,true,null]}");

    auto mixed = New<System::Collections::Generic::List<System::Object>>();
    // This is -(2^53 + 1), which no double can hold, so the exact digits show that integers are
    // not written by way of a double.
    mixed->Add(BoxValue(int64_t{-9007199254740993}));
    // Written as 0.1, from the float's own precision; widened to double it would show as
    // 0.100000001490116.
    mixed->Add(BoxValue(0.1f));
    mixed->Add(BoxValue(1e20));
    mixed->Add(BoxValue(System::Decimal::FromDouble(-2.25)));
    // A character is written as a text of length one, with the same escapes as a string.
    mixed->Add(BoxValue(char16_t(u'\n')));
    mixed->Add(BoxValue(System::StringComparison::Ordinal));
    mixed->Add(BoxValue(std::nan("")));
    mixed->Add(BoxValue(std::numeric_limits<float>::infinity()));
    // JSON keys are texts, so the integer key 3 has to come out as "3".
    auto keyed = New<System::Collections::Generic::Dictionary<int32_t, double>>();
    keyed->Add(3, 0.5);
    mixed->Add(keyed);
    EXPECT_EQ(Utf8(JsonReaderCodec::Encode(mixed)),
              "[-9007199254740993,0.1,1E+20,-2.25,\"\\n\",\"Ordinal\",null,null,{\"3\":0.5}]");
    EXPECT_EQ(Utf8(JsonReaderCodec::Encode(nullptr)), "null");
}

TEST_F(JsonCodecTest, NestingStopsAtTheLimitWithoutExhaustingTheStack)
{
    // Taken from the codec, so the lengths and positions below follow when the limit is changed.
    const int limit = JsonCodec::MaxDepth;
    // At the limit both decoders read the value.
    EXPECT_NE(DecodeShape(Text(Nested(u'[', u']', limit, u"1"))), "null");
    EXPECT_TRUE(JsonCodec::Succeeded());
    EXPECT_NE(ReaderShape(Text(Nested(u'[', u']', limit, u"1"))), "null");

    // One deeper, at any depth inside other values, fails the whole decode.
    const std::u16string tooDeep = u"{\"k\": [" + Nested(u'[', u']', limit - 1, u"") + u"]}";
    EXPECT_EQ(DecodeShape(Text(tooDeep)), "null");
    // The object and its list are levels 1 and 2 and take 7 characters, so the inner brackets
    // start at index 7 with level 3. The last of the limit - 1 inner brackets stands at 7 + limit
    // - 2 and is level limit + 1, the first one too deep.
    EXPECT_EQ(JsonCodec::ErrorPosition(), static_cast<int32_t>(7 + limit - 2));
    EXPECT_EQ(ReaderShape(Text(tooDeep)), "null");

    // Levels whose reads failed do not count: a long list of failed objects
    // is no deep value.
    std::u16string failedObjects = u"[";
    // Each "{\"b\"}" lacks its colon and reads as null. If a failed object left its level counted,
    // the limit would be reached about halfway through the 2 * limit objects.
    for (int i = 0; i < 2 * limit; ++i)
        failedObjects += u"{\"b\"},";
    failedObjects += u"1]";
    // The first 11 characters, "[null,null,", are enough to show that the list was read and its
    // failed objects were replaced.
    EXPECT_EQ(DecodeShape(Text(failedObjects)).substr(0, 11), "[null,null,");
    EXPECT_TRUE(JsonCodec::Succeeded());
    EXPECT_EQ(ReaderShape(Text(failedObjects)).substr(0, 11), "[null,null,");

    // 100,000 open brackets, with and without their closing ones.
    for (const std::u16string& deep : {std::u16string(100000, u'['), Nested(u'[', u']', 100000, u""),
                                       u"{\"a\":" + std::u16string(100000, u'[') + u"}"})
    {
        EXPECT_EQ(DecodeShape(Text(deep)), "null");
        // The success flag matters here: a list that is merely cut off, such as "[1, 2", also
        // gives null but counts as a success, whereas exceeding the limit is a failure.
        EXPECT_FALSE(JsonCodec::Succeeded());
        EXPECT_EQ(ReaderShape(Text(deep)), "null");
    }

    // A list holding itself cannot be written.
    auto loop = New<ArrayList>();
    // The two encoders end the endless descent differently: one returns null, the other raises.
    // Describe must not be used on this value, as it would not come back.
    loop->Add(loop);
    EXPECT_EQ(Utf8(JsonCodec::Encode(loop)), "<null>");
    EXPECT_EQ(DataIOTest::RaisedName([&] { JsonReaderCodec::Encode(loop); }), "System.ArgumentException");
}

TEST_F(JsonCodecTest, ExtremeNumbersReadBackAsThemselves)
{
    // The values cover both ends of the double range, the smallest positive double, a very small
    // normal number, 15 whole digits, and a sum that needs 17 digits to be exact.
    const double extremes[] = {System::Double::MaxValue, System::Double::MinValue, System::Double::Epsilon, 1e-300,
                               -123456789012345.0, 0.1 + 0.2};
    for (double value : extremes)
    {
        // Both decoders read them; 15 digits keep all but the largest
        // exactly, so the second write equals the first.
        Ref<String> json = JsonCodec::Encode(BoxValue(value));
        Ref<System::Object> back = JsonCodec::Decode(json);
        // Texts are compared, not doubles: rounded to 15 digits 0.1 + 0.2 reads 0.3, which is a
        // different double but writes as 0.3 again.
        EXPECT_EQ(Utf8(JsonCodec::Encode(back)), Utf8(json)) << value;
        Ref<String> readerJson = JsonReaderCodec::Encode(BoxValue(value));
        // The kind may change on the way: a double without a fraction, such as -123456789012345.0,
        // has the text of an integer. The text is still the same.
        EXPECT_EQ(Utf8(JsonReaderCodec::Encode(JsonReaderCodec::Decode(readerJson))), Utf8(readerJson)) << value;
    }
    EXPECT_EQ(Unbox<double>(JsonCodec::Decode(JsonCodec::Encode(BoxValue(System::Double::MaxValue)))),
              System::Double::MaxValue);
    // The largest double needs all 17 digits. Rounded to 15 it would be 1.79769313486232E+308,
    // which lies above the range and could not be read back as a finite number.
    EXPECT_EQ(Utf8(JsonCodec::Encode(BoxValue(System::Double::MaxValue))), "1.7976931348623157E+308");
    EXPECT_EQ(Unbox<double>(JsonReaderCodec::Decode(JsonReaderCodec::Encode(BoxValue(System::Double::MinValue)))),
              System::Double::MinValue);
}

namespace
{
// Random values of every kind a codec reads back: texts mix ASCII,
// quotes, backslashes, control characters, characters beyond U+FFFF and
// other BMP characters; doubles have at most 15 significant digits.
class ValueMaker
{
public:
    // The seed fixes the generator's sequence, and readerKinds selects the container classes and
    // number kinds that the reader codec produces.
    ValueMaker(uint32_t seed, bool readerKinds) : m_Random(seed), m_Reader(readerKinds) {}

    Ref<System::Object> Make(int depth)
    {
        // From depth 6 on, kinds 6 and 7 can no longer be picked, so the recursion ends with at
        // most six levels of lists and tables. Texts and numbers have two cases each, which makes
        // them twice as likely as null or a boolean.
        const int kind = Pick(depth < 6 ? 8 : 6);
        switch (kind)
        {
        case 0:
            return nullptr;
        case 1:
            return BoxValue(Pick(2) == 0);
        case 2:
            return MakeText();
        case 3:
            return MakeNumber();
        case 4:
            return MakeText();
        case 5:
            return MakeNumber();
        case 6:
        {
            // 0 to 4 elements, so empty lists occur too.
            const int count = Pick(5);
            if (m_Reader)
            {
                auto list = New<ReaderList>();
                for (int i = 0; i < count; ++i)
                    list->Add(Make(depth + 1));
                return list;
            }
            auto list = New<ArrayList>();
            for (int i = 0; i < count; ++i)
                list->Add(Make(depth + 1).Get());
            return list;
        }
        default:
        {
            const int count = Pick(5);
            if (m_Reader)
            {
                auto table = New<ReaderTable>();
                // Random keys can repeat, the empty text above all. set_Item then replaces the
                // earlier value, where Add would raise, so a table may end up with fewer than
                // count entries.
                for (int i = 0; i < count; ++i)
                    table->set_Item(MakeText(), Make(depth + 1));
                return table;
            }
            auto table = New<Hashtable>();
            for (int i = 0; i < count; ++i)
                table->set_Item(MakeText().Get(), Make(depth + 1).Get());
            return table;
        }
        }
    }

private:
    // Gives 0 to count - 1; count must be positive, as it is the divisor. The slight bias of the
    // remainder does not matter for test data.
    int Pick(int count) { return static_cast<int>(m_Random() % static_cast<uint32_t>(count)); }

    Ref<String> MakeText()
    {
        std::u16string text;
        // 0 to 11 characters; one beyond U+FFFF takes two units, so the text can have up to 22.
        const int length = Pick(12);
        for (int i = 0; i < length; ++i)
        {
            switch (Pick(6))
            {
            case 0:
                // 0x20 to 0x7E, the printable ASCII characters.
                text += static_cast<char16_t>(0x20 + Pick(0x5F));
                break;
            case 1:
                text += Pick(2) ? u'"' : u'\\';
                break;
            case 2:
                // 0 to 0x1F, including U+0000, which is why the text is built with an explicit
                // length.
                text += static_cast<char16_t>(Pick(0x20));
                break;
            case 3:
            {
                // 0x10000 to 0x10FFFF, split below into a surrogate pair. The highest point leaves
                // 0xFFFFF after the subtraction, whose two halves of 0x3FF give DBFF and DFFF.
                const uint32_t point = 0x10000 + static_cast<uint32_t>(m_Random() % 0x100000);
                text += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
                text += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
                break;
            }
            case 4:
            {
                // Any BMP character but a surrogate.
                char16_t unit = static_cast<char16_t>(0x7F + Pick(0xD800 - 0x7F));
                text += unit;
                break;
            }
            default:
                // 0xE000 to 0xFFFF, the part of the BMP after the surrogates. Lone surrogates are
                // left out of all cases because the encoder writes them as U+FFFD, so they would
                // not read back as themselves.
                text += static_cast<char16_t>(0xE000 + Pick(0x2000));
                break;
            }
        }
        return Text(text);
    }

    Ref<System::Object> MakeNumber()
    {
        // At most nine digits with either sign. The sign is applied to an integer, so zero has no
        // negative form and the value -0 cannot arise.
        const int64_t mantissa = static_cast<int64_t>(m_Random() % 1000000000) * (Pick(2) ? 1 : -1);
        // About half of the reader's numbers are int64. The product stays below 10^9 * 2^32, about
        // 4.3 * 10^18, and so fits the int64 range of about 9.2 * 10^18.
        if (m_Reader && Pick(2) == 0)
            return BoxValue(mantissa * static_cast<int64_t>(m_Random()));
        // The double nearest a decimal of at most 10 significant digits: its
        // 15-digit text reads back as the same double. The reader's doubles
        // keep a fraction so that they stay doubles.
        const std::string decimal = m_Reader ? std::to_string(mantissa) + ".5e" + std::to_string(-Pick(21))
                                             : std::to_string(mantissa) + "e" + std::to_string(Pick(40) - 20);
        // With mantissa 123456789 and a pick of 3 the reader's text is "123456789.5e-3", or
        // 123456.7895. For JsonCodec the exponent runs from -20 to 19, so whole numbers occur as
        // well as fractions.
        return BoxValue(std::strtod(decimal.c_str(), nullptr));
    }

    std::mt19937 m_Random;
    bool m_Reader;
};

} // namespace

TEST_F(JsonCodecTest, DecodeOfEncodeIsTheIdentityForBothCodecs)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        // A new maker for each codec starts again from the same seed, but the two values differ
        // once the reader's maker makes its extra picks for numbers.
        ValueMaker codecValues(seed, false);
        Ref<System::Object> value = codecValues.Make(0);
        Ref<String> json = JsonCodec::Encode(value);
        // Encode gives null for a value it cannot write, which must not happen for any value the
        // maker builds.
        ASSERT_TRUE(json) << seed;
        Ref<System::Object> back = JsonCodec::Decode(json);
        // The random value may itself be null, so a null result proves nothing; the flag tells it
        // from a failed decode.
        ASSERT_TRUE(JsonCodec::Succeeded()) << seed << " " << Utf8(json);
        // Encoding is canonical: the same value writes the same text.
        ASSERT_EQ(Utf8(JsonCodec::Encode(back)), Utf8(json)) << seed;
        // Equal texts alone would miss something lost in the first write, since both writes would
        // lack it. Comparing the shapes of the result and the original catches that.
        ASSERT_EQ(Describe(back.Get()), Describe(value.Get())) << seed << " " << Utf8(json);

        ValueMaker readerValues(seed, true);
        value = readerValues.Make(0);
        json = JsonReaderCodec::Encode(value);
        back = JsonReaderCodec::Decode(json);
        ASSERT_EQ(Utf8(JsonReaderCodec::Encode(back)), Utf8(json)) << seed;
        // This test reads no success flag for the reader codec, so a failed decode shows up as a
        // text or shape that differs from the original's.
        ASSERT_EQ(Describe(back.Get()), Describe(value.Get())) << seed << " " << Utf8(json);
    }
}
