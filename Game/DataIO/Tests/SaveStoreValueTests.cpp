// The save store's typed values, its integer array texts and the array
// growth helpers.
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <vector>

using Aotrun::Ref;
using DataIOTest::RaisedName;
using DataIOTest::S;
using DataIOTest::SaveStoreTest;
using DataIOTest::Text;
using Game::SaveStore;
using System::String;

namespace
{
using Rows = std::vector<std::vector<int32_t>>;
using Blocks = std::vector<Rows>;


// An empty list gives an array of length zero, not null; tests that need a null array or row have
// to make it themselves.
Ref<SaveStore::Ints> Ints(const std::vector<int32_t>& values)
{
    Ref<SaveStore::Ints> array = SaveStore::Ints::New(static_cast<int32_t>(values.size()));
    for (size_t k = 0; k < values.size(); ++k)
        array[static_cast<int32_t>(k)] = values[k];
    return array;
}

Ref<SaveStore::Ints2> Ints2(const Rows& rows)
{
    Ref<SaveStore::Ints2> array = SaveStore::Ints2::New(static_cast<int32_t>(rows.size()));
    for (size_t k = 0; k < rows.size(); ++k)
        array[static_cast<int32_t>(k)] = Ints(rows[k]);
    return array;
}

// Builds from the inside out: each block goes through Ints2 and each row through Ints, so every
// level is a new array shared with nothing else.
Ref<SaveStore::Ints3> Ints3(const Blocks& blocks)
{
    Ref<SaveStore::Ints3> array = SaveStore::Ints3::New(static_cast<int32_t>(blocks.size()));
    for (size_t k = 0; k < blocks.size(); ++k)
        array[static_cast<int32_t>(k)] = Ints2(blocks[k]);
    return array;
}

// Turns a runtime array back into a plain vector so that EXPECT_EQ compares contents and not
// references. The array must not be null.
std::vector<int32_t> Values(const Ref<SaveStore::Ints>& array)
{
    std::vector<int32_t> values;
    for (int32_t k = 0; k < array->Length(); ++k)
        values.push_back(array[k]);
    return values;
}

Rows Values(const Ref<SaveStore::Ints2>& array)
{
    Rows rows;
    // Wrapping the element in a Ref of its exact type picks the overload for one row; the version
    // for blocks does the same one level up.
    for (int32_t k = 0; k < array->Length(); ++k)
        rows.push_back(Values(Ref<SaveStore::Ints>(array[k])));
    return rows;
}

Blocks Values(const Ref<SaveStore::Ints3>& array)
{
    Blocks blocks;
    for (int32_t k = 0; k < array->Length(); ++k)
        blocks.push_back(Values(Ref<SaveStore::Ints2>(array[k])));
    return blocks;
}
} // namespace

TEST_F(SaveStoreTest, ReadsWithADefaultAddItOnceAndSetsAreReadBack)
{
    // The key is absent, so the default 5 is returned and also stored, which raises the dirty
    // flag. The later read offers 9 and still gets 5.
    EXPECT_EQ(SaveStore::GetInt(S("lives"), 5), 5);
    EXPECT_TRUE(SaveStore::HasKey(S("lives")));
    EXPECT_TRUE(SaveStore::Statics().dirty);
    EXPECT_EQ(SaveStore::GetInt(S("lives"), 9), 5);
    EXPECT_EQ(Text(SaveStore::GetString(S("name"), S("anon"))), "anon");
    EXPECT_EQ(Text(SaveStore::GetString(S("name"), S("other"))), "anon");
    EXPECT_FALSE(SaveStore::GetBool(S("seen"), false));
    // The opposite default shows that the stored false is found and not mistaken for an absent
    // key.
    EXPECT_FALSE(SaveStore::GetBool(S("seen"), true));
    EXPECT_EQ(SaveStore::GetFloat(S("volume"), 0.75f), 0.75f);

    // The text form of every kind.
    SaveStore::SetInt(S("coins"), -12);
    SaveStore::SetBool(S("flag"), true);
    SaveStore::SetFloat(S("ratio"), 0.1f);
    // GetString turns a value of any kind into text, so these reads work although none of the
    // three was set as a string.
    EXPECT_EQ(Text(SaveStore::GetString(S("coins"))), "-12");
    EXPECT_EQ(Text(SaveStore::GetString(S("flag"))), "True");
    EXPECT_EQ(Text(SaveStore::GetString(S("ratio"))), "0.1");

    // Absent keys read without a default: the empty result, nothing added.
    Restart(true);
    EXPECT_EQ(Text(SaveStore::GetString(S("none"))), "(null)");
    EXPECT_EQ(SaveStore::GetInt(S("none")), 0);
    EXPECT_EQ(SaveStore::GetFloat(S("none")), 0.0f);
    EXPECT_FALSE(SaveStore::GetBool(S("none")));
    EXPECT_FALSE(SaveStore::HasKey(S("none")));
    EXPECT_FALSE(SaveStore::Statics().dirty);

    // Keys are exact texts; Remove and Clear.
    SaveStore::SetInt(S("Key"), 1);
    // Case matters: "Key" was set, and "key" is a different entry.
    EXPECT_FALSE(SaveStore::HasKey(S("key")));
    SaveStore::Remove(S("Key"));
    SaveStore::Remove(S("Key")); // absent: no error
    EXPECT_FALSE(SaveStore::HasKey(S("Key")));
    SaveStore::SetInt(S("a"), 1);
    SaveStore::Clear();
    EXPECT_EQ(SaveStore::Statics().values->get_Count(), 0);
}

TEST_F(SaveStoreTest, ATypedReadOfAnotherKindRaisesInvalidCast)
{
    // The text looks like a number on purpose: a typed read checks the stored kind and does not
    // parse.
    SaveStore::SetString(S("text"), S("5"));
    SaveStore::SetInt(S("int"), 1);
    SaveStore::SetBool(S("bool"), true);
    SaveStore::SetFloat(S("float"), 1.0f);
    const char* const kCast = "System.InvalidCastException";
    EXPECT_EQ(RaisedName([] { SaveStore::GetInt(S("text")); }), kCast);
    // A default does not help here. It is only for absent keys, and this key is present with
    // another kind.
    EXPECT_EQ(RaisedName([] { SaveStore::GetInt(S("float"), 0); }), kCast);
    EXPECT_EQ(RaisedName([] { SaveStore::GetBool(S("int")); }), kCast);
    EXPECT_EQ(RaisedName([] { SaveStore::GetFloat(S("int"), 0.0f); }), kCast);
    EXPECT_EQ(RaisedName([] { SaveStore::GetFloat(S("bool")); }), kCast);
    EXPECT_EQ(Text(SaveStore::GetString(S("int"))), "1") << "any kind reads as text";
}

TEST_F(SaveStoreTest, ArrayTextsJoinAndSplitAtEveryLevel)
{
    // Every row is checked both ways, joined to the text and split back. The lowest int32 is
    // written as a subtraction because 2147483648 on its own does not fit an int.
    const struct
    {
        std::vector<int32_t> values;
        const char* text;
    } level1[] = {
        {{1, -2, 30}, "1,-2,30"},
        {{7}, "7"},
        {{}, ""},
        {{-2147483647 - 1, 2147483647}, "-2147483648,2147483647"},
    };
    for (const auto& c : level1)
    {
        EXPECT_EQ(Text(SaveStore::JoinInts(Ints(c.values))), c.text);
        EXPECT_EQ(Values(SaveStore::SplitInts(S(c.text))), c.values) << c.text;
    }
    // A bar stands between rows, so n rows give n - 1 bars, and empty rows still count: "1|" is
    // two rows and "||4" is three. The empty text reads as no rows at all, not as one empty row.
    const struct
    {
        Rows rows;
        const char* text;
    } level2[] = {
        {{{1, 2}, {3}}, "1,2|3"},
        {{{1}, {}}, "1|"},
        {{{}, {}, {4}}, "||4"},
        {{}, ""},
    };
    for (const auto& c : level2)
    {
        EXPECT_EQ(Text(SaveStore::JoinInts2(Ints2(c.rows))), c.text);
        EXPECT_EQ(Values(SaveStore::SplitInts2(S(c.text))), c.rows) << c.text;
    }
    // A minus sign stands between blocks. In "5--6,7" the nothing between the two signs is a block
    // without rows.
    const struct
    {
        Blocks blocks;
        const char* text;
    } level3[] = {
        {{{{1, 2}, {3}}, {{4}}}, "1,2|3-4"},
        {{{{5}}, {}, {{6, 7}}}, "5--6,7"},
        {{}, ""},
    };
    for (const auto& c : level3)
    {
        EXPECT_EQ(Text(SaveStore::JoinInts3(Ints3(c.blocks))), c.text);
        EXPECT_EQ(Values(SaveStore::SplitInts3(S(c.text))), c.blocks) << c.text;
    }

    // None, and missing rows or blocks inside, write empty texts.
    EXPECT_EQ(Text(SaveStore::JoinInts(nullptr)), "");
    EXPECT_EQ(Text(SaveStore::JoinInts2(nullptr)), "");
    EXPECT_EQ(Text(SaveStore::JoinInts3(nullptr)), "");
    // A new array of rows starts with null in every place. Row 0 stays that way and joins as an
    // empty text, which gives "|8".
    Ref<SaveStore::Ints2> withMissingRow = SaveStore::Ints2::New(2);
    withMissingRow[1] = Ints({8});
    EXPECT_EQ(Text(SaveStore::JoinInts2(withMissingRow)), "|8");
    // Splitting null gives an array of length zero, so the caller can use the result without a
    // null check.
    EXPECT_EQ(SaveStore::SplitInts(nullptr)->Length(), 0);

    // A piece that is no decimal integer (a negative level-3 value included).
    for (const char* text : {"1,,2", "a", "1,x", "1.5", ","})
        EXPECT_EQ(RaisedName([&] { SaveStore::SplitInts(S(text)); }), "System.FormatException") << text;
    // At this level the minus sign is taken as the separator between blocks first, so the text
    // falls into "1," and "2", and the empty piece after the comma is no number.
    EXPECT_EQ(RaisedName([] { SaveStore::SplitInts3(S("1,-2")); }), "System.FormatException");
    EXPECT_EQ(RaisedName([] { SaveStore::SplitInts2(S("1|2,,3")); }), "System.FormatException");
}

TEST_F(SaveStoreTest, InsertAndAppendMakeNewArraysOneLonger)
{
    Ref<SaveStore::Ints> values = Ints({1, 2, 3});
    // Valid places run from 0 to the length: index 3 in an array of three puts the value at the
    // end, as Append does.
    const struct
    {
        int32_t index;
        std::vector<int32_t> expected;
    } inserts[] = {{1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}}, {0, {9, 1, 2, 3}}};
    for (const auto& c : inserts)
        EXPECT_EQ(Values(SaveStore::InsertAt(values, c.index, 9)), c.expected) << c.index;
    EXPECT_EQ(Values(SaveStore::Append(values, 9)), (std::vector<int32_t>{1, 2, 3, 9}));
    EXPECT_EQ(Values(SaveStore::Append(Ints({}), 4)), (std::vector<int32_t>{4}));
    EXPECT_EQ(Values(values), (std::vector<int32_t>{1, 2, 3})) << "the argument stays as it was";

    Ref<SaveStore::Ints2> rows = Ints2({{1}, {2, 3}});
    EXPECT_EQ(Values(SaveStore::InsertAt(rows, 1, Ints({9}))), (Rows{{1}, {9}, {2, 3}}));
    Ref<SaveStore::Ints2> appended = SaveStore::Append(rows, Ints({4}));
    EXPECT_EQ(Values(appended), (Rows{{1}, {2, 3}, {4}}));
    // Compares the references themselves. Only the outer array is new, so a change made to a row
    // through one array is seen through the other.
    EXPECT_EQ(appended[0].Get(), rows[0].Get()) << "rows are shared, not copied";
    Ref<SaveStore::Ints3> blocks = Ints3({{{1}}});
    EXPECT_EQ(Values(SaveStore::InsertAt(blocks, 0, Ints2({{5, 6}}))), (Blocks{{{5, 6}}, {{1}}}));
    EXPECT_EQ(Values(SaveStore::Append(blocks, Ints2({{2}, {3}}))), (Blocks{{{1}}, {{2}, {3}}}));
    EXPECT_EQ(Values(blocks), (Blocks{{{1}}}));

    // The two nearest places outside the valid range of 0 to 3.
    for (int32_t index : {-1, 4})
        EXPECT_EQ(RaisedName([&] { SaveStore::InsertAt(values, index, 9); }), "System.IndexOutOfRangeException")
            << index;
    EXPECT_EQ(RaisedName([&] { SaveStore::InsertAt(rows, 3, Ints({})); }), "System.IndexOutOfRangeException");
    // The empty Ref carries the array type, which picks the overload under test; a null array is
    // refused and not treated as an empty one.
    EXPECT_EQ(RaisedName([] { SaveStore::InsertAt(Ref<SaveStore::Ints>(), 0, 9); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedName([] { SaveStore::Append(Ref<SaveStore::Ints2>(), Ints({})); }),
              "System.ArgumentNullException");
    EXPECT_EQ(RaisedName([] { SaveStore::Append(Ref<SaveStore::Ints3>(), nullptr); }),
              "System.ArgumentNullException");
}
