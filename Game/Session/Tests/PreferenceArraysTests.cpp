// Arrays in the player preferences: the stored text of each element kind,
// loads of stored texts (white space, signs, empty pieces, bad pieces),
// defaults for absent keys, and stores that refuse or fail.
#include "Game/Session/PreferenceArrays.h"
#include "Game/Session/Tests/SessionPrefsFixture.h"

#include <cstring>
#include <limits>

using namespace Game;
using Aotrun::Array;
using Aotrun::Ref;
using Aotrun::operator""_s;
using DataIOTest::RaisedName;
using System::String;

namespace
{
// The single key these tests use, so StoreText, StoredText and the calls under test all touch the
// same entry.
const char kKey[] = "arrays.key";

Ref<String> Key() { return String::New(kKey); }

// Builds a managed array holding the listed values in order, for the element kinds stored by
// value.
template<class T>
Ref<Array<T>> Make(std::initializer_list<T> values)
{
    Ref<Array<T>> array = Array<T>::New(int32_t(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        array[i++] = value;
    return array;
}

// A null pointer in the list becomes a null element, kept apart from the empty string, so a test
// can store both.
Ref<Array<String>> Texts(std::initializer_list<const char*> texts)
{
    Ref<Array<String>> array = Array<String>::New(int32_t(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        array[i++] = text ? String::New(text) : Ref<String>();
    return array;
}

// Copies a managed array into a vector, which lets a single comparison check both the length and
// the values.
template<class T>
std::vector<T> Elements(const Ref<Aotrun::ArrayOf<T>>& array)
{
    return std::vector<T>(array->begin(), array->end());
}

// The text version follows each element, so it expects loaded arrays to hold empty strings and no
// nulls.
std::vector<std::string> Elements(const Ref<Array<String>>& array)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < array->Length(); ++i)
        texts.push_back(array[i]->ToUtf8());
    return texts;
}

// Puts a text straight into the store's values, past the write calls. It is therefore not recorded
// in writes and is not stopped by a refusal.
void StoreText(const char* text) { PrefsTest::TheStore().values[kKey] = std::string(text); }
// An absent key shows as "(absent)", and so does a number, because Text answers only for texts.
std::string StoredText() { return PrefsTest::Text(kKey).value_or("(absent)"); }

using PrefsArraysTest = SessionPrefsTest;
} // namespace

// With nothing stored, each load without a usable default gives a real array of length 0, or a
// zero vector, and leaves the store untouched.
TEST_F(PrefsArraysTest, AbsentKeysLoadAsEmptyArrays)
{
    EXPECT_EQ(PreferenceArrays::GetIntArray(Key())->Length(), 0);
    EXPECT_EQ(PreferenceArrays::GetFloatArray(Key())->Length(), 0);
    EXPECT_EQ(PreferenceArrays::GetBoolArray(Key())->Length(), 0);
    EXPECT_EQ(PreferenceArrays::GetStringArray(Key())->Length(), 0);
    EXPECT_EQ(PreferenceArrays::GetStringArray(Key(), u',')->Length(), 0);
    // A default text with a default size of 0 still gives an empty array.
    EXPECT_EQ(PreferenceArrays::GetStringArray(Key(), u',', "d"_s, 0)->Length(), 0);
    const KeltoEngine::Vector3 zero = PreferenceArrays::GetVector3(Key());
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    EXPECT_TRUE(PrefsTest::TheStore().writes.empty());
}

// Each kind is stored, checked as raw text and loaded again, so the writer and the reader cannot
// drift apart together unnoticed.
TEST_F(PrefsArraysTest, StoresWriteEachKindsTextAndLoadItBack)
{
    // The two limits show that the whole int32 range survives, including the minimum, whose
    // positive counterpart does not fit.
    const int32_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    EXPECT_TRUE(PreferenceArrays::SetIntArray(Key(), Make<int32_t>({low, -1, 0, 7, high})));
    EXPECT_EQ(StoredText(), "-2147483648;-1;0;7;2147483647");
    EXPECT_EQ(Elements(PreferenceArrays::GetIntArray(Key())), (std::vector<int32_t>{low, -1, 0, 7, high}));
    EXPECT_TRUE(PreferenceArrays::SetIntArray(Key(), Make<int32_t>({42})));
    EXPECT_EQ(StoredText(), "42");

    // Floats are written with seven significant digits, so 1.2345678 is stored as 1.234568 and
    // comes back as that slightly different value. Large values use an exponent.
    EXPECT_TRUE(PreferenceArrays::SetFloatArray(Key(), Make<float>({1.5f, -2.0f, 0.25f, 1.2345678f, 1e20f})));
    EXPECT_EQ(StoredText(), "1.5;-2;0.25;1.234568;1E+20");
    EXPECT_EQ(Elements(PreferenceArrays::GetFloatArray(Key())),
              (std::vector<float>{1.5f, -2.0f, 0.25f, 1.234568f, 1e20f}));

    EXPECT_TRUE(PreferenceArrays::SetBoolArray(Key(), Make<bool>({true, false})));
    EXPECT_EQ(StoredText(), "True;False");
    EXPECT_EQ(Elements(PreferenceArrays::GetBoolArray(Key())), (std::vector<bool>{true, false}));

    // A vector uses the same text as a float array of three elements, in the order x, y, z.
    EXPECT_TRUE(PreferenceArrays::SetVector3(Key(), KeltoEngine::Vector3(1.5f, -2.0f, 0.125f)));
    EXPECT_EQ(StoredText(), "1.5;-2;0.125");
    const KeltoEngine::Vector3 v = PreferenceArrays::GetVector3(Key());
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.125f);

    // Texts are joined with "|" by default. An empty and a null element both leave nothing between
    // separators, giving "a|||b c", so the null comes back as an empty string.
    EXPECT_TRUE(PreferenceArrays::SetStringArray(Key(), Texts({"a", "", nullptr, "b c"})));
    EXPECT_EQ(StoredText(), "a|||b c");
    EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key())), (std::vector<std::string>{"a", "", "", "b c"}));
    // A separator passed in replaces "|" for both the store and the load. The empty last element
    // leaves a trailing comma, which the load turns back into an element.
    EXPECT_TRUE(PreferenceArrays::SetStringArray(Key(), u',', Texts({"a", ""})));
    EXPECT_EQ(StoredText(), "a,");
    EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key(), u',')), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(DataIOTest::LoggedLines().empty());
}

TEST_F(PrefsArraysTest, StoredNumberTextsLoadOrRaise)
{
    struct IntCase
    {
        // The raw stored text; kept in quotes in the trace below so that leading and trailing
        // blanks can be seen.
        const char* stored;
        std::vector<int32_t> values; // when raised is empty
        const char* raised;
    };
    // White space and a sign around a number are accepted, while an empty piece, a comma or a hex
    // prefix is a format error. The last two rows lie one step outside the int32 range and raise
    // an overflow instead.
    const std::vector<IntCase> cases = {
        {"5", {5}, ""},
        {" 5 ;+6;\t-7 ", {5, 6, -7}, ""},
        {"1;2;", {}, "System.FormatException"},
        {";1", {}, "System.FormatException"},
        {"1;;2", {}, "System.FormatException"},
        {"", {}, "System.FormatException"},
        {" ", {}, "System.FormatException"},
        {"1,5", {}, "System.FormatException"},
        {"0x10", {}, "System.FormatException"},
        {"2147483648", {}, "System.OverflowException"},
        {"-2147483649", {}, "System.OverflowException"},
    };
    for (const IntCase& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        StoreText(c.stored);
        // Stays empty when the load raises, which is what the rows with no values compare against.
        std::vector<int32_t> loaded;
        EXPECT_EQ(RaisedName([&] { loaded = Elements(PreferenceArrays::GetIntArray(Key())); }), c.raised);
        EXPECT_EQ(loaded, c.values);
    }

    // Floats are read more freely than integers: the comma groups thousands, so "1,000.5" is
    // 1000.5, and "-2.5e-1" is -0.25.
    StoreText(" 1,000.5 ;-2.5e-1;+3");
    EXPECT_EQ(Elements(PreferenceArrays::GetFloatArray(Key())), (std::vector<float>{1000.5f, -0.25f, 3.0f}));
    // Booleans ignore case and surrounding white space.
    StoreText("True; FALSE ;true");
    EXPECT_EQ(Elements(PreferenceArrays::GetBoolArray(Key())), (std::vector<bool>{true, false, true}));
    // One bad piece fails the whole load, even after a good one; the trailing separator counts as
    // an empty last piece.
    for (const char* bad : {"1.5;x", "1.5;", ""})
    {
        StoreText(bad);
        EXPECT_EQ(RaisedName([] { PreferenceArrays::GetFloatArray(Key()); }), "System.FormatException") << bad;
    }
    // Only the words true and false are read, so "1" and "yes" are format errors.
    for (const char* bad : {"True;1", "yes", "True;"})
    {
        StoreText(bad);
        EXPECT_EQ(RaisedName([] { PreferenceArrays::GetBoolArray(Key()); }), "System.FormatException") << bad;
    }
}

TEST_F(PrefsArraysTest, StoredTextsSplitAtEverySeparator)
{
    struct TextCase
    {
        const char* stored;
        std::vector<std::string> texts;
    };
    // A stored empty text gives one empty element, unlike an absent key, which gives none. N
    // separators always give N + 1 pieces, so "|" gives two, and ";" is an ordinary character
    // here.
    for (const TextCase& c : std::vector<TextCase>{{"", {""}},
                                                   {"one", {"one"}},
                                                   {"a||b", {"a", "", "b"}},
                                                   {"|", {"", ""}},
                                                   {"x|y;z", {"x", "y;z"}}})
    {
        StoreText(c.stored);
        EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key())), c.texts) << c.stored;
    }
    // A text holding the separator comes back as two: the list grows by one.
    ASSERT_TRUE(PreferenceArrays::SetStringArray(Key(), Texts({"a|b", "c"})));
    EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key())), (std::vector<std::string>{"a", "b", "c"}));
}

// Fewer than three elements give the zero vector rather than a partly filled one: "1;2" leaves x
// at 0, not 1. Elements after the third are ignored.
TEST_F(PrefsArraysTest, VectorsNeedThreeElements)
{
    StoreText("1;2");
    EXPECT_EQ(PreferenceArrays::GetVector3(Key()).x, 0.0f);
    StoreText("1;2;3;4");
    const KeltoEngine::Vector3 v = PreferenceArrays::GetVector3(Key());
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(v.z, 3.0f);
}

// A default value and size describe an array to build when the key is absent: 7 with size 3 gives
// {7, 7, 7}. The array is only returned, never stored.
TEST_F(PrefsArraysTest, DefaultsFillAbsentKeysOnly)
{
    EXPECT_EQ(Elements(PreferenceArrays::GetFloatArray(Key(), 7.0f, 3)), (std::vector<float>{7, 7, 7}));
    EXPECT_EQ(Elements(PreferenceArrays::GetIntArray(Key(), -4, 2)), (std::vector<int32_t>{-4, -4}));
    EXPECT_EQ(Elements(PreferenceArrays::GetBoolArray(Key(), true, 1)), (std::vector<bool>{true}));
    EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key(), "d"_s, 2)), (std::vector<std::string>{"d", "d"}));
    EXPECT_EQ(PreferenceArrays::GetIntArray(Key(), 1, 0)->Length(), 0);
    // A negative size fails when the default array is created, with the runtime's overflow
    // exception.
    EXPECT_EQ(RaisedName([] { PreferenceArrays::GetFloatArray(Key(), 1.0f, -1); }), "System.OverflowException");
    EXPECT_TRUE(PrefsTest::TheStore().writes.empty());

    // A present key wins, whatever the default size.
    StoreText("2.5");
    // One stored element stays one element; the result is not padded to the default size of 3.
    EXPECT_EQ(Elements(PreferenceArrays::GetFloatArray(Key(), 7.0f, 3)), (std::vector<float>{2.5f}));
    StoreText("a|b");
    EXPECT_EQ(Elements(PreferenceArrays::GetStringArray(Key(), u'|', "d"_s, 5)), (std::vector<std::string>{"a", "b"}));
}

// Neither an empty nor a null array may overwrite an earlier value. They differ in the log: an
// empty one is turned away silently, a null one raises inside the store call, which logs it and
// answers false.
TEST_F(PrefsArraysTest, EmptyOrMissingArraysStoreNothing)
{
    StoreText("earlier");
    EXPECT_FALSE(PreferenceArrays::SetIntArray(Key(), Array<int32_t>::New(0)));
    EXPECT_FALSE(PreferenceArrays::SetFloatArray(Key(), Array<float>::New(0)));
    EXPECT_FALSE(PreferenceArrays::SetBoolArray(Key(), Array<bool>::New(0)));
    EXPECT_FALSE(PreferenceArrays::SetStringArray(Key(), Array<String>::New(0)));
    EXPECT_FALSE(PreferenceArrays::SetStringArray(Key(), u',', Array<String>::New(0)));
    EXPECT_TRUE(DataIOTest::LoggedLines().empty());
    EXPECT_FALSE(PreferenceArrays::SetIntArray(Key(), nullptr));
    EXPECT_FALSE(PreferenceArrays::SetStringArray(Key(), nullptr));
    EXPECT_EQ(StoredText(), "earlier");
    // One line for each of the two null stores; the five empty ones before them added nothing.
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 2u);
    EXPECT_NE(DataIOTest::LoggedLines()[0].find("NullReferenceException"), std::string::npos);
}

// A refusal by the preference store reaches the caller as false and not as an exception.
TEST_F(PrefsArraysTest, ARefusedStoreIsLoggedAndAnswersFalse)
{
    PrefsTest::TheStore().refused.insert(kKey);
    EXPECT_FALSE(PreferenceArrays::SetIntArray(Key(), Make<int32_t>({1})));
    EXPECT_FALSE(PreferenceArrays::SetStringArray(Key(), Texts({"a"})));
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 2u);
    EXPECT_NE(DataIOTest::LoggedLines()[0].find("PlayerPrefsException"), std::string::npos)
        << DataIOTest::LoggedLines()[0];

    // Outside a debug build the store still answers false but logs nothing, so the count stays at
    // the two lines from before.
    DataIOTest::SetDebugBuild(false);
    EXPECT_FALSE(PreferenceArrays::SetBoolArray(Key(), Make<bool>({true})));
    EXPECT_EQ(DataIOTest::LoggedLines().size(), 2u);
    EXPECT_FALSE(PrefsTest::Find(kKey).has_value());
}
