// The bounded list through the base list of short records and the short
// record list (which makes records from rows and labels them by key): the
// bound, refusals that change nothing, the sort of AddRange, look-ups by
// label, and the base's hooks.
#include "Game/DataIO/RecordLists.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using Game::BoundedList;
using Game::ShortRecord;
using Game::ShortRecordList;

namespace
{
using Aotrun::Ref;
using Texts = Aotrun::Array<System::String>;

// Only the first of the four columns, the key, holds text; the other three stay null.
Ref<Texts> Row(const std::string& key) { return Texts::New({System::String::New(key), nullptr, nullptr, nullptr}); }

// One row per key, in the order given, so a test decides how unsorted the input of AddRange is; no
// keys give an empty array.
Ref<Aotrun::Array<System::Object>> Entries(const std::vector<std::string>& keys)
{
    Ref<Aotrun::Array<System::Object>> entries = Aotrun::Array<System::Object>::New(static_cast<int32_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        entries[static_cast<int32_t>(i)] = Row(keys[i]);
    return entries;
}

// The keys in list order ("null" for a null item).
template<class L>
std::string Keys(L& list)
{
    std::string keys;
    for (int32_t i = 0; i < list.items->Count(); ++i)
    {
        Ref<ShortRecord> item = list.items->get_Item(i);
        keys += (i ? " " : "") + (item ? item->key->ToUtf8() : std::string("null"));
    }
    return keys;
}

// Call it only after something was logged: back() on an empty container is undefined.
const std::string& LastLine() { return DataIOTest::LoggedLines().back(); }

// Zero and negative capacities both mean the largest int, while a positive one is kept as given: 0
// and -5 give 2147483647, 3 gives 3.
void CapacityIsBoundedOnlyByTheLargestIntUnlessPositive()
{
    const struct
    {
        int32_t given;
        int32_t capacity;
    } cases[] = {{0, std::numeric_limits<int32_t>::max()}, {-5, std::numeric_limits<int32_t>::max()}, {3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Aotrun::New<ShortRecordList>(c.given)->capacity, c.capacity) << c.given;

    // Five entries go into a list made with 0, so 0 is not taken as "no room". They come out in
    // key order although the sort argument is false.
    Ref<ShortRecordList> unbounded = Aotrun::New<ShortRecordList>(0);
    EXPECT_TRUE(unbounded->AddRange(Entries({"c", "b", "a", "e", "d"}), false));
    EXPECT_EQ(Keys(*unbounded), "a b c d e");
}

// Fills a list of three, then tries both ways in, AddEntry with a row and Add with a finished
// record. Both must return false and leave the entries alone, even when asked to sort.
void AFullListRefusesLogsItsCapacityAndKeepsItsEntries()
{
    Ref<ShortRecordList> list = Aotrun::New<ShortRecordList>(3);
    for (const char* key : {"x", "y", "z"})
        ASSERT_TRUE(list->AddEntry(Row(key), false));
    EXPECT_NE(LastLine().find("count 3"), std::string::npos) << LastLine();

    // Drops the lines of the three successful adds, so the count of two below covers the refusals
    // alone.
    DataIOTest::LoggedLines().clear();
    EXPECT_FALSE(list->AddEntry(Row("w"), true));
    EXPECT_FALSE(list->Add(Aotrun::New<ShortRecord>(), true));
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 2u) << "one refusal line each, and the entry is not converted";
    EXPECT_NE(LastLine().find("full at capacity 3"), std::string::npos) << LastLine();
    EXPECT_EQ(Keys(*list), "x y z");
}

// A refused range is not rolled back. With "m" in a list of three, two places are free: "z" and
// "b" go in, "a" is refused, and "y" and "c" are not added. The result is false, yet the list now
// reads b m z. Both values of the sort argument must give the same order.
void AddRangeStopsAtTheFirstRefusalAndAlwaysSortsAtTheEnd()
{
    for (bool sort : {false, true})
    {
        Ref<ShortRecordList> list = Aotrun::New<ShortRecordList>(3);
        ASSERT_TRUE(list->AddEntry(Row("m"), false));
        EXPECT_FALSE(list->AddRange(Entries({"z", "b", "a", "y", "c"}), sort)) << sort;
        EXPECT_EQ(Keys(*list), "b m z") << "two added, then sorted; sort " << sort;

        Ref<ShortRecordList> roomy = Aotrun::New<ShortRecordList>(10);
        EXPECT_TRUE(roomy->AddRange(Entries({"q", "p"}), sort));
        EXPECT_EQ(Keys(*roomy), "p q") << sort;
    }
    // Without the final sort an unsorted add stays where it was put.
    Ref<ShortRecordList> list = Aotrun::New<ShortRecordList>(5);
    // The sort argument does matter for single adds: "b" then "a" stay in that order, and adding
    // "c" with true sorts the whole list, not just the new entry.
    list->AddEntry(Row("b"), false);
    list->AddEntry(Row("a"), false);
    EXPECT_EQ(Keys(*list), "b a");
    list->AddEntry(Row("c"), true);
    EXPECT_EQ(Keys(*list), "a b c");
    // An empty range has nothing to refuse, so it counts as a success.
    EXPECT_TRUE(list->AddRange(Entries({}), false));
}

// RemoveAt answers a bad index with false and a log line naming it, whereas GetItem raises an
// exception for one.
void RemoveAtRefusesIndexesOutsideTheList()
{
    Ref<ShortRecordList> list = Aotrun::New<ShortRecordList>(5);
    DataIOTest::LoggedLines().clear();
    EXPECT_FALSE(list->RemoveAt(0, false)) << "empty list";
    EXPECT_NE(LastLine().find("index 0"), std::string::npos) << LastLine();
    list->AddRange(Entries({"a", "b", "c"}), false);
    // The nearest indexes outside a list of three, one on each side; the sort argument is true,
    // and the keys must still be unchanged.
    for (int32_t index : {-1, 3})
    {
        EXPECT_FALSE(list->RemoveAt(index, true)) << index;
        EXPECT_NE(LastLine().find("index " + std::to_string(index)), std::string::npos) << LastLine();
    }
    EXPECT_EQ(Keys(*list), "a b c");
    // Index 1 holds "b", so "a" and "c" close up and the logged count is the one after the
    // removal.
    EXPECT_TRUE(list->RemoveAt(1, false));
    EXPECT_NE(LastLine().find("removed, count 2"), std::string::npos) << LastLine();
    EXPECT_EQ(Keys(*list), "a c");
    // With two entries left, index 2 is one past the end.
    EXPECT_EQ(DataIOTest::RaisedName([&] { list->GetItem(2); }), "System.ArgumentOutOfRangeException");
}

// Among equal labels the lowest index wins: the sorted keys are a b b c, so "b" answers 1 and not
// 2. A label that no entry has answers -1.
void IndexOfFindsTheFirstEqualLabel()
{
    Ref<ShortRecordList> list = Aotrun::New<ShortRecordList>(0);
    list->AddRange(Entries({"b", "a", "b", "c"}), false); // sorted: a b b c
    // Held to show that the look-up leaves the same record at index 1.
    Ref<ShortRecord> firstB = list->GetItem(1);
    EXPECT_EQ(list->IndexOf(System::String::New("b")), 1);
    EXPECT_EQ(list->GetItem(1).Get(), firstB.Get());
    EXPECT_EQ(list->IndexOf(System::String::New("z")), -1);
    EXPECT_EQ(list->KeyAt(3)->ToUtf8(), "c");

    // A record made without a row has a null key: a null label finds it.
    list->Add(Aotrun::New<ShortRecord>(), true);
    // The sorted add puts the null key ahead of the texts, so the answer is 0 although the record
    // was added last.
    EXPECT_EQ(list->IndexOf(nullptr), 0);
}

// Uses BoundedList directly, without the overrides of ShortRecordList: the base makes a null item
// from a row, and every item's label is the empty text.
void TheBaseMakesNullItemsAndLabelsEverythingEmpty()
{
    Ref<BoundedList<ShortRecord>> list = Aotrun::New<BoundedList<ShortRecord>>(4);
    EXPECT_EQ(list->IndexOf(System::String::Empty()), -1) << "empty list";

    DataIOTest::LoggedLines().clear();
    EXPECT_TRUE(list->AddEntry(Row("ignored"), false));
    ASSERT_EQ(list->items->Count(), 1);
    EXPECT_EQ(list->GetItem(0).Get(), nullptr);
    // Two lines for one add: the base's creation text comes first, then a second line.
    ASSERT_EQ(DataIOTest::LoggedLines().size(), 2u);
    EXPECT_EQ(DataIOTest::LoggedLines()[0], BoundedList<ShortRecord>::kBaseCreateText);

    list->Add(Aotrun::New<ShortRecord>(), false);
    // The list now holds a null and a real record, both labelled empty, so the null at index 0 is
    // the first match.
    EXPECT_EQ(list->IndexOf(System::String::Empty()), 0);
    EXPECT_EQ(list->IndexOf(System::String::New("x")), -1);
}
} // namespace

// Each case on a list of its own, in a development build (the lines the
// cases read are logged only there).
TEST(BoundedListTest, KeepsItsBoundSortsAndFindsLabels)
{
    // The name is kept beside each function because the cases share one test, and a failure would
    // otherwise not say which case it came from.
    const struct
    {
        const char* name;
        void (*run)();
    } cases[] = {
        {"CapacityIsBoundedOnlyByTheLargestIntUnlessPositive", &CapacityIsBoundedOnlyByTheLargestIntUnlessPositive},
        {"AFullListRefusesLogsItsCapacityAndKeepsItsEntries", &AFullListRefusesLogsItsCapacityAndKeepsItsEntries},
        {"AddRangeStopsAtTheFirstRefusalAndAlwaysSortsAtTheEnd", &AddRangeStopsAtTheFirstRefusalAndAlwaysSortsAtTheEnd},
        {"RemoveAtRefusesIndexesOutsideTheList", &RemoveAtRefusesIndexesOutsideTheList},
        {"IndexOfFindsTheFirstEqualLabel", &IndexOfFindsTheFirstEqualLabel},
        {"TheBaseMakesNullItemsAndLabelsEverythingEmpty", &TheBaseMakesNullItemsAndLabelsEverythingEmpty},
    };
    DataIOTest::SetDebugBuild(true);
    for (const auto& c : cases)
    {
        // A failed ASSERT returns only from the case's own function, so the later cases still run
        // and the debug switch below is still put back.
        SCOPED_TRACE(c.name);
        DataIOTest::LoggedLines().clear();
        DataIOTest::LoggedLevels().clear();
        c.run();
    }
    DataIOTest::SetDebugBuild(false);
}
