// The slot table: its default slots, sources with gaps or values of the
// wrong type, and the default answer of SlotValue.
#include "Game/DataIO/SlotTable.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

#include <gtest/gtest.h>

#include <string>

using Game::SlotKind;
using Game::SlotTable;
using System::Collections::Hashtable;

namespace
{
using Aotrun::Ref;

Ref<System::String> S(const char* text) { return System::String::New(text); }

// "flag/column/kind/first/second" of slot.
std::string Describe(const Ref<SlotTable>& table, uint16_t slot)
{
    auto value = [&](const char* key) { return table->SlotValue(slot, S(key)); };
    return std::to_string(Aotrun::Unbox<uint8_t>(value(SlotTable::kFlagKey).Get())) + "/" +
           std::to_string(Aotrun::Unbox<int32_t>(value(SlotTable::kColumnKey).Get())) + "/" +
           std::to_string(static_cast<int32_t>(Aotrun::Unbox<SlotKind>(value(SlotTable::kKindKey).Get()))) + "/" +
           Aotrun::Cast<System::String>(value(SlotTable::kFirstNameKey))->ToUtf8() + "/" +
           Aotrun::Cast<System::String>(value(SlotTable::kSecondNameKey))->ToUtf8();
}

// A complete source of count slots on columns 9, 8, 7...
Ref<Hashtable> Source(uint16_t count)
{
    Ref<Hashtable> source = Aotrun::New<Hashtable>();
    // Boxed as uint16_t, the type of count; the flag, column and kind below are boxed in their own
    // exact types too.
    source->Add(S(SlotTable::kCountKey).Get(), Aotrun::BoxValue(count).Get());
    for (int32_t slot = 0; slot < count; ++slot)
    {
        source->Add(SlotTable::FlagKey(slot).Get(), Aotrun::BoxValue(uint8_t(slot % 2)).Get());
        source->Add(SlotTable::ColumnKey(slot).Get(), Aotrun::BoxValue(int32_t(9 - slot)).Get());
        source->Add(SlotTable::KindKey(slot).Get(), Aotrun::BoxValue(SlotKind::Featured).Get());
    }
    return source;
}
} // namespace

TEST(SlotTableTest, NewTablesHoldFourOrSevenDefaultSlots)
{
    // The constructor argument picks the default set: 1 gives four slots, 0 gives seven. In the
    // slots checked here the column equals the slot number.
    Ref<SlotTable> four = Aotrun::New<SlotTable>(1);
    EXPECT_EQ(four->SlotCount(), 4);
    ASSERT_EQ(four->slots->Count(), 4);
    EXPECT_EQ(Describe(four, 0), "0/0/0/Main/Weapon");
    EXPECT_EQ(Describe(four, 1), "1/1/1/Side/Weapon");
    EXPECT_EQ(Describe(four, 3), "0/3/0/Body/Armour");
    EXPECT_EQ(Aotrun::Cast<System::String>(four->SlotValue(2, S(SlotTable::kTextKey)))->ToUtf8(), "What is thrown");

    Ref<SlotTable> seven = Aotrun::New<SlotTable>(0);
    EXPECT_EQ(seven->SlotCount(), 7);
    ASSERT_EQ(seven->slots->Count(), 7);
    EXPECT_EQ(Describe(seven, 6), "0/6/0/Bonus/Item");
}

TEST(SlotTableTest, SlotValueOutsideTheSlotsGivesTheDefaultText)
{
    Ref<SlotTable> table = Aotrun::New<SlotTable>(1);
    // Slot 7 lies past the four slots, so even the flag key, which otherwise gives a boxed byte,
    // answers with a string.
    EXPECT_EQ(Aotrun::Cast<System::String>(table->SlotValue(7, S(SlotTable::kFlagKey)))->ToUtf8(), SlotTable::kNoValue);
    EXPECT_EQ(Aotrun::Cast<System::String>(table->SlotValue(0, S("missing")))->ToUtf8(), SlotTable::kNoValue);
}

TEST(SlotTableTest, ApplyReplacesTheSlotsOrEmptiesThemAtAGap)
{
    Ref<SlotTable> table = Aotrun::New<SlotTable>(0);
    table->Apply(Source(3));
    ASSERT_EQ(table->slots->Count(), 3);
    // Slot 2 of Source(3) has flag 2 % 2 = 0, column 9 - 2 = 7 and kind Featured, printed as 1.
    // The source holds no names: "Key/Item" follows from column 7.
    EXPECT_EQ(Describe(table, 2), "0/7/1/Key/Item");

    // A missing kind, a missing column or a column outside the names.
    const struct
    {
        const char* what;
        void (*spoil)(Hashtable&);
    } gaps[] = {
        {"no kind of slot 2", [](Hashtable& s) { s.Remove(SlotTable::KindKey(2).Get()); }},
        {"no column of slot 0", [](Hashtable& s) { s.Remove(SlotTable::ColumnKey(0).Get()); }},
        {"column 10",
         [](Hashtable& s) { s.set_Item(SlotTable::ColumnKey(1).Get(), Aotrun::BoxValue(int32_t(10)).Get()); }},
        {"column -1",
         [](Hashtable& s) { s.set_Item(SlotTable::ColumnKey(1).Get(), Aotrun::BoxValue(int32_t(-1)).Get()); }},
    };
    for (const auto& gap : gaps)
    {
        // Each case gets a new table and source, so no gap carries over. The table starts with
        // four default slots, which makes the zeros below proof that Apply emptied it.
        Ref<SlotTable> spoilt = Aotrun::New<SlotTable>(1);
        Ref<Hashtable> source = Source(3);
        gap.spoil(*source);
        spoilt->Apply(source);
        // One gap discards the whole source: with only the kind of slot 2 missing, the complete
        // slots 0 and 1 are dropped as well.
        EXPECT_EQ(spoilt->SlotCount(), 0) << gap.what;
        EXPECT_EQ(spoilt->slots->Count(), 0) << gap.what;
    }

    // Without the count key only the count changes.
    table->Apply(Aotrun::New<Hashtable>());
    EXPECT_EQ(table->SlotCount(), 0);
    EXPECT_EQ(table->slots->Count(), 3);
}

TEST(SlotTableTest, AValueOfTheWrongTypeRaisesTheCastError)
{
    // The keys are spelled out here rather than built with FlagKey and its siblings, which also
    // pins their "name[slot]" form: under another form the entry would go unread and nothing would
    // be raised.
    const char* keys[] = {SlotTable::kCountKey, "flag[1]", "column[0]", "kind[2]"};
    for (const char* key : keys)
    {
        Ref<Hashtable> source = Source(3);
        // set_Item replaces the value already stored; Add would raise on the existing key. The
        // string "3" reads as a number but is not converted.
        source->set_Item(S(key).Get(), S("3").Get());
        Ref<SlotTable> table = Aotrun::New<SlotTable>(1);
        EXPECT_EQ(DataIOTest::RaisedName([&] { table->Apply(source); }), "System.InvalidCastException") << key;
    }
}
