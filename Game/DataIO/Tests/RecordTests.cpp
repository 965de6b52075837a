// The record toolkit's data model: how each kind splits its row, the row
// length checks, the order of records, the record tables and collections,
// and the bundle's main record.
#include "Game/DataIO/RecordBundle.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Game;

namespace
{
using Aotrun::Ref;
using Texts = Aotrun::Array<System::String>;
using RecordRows = Aotrun::Array<Aotrun::Array<System::String>>;

// Builds the managed string array that the records take as a row; an empty vector gives a row of
// length 0.
Ref<Texts> Row(const std::vector<std::string>& texts)
{
    Ref<Texts> row = Texts::New(static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        row[static_cast<int32_t>(i)] = System::String::New(texts[i]);
    return row;
}

// A row of count texts "<prefix>0", "<prefix>1"...
Ref<Texts> NumberedRow(const std::string& prefix, int count)
{
    // The number in each text is its column, so an expected value such as "t3 t4 t5 t6" names the
    // columns that a group was read from.
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_string(i));
    return Row(texts);
}

Ref<RecordRows> RowsOf(std::initializer_list<Ref<Texts>> rows) { return RecordRows::New(rows); }

// Null elements are written as "null", so a group slot that was not filled shows up in a failed
// comparison instead of crashing the test.
std::string Join(const Ref<Texts>& texts)
{
    std::string joined;
    for (int32_t i = 0; i < texts->Length(); ++i)
        joined += (i ? " " : "") + (texts[i] ? texts[i]->ToUtf8() : std::string("null"));
    return joined;
}

std::string RecordText(const Ref<System::String>& text) { return text ? text->ToUtf8() : "null"; }

// Lists the keys in the list's current order, so one comparison checks both which records are held
// and how they are sorted. It works for any record type with a key field.
template <class R>
std::string KeysOf(const Ref<System::Collections::Generic::List<R>>& records)
{
    std::string keys;
    for (int32_t i = 0; i < records->Count(); ++i)
        keys += (i ? " " : "") + RecordText(records->get_Item(i)->key);
    return keys;
}

// The order is that of the lists: the seven, eight and ten column records, which the tables
// address as 0, 1 and 2.
Ref<Aotrun::Array<int32_t>> Capacities(int32_t a, int32_t b, int32_t c)
{
    return Aotrun::Array<int32_t>::New({a, b, c});
}

// A sorted record takes its key from column 0 and its sort value from column 7 of nine. The other
// columns stay empty because they play no part in the comparison.
Ref<SortedRecord> Sorted(const std::string& key, const std::string& sortValue)
{
    Ref<SortedRecord> record = Aotrun::New<SortedRecord>();
    record->SetValues(Row({key, "", "", "", "", "", "", sortValue, ""}));
    return record;
}
} // namespace

// Single values come first, then two groups. Seven columns split as 2 + 4 + 1, eight as 4 + 1 + 3
// and ten as 3 + 4 + 3. Numbered rows make a shifted column visible at once.
TEST(RecordTest, EachKindReadsItsColumns)
{
    Ref<SevenColumnRecord> seven = Aotrun::New<SevenColumnRecord>();
    seven->SetValues(Row({"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(RecordText(seven->key) + "/" + RecordText(seven->secondValue), "a/b");
    EXPECT_EQ(Join(seven->firstGroup), "c d e f");
    EXPECT_EQ(Join(seven->secondGroup), "g");

    Ref<EightColumnRecord> eight = Aotrun::New<EightColumnRecord>();
    eight->SetValues(NumberedRow("e", 8));
    EXPECT_EQ(RecordText(eight->key) + " " + RecordText(eight->secondValue) + " " + RecordText(eight->thirdValue) + " " +
                  RecordText(eight->fourthValue),
              "e0 e1 e2 e3");
    EXPECT_EQ(Join(eight->firstGroup), "e4");
    EXPECT_EQ(Join(eight->secondGroup), "e5 e6 e7");

    Ref<TenColumnRecord> ten = Aotrun::New<TenColumnRecord>();
    ten->SetValues(NumberedRow("t", 10));
    EXPECT_EQ(RecordText(ten->thirdValue), "t2");
    EXPECT_EQ(Join(ten->firstGroup), "t3 t4 t5 t6");
    EXPECT_EQ(Join(ten->secondGroup), "t7 t8 t9");

    Ref<SortedRecord> sorted = Aotrun::New<SortedRecord>();
    Ref<Texts> row = NumberedRow("s", 9);
    // Unlike the group records, this kind holds on to the caller's array. A later change to the
    // row is therefore a change to the record, and SetSortValue() writes through to the row as
    // well.
    sorted->SetValues(row);
    EXPECT_EQ(RecordText(sorted->key) + " " + RecordText(sorted->sortValue), "s0 s7");
    EXPECT_EQ(sorted->values.Get(), row.Get()) << "the row is kept itself";
    sorted->SetSortValue(System::String::New("later"));
    EXPECT_EQ(RecordText(row[7]), "later") << "the setter writes column 7 too";

    // The groups exist before a row is read.
    EXPECT_EQ(Aotrun::New<TenColumnRecord>()->secondGroup->Length(), 3);
    EXPECT_EQ(Aotrun::New<ShortRecord>()->columnCount, 4);
}

TEST(RecordTest, RowLengthsOtherThanTheKindsAreWarnedAndShortOnesRaise)
{
    // The debug flag is on for the length warning, and the shared log is emptied first so that
    // only this call's entries are counted. It is switched off again for the raising cases below.
    DataIOTest::SetDebugBuild(true);
    DataIOTest::LoggedLevels().clear();
    Ref<SevenColumnRecord> longer = Aotrun::New<SevenColumnRecord>();
    // Two texts too many are only warned about: columns 0 to 6 are read as usual, so the last
    // group holds "x6", and "x7" and "x8" are ignored.
    longer->SetValues(NumberedRow("x", 9));
    EXPECT_EQ(Join(longer->secondGroup), "x6");
    EXPECT_EQ(std::count(DataIOTest::LoggedLevels().begin(), DataIOTest::LoggedLevels().end(), 1), 1) << "one warning";
    DataIOTest::SetDebugBuild(false);

    // A short row raises at the first column it lacks: index 6 for a row of six, and index 7, the
    // sort value, for the sorted record's row of seven. A null row raises a different exception.
    EXPECT_EQ(DataIOTest::RaisedName([] { Aotrun::New<SevenColumnRecord>()->SetValues(NumberedRow("x", 6)); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(DataIOTest::RaisedName([] { Aotrun::New<SortedRecord>()->SetValues(NumberedRow("x", 7)); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(DataIOTest::RaisedName([] { Aotrun::New<FullRecord>()->SetValues(nullptr); }),
              "System.NullReferenceException");
}

TEST(RecordTest, SortedRecordsOrderBySortValueThenKey)
{
    // Four records fit although the capacity is 0, so 0 means no limit here. The order is read
    // after the last call, which passes true: sort value 1 gives c and d, then 2 gives a and b,
    // with the key deciding within each pair.
    Ref<SortedRecordList> list = Aotrun::New<SortedRecordList>(0);
    list->Add(Sorted("b", "2"), false);
    list->Add(Sorted("c", "1"), false);
    list->Add(Sorted("a", "2"), false);
    list->Add(Sorted("d", "1"), true);
    EXPECT_EQ(KeysOf(list->items), "c d a b");
    EXPECT_LT(Sorted("z", "1")->CompareTo(Sorted("a", "2")), 0) << "different sort values decide alone";
    // Comparing with another kind of record raises instead of giving some arbitrary order.
    EXPECT_EQ(DataIOTest::RaisedName([] { Sorted("a", "1")->CompareTo(Aotrun::New<ShortRecord>()); }),
              "System.InvalidCastException");
}

TEST(RecordTest, RecordTablesFillUpToEachCapacityAndKeepTheListSorted)
{
    Ref<RecordTables> tables = Aotrun::New<RecordTables>(Capacities(2, 2, 2));
    // With room for two, "c" and "a" are taken and "b" is refused. Load() then returns false, yet
    // the records already taken stay and are sorted, so false does not mean that nothing changed.
    Ref<RecordRows> rows = RowsOf({NumberedRow("c", 7), NumberedRow("a", 7), NumberedRow("b", 7)});
    EXPECT_FALSE(tables->Load(0, rows));
    EXPECT_EQ(KeysOf(tables->sevenColumnRecords), "a0 c0");

    // The last argument asks for sorting. The second call passes false, so "y0" stays behind "z0"
    // where it was appended.
    EXPECT_TRUE(tables->Add(2, NumberedRow("z", 10), true));
    EXPECT_TRUE(tables->Add(2, NumberedRow("y", 10), false));
    EXPECT_EQ(KeysOf(tables->tenColumnRecords), "z0 y0");
    // This row is refused because the list is full; the next calls fail because 3 and -1 name no
    // list. All three return false, so the result does not tell the causes apart.
    EXPECT_FALSE(tables->Add(2, NumberedRow("x", 10), true));
    EXPECT_FALSE(tables->Add(3, NumberedRow("x", 10), true));
    EXPECT_FALSE(tables->Load(-1, rows));

    // With two records the valid positions are 0 and 1, so 2 is refused without raising.
    EXPECT_FALSE(tables->Remove(2, 2));
    EXPECT_FALSE(tables->Remove(1, 0)) << "empty list";
    EXPECT_TRUE(tables->Remove(2, 1));
    EXPECT_EQ(KeysOf(tables->tenColumnRecords), "z0");
    EXPECT_EQ(RecordText(tables->Get(0, 1)->key), "c0");
    // Get() treats its two arguments differently: an unknown list gives null, while a bad position
    // in a known list raises. Remove() returns false for a bad position.
    EXPECT_EQ(tables->Get(5, 0).Get(), nullptr);
    EXPECT_EQ(DataIOTest::RaisedName([&] { tables->Get(1, 0); }), "System.ArgumentOutOfRangeException");

    // LoadAll stops at the first list that refuses a row.
    Ref<RecordTables> fresh = Aotrun::New<RecordTables>(Capacities(1, 1, 1));
    EXPECT_FALSE(fresh->LoadAll(RowsOf({NumberedRow("s", 7)}), RowsOf({NumberedRow("e", 8), NumberedRow("f", 8)}),
                                RowsOf({NumberedRow("t", 10)})));
    // The three counts are packed into one number: 1 * 100 + 1 * 10 + 0 = 110. The second list
    // kept "e" before refusing "f", and the third was not tried.
    EXPECT_EQ(fresh->Count(0) * 100 + fresh->Count(1) * 10 + fresh->Count(2), 110);

    // Three capacities are required; an array of two raises in the constructor.
    EXPECT_EQ(DataIOTest::RaisedName(
                  [] {
                      Aotrun::New<RecordTables>(Aotrun::Array<int32_t>::New({1, 2}));
                  }),
              "System.IndexOutOfRangeException");
}

TEST(RecordTest, CollectionsLoadListByListThroughTheirBoundedLists)
{
    // The third capacity is 0, yet both ten column rows are accepted: as in the sorted list, 0
    // sets no limit. The rows are given in reverse key order, so the result also shows the
    // sorting.
    Ref<RecordCollection> collection = Aotrun::New<RecordCollection>(Capacities(3, 1, 0));
    Ref<Aotrun::Array<RecordRows>> all = Aotrun::Array<RecordRows>::New(3);
    all[0] = RowsOf({NumberedRow("b", 7), NumberedRow("a", 7)});
    all[1] = RowsOf({NumberedRow("e", 8)});
    all[2] = RowsOf({NumberedRow("t", 10), NumberedRow("s", 10)});
    EXPECT_TRUE(collection->LoadAll(all));
    EXPECT_EQ(KeysOf(collection->sevenColumnRecords->items), "a0 b0");
    EXPECT_EQ(KeysOf(collection->tenColumnRecords->items), "s0 t0");

    // A capacity of 1 refuses the second of the two seven column rows, which ends the load before
    // the eight column list is reached.
    Ref<RecordCollection> small = Aotrun::New<RecordCollection>(Capacities(1, 1, 1));
    EXPECT_FALSE(small->LoadAll(all));
    EXPECT_EQ(small->eightColumnRecords->items->Count(), 0) << "the first list refused: the rest are not tried";
}

TEST(RecordTest, TheBundleKeepsItsFirstMainRecordAndShortensIt)
{
    // The first capacities belong to the bundle's first collection and the second to
    // secondCollection, as the check for 2 below confirms.
    Ref<RecordBundle> bundle = Aotrun::New<RecordBundle>(Capacities(1, 1, 1), Capacities(2, 2, 2));
    EXPECT_EQ(bundle->bundleKind, 2);
    EXPECT_EQ(bundle->ShortRecord().Get(), nullptr);
    EXPECT_EQ(bundle->secondCollection->sevenColumnRecords->capacity, 2);

    // An empty row raises and must not leave a half-filled main record behind: the bundle keeps
    // the first one it gets, so "r" could not be set afterwards.
    EXPECT_EQ(DataIOTest::RaisedName([&] { bundle->SetMainRecord(NumberedRow("bad", 0)); }),
              "System.IndexOutOfRangeException");
    bundle->SetMainRecord(NumberedRow("r", 9));
    // The second row is ignored without an error, so the key stays "r0".
    bundle->SetMainRecord(NumberedRow("q", 9));
    EXPECT_EQ(RecordText(bundle->mainRecord->key), "r0");

    bundle->mainRecord->texturePath = System::String::New("Pictures/r");
    // The short record takes every other column of the nine, 0, 2, 4 and 6, to fill its four
    // values. The picture path is carried over from the main record as well.
    Ref<ShortRecord> shortened = bundle->ShortRecord();
    EXPECT_EQ(RecordText(shortened->key), "r0");
    EXPECT_EQ(Join(shortened->values), "r0 r2 r4 r6");
    EXPECT_EQ(RecordText(shortened->texturePath), "Pictures/r");

    Ref<FullRecordList> full = Aotrun::New<FullRecordList>(2);
    full->AddEntry(NumberedRow("k", 9), false);
    EXPECT_EQ(full->IndexOf(System::String::New("k0")), 0);

    // The value comes back from the holder as a general object, so it has to be cast to a string
    // before it can be compared.
    bundle->SetHolderValue(System::String::New("held"));
    EXPECT_TRUE(Aotrun::Is<BundleValueHolder>(bundle->Holder()));
    EXPECT_EQ(RecordText(Aotrun::Cast<System::String>(bundle->Holder()->GetValue())), "held");
}
