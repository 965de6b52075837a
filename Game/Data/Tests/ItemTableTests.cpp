// GameData's item records and weapon statistics: shapes and column
// identifiers, the fixed cells and the texts items share, the number forms
// readers parse, and the indices that raise.
#include "Game/Data/Tests/GameDataTesting.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Single.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Aotrun;
using namespace GameDataTesting;
using Members = GameData::StaticFields;
using ItemColumn = int32_t Members::*;

namespace
{
// Indexed by category, and the one place the expected table sizes stand. The four add up to 33,
// the number of items the sharing test must cover, and the first three to 29, the number of weapon
// statistics rows. A record added to the tables needs its count raised here first.
constexpr int32_t kItemCounts[] = {20, 6, 3, 4};

// The column comes as a pointer to the static member, not as a number, so a look-up goes through
// the same identifier a reader uses. A wrong identifier value therefore shows up as a wrong cell.
// The result is a UTF-8 std::string, so callers compare content and not string object identity.
std::string ItemCell(int32_t category, int32_t item, ItemColumn column)
{
    const Members& s = GameData::Statics();
    return s.itemRecords[category][item][s.*column]->ToUtf8();
}

// Items of a category grouped by equal text: each group holds one text and
// no two groups hold the same one.
void ExpectGroups(int32_t category, ItemColumn column, const std::vector<std::vector<int32_t>>& groups, const char* what)
{
    // Names the column and category in each failure below, since the messages in the loops give
    // just the item.
    SCOPED_TRACE(testing::Message() << what << " of category " << category);
    // Together the two sets make the groups a partition: covered catches an item listed twice,
    // texts catches two groups that should have been one.
    std::set<int32_t> covered;
    std::set<std::string> texts;
    for (const std::vector<int32_t>& group : groups)
    {
        // The first item stands for its group, so a group must not be empty. The items after it
        // are compared with this text, which makes the whole group equal without comparing pairs.
        const std::string text = ItemCell(category, group.front(), column);
        for (int32_t item : group)
        {
            EXPECT_EQ(ItemCell(category, item, column), text) << "item " << item;
            EXPECT_TRUE(covered.insert(item).second) << "item " << item << " in two groups";
        }
        // Without this check a grouping split too finely would still pass. With groups {0, 1} and
        // {2} where all three items hold "5", the second insert of "5" fails here.
        EXPECT_TRUE(texts.insert(text).second) << "\"" << text << "\" of item " << group.front() << " is another group's";
    }
    // Covered holds distinct items, so a forgotten one leaves it short. For the main weapons'
    // limits the groups have 6 + 2 + 3 + 3 + 2 + 3 + 1 = 20 items, the count of category 0.
    EXPECT_EQ(int32_t(covered.size()), kItemCounts[category]);
}

// Every item its own group.
std::vector<std::vector<int32_t>> EachItem(int32_t category)
{
    // Given to ExpectGroups, single-item groups demand that no two items of the category hold the
    // same text.
    std::vector<std::vector<int32_t>> groups;
    for (int32_t item = 0; item < kItemCounts[category]; ++item)
        groups.push_back({item});
    return groups;
}

// Both ends are included, so ItemRange(0, 5) gives the six items 0 to 5. A last below first gives
// an empty list.
std::vector<int32_t> ItemRange(int32_t first, int32_t last)
{
    std::vector<int32_t> items;
    for (int32_t item = first; item <= last; ++item)
        items.push_back(item);
    return items;
}

// These columns must hold canonical, non-negative integers. colAbsorbPercent is not listed because
// it has the same index as colRating3, which is. A column moved between this list and the next
// changes the form its cells are held to.
const ItemColumn kIntegerColumns[] = {&Members::colPrice,       &Members::colRating1,      &Members::colRating2,
                                  &Members::colRating3,     &Members::colMaxAmount,    &Members::colPackPrice,
                                  &Members::colStartAmount, &Members::colPackAmount,   &Members::colPickupAmount,
                                  &Members::colSpare,       &Members::colExtraValue,   &Members::colOfferTier};
const ItemColumn kFloatColumns[] = {&Members::colEffect1OffsetX, &Members::colEffect1OffsetY, &Members::colEffect1OffsetZ,
                                &Members::colEffect2OffsetX, &Members::colEffect2OffsetY, &Members::colEffect2OffsetZ};

// Goes back through a managed string so that the runtime's own parser decides what counts as a
// number. Malformed text raises instead of giving a default. The temporary string lives until the
// end of the full expression, so the raw pointer stays valid during the call.
int32_t ParseItemInt(const std::string& text) { return System::Int32::Parse(System::String::New(text.c_str()).Get()); }
} // namespace

// Sizes are checked with ASSERT from the outside in, because a wrong length would make the loops
// below it index out of range. Column identifiers are then compared with their place in a list
// written in record order.
TEST(ItemRecordTest, ShapesColumnIdentifiersAndConstants)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.itemRecords->Length(), 4);
    for (int32_t category = 0; category < 4; ++category)
    {
        ASSERT_EQ(s.itemRecords[category]->Length(), kItemCounts[category]);
        for (Ref<Array<System::String>> record : *s.itemRecords[category])
        {
            ASSERT_EQ(record->Length(), 31);
            for (Ref<System::String> text : *record)
                EXPECT_TRUE(text);
        }
    }
    // The order is the expectation: an entry's position here must be the value of the identifier.
    // colPrice is the seventh entry, so it must be 6. A new column has to be inserted at its own
    // index, with the length 31 and the loop bound changed along with it.
    const ItemColumn columns[] = {
        &Members::colDetailImage,    &Members::colListImage,      &Members::colRowImage,       &Members::colHudImage,
        &Members::colHudImageAlt,    &Members::colName,           &Members::colPrice,          &Members::colRating1,
        &Members::colRating2,        &Members::colRating3,        &Members::colSupplyImage,    &Members::colMaxAmount,
        &Members::colPackPrice,      &Members::colStartAmount,    &Members::colPackAmount,     &Members::colSupplyCaption1,
        &Members::colSupplyCaption2, &Members::colPickupAmount,   &Members::colSpare,          &Members::colEffect1Prefab,
        &Members::colEffect1OffsetX, &Members::colEffect1OffsetY, &Members::colEffect1OffsetZ, &Members::colSound1,
        &Members::colSound2,         &Members::colEffect2Prefab,  &Members::colEffect2OffsetX, &Members::colEffect2OffsetY,
        &Members::colEffect2OffsetZ, &Members::colExtraValue,     &Members::colOfferTier};
    for (int32_t position = 0; position < 31; ++position)
        EXPECT_EQ(s.*columns[position], position);
    // Two separate members share this value, so both the number and the equality are checked. If
    // the rating columns move, the second check fails even though the constant still is 8.
    // colAbsorbPercent is tied to colRating3 in the same way.
    EXPECT_EQ(s.itemConstantEight, 8);
    EXPECT_EQ(s.itemConstantEight, s.colRating2);
    EXPECT_EQ(s.colAbsorbPercent, 9);
    EXPECT_EQ(s.colAbsorbPercent, s.colRating3);
    EXPECT_EQ(s.damageCodeLimit, 9);

    // The members follow the stage lists in declaration order.
    ExpectDeclaredInOrder({"stageLists", "itemRecords", "colDetailImage", "colName", "colOfferTier",
                           "itemConstantEight", "colAbsorbPercent", "damageCodeLimit", "weaponStats",
                           "stageRatingThresholds", "firstCoinDropKind", "dropPrefabNames", "dropWeights",
                           "waveEffectDuration", "slowMotionDuration", "slowMotionTimeScale", "invincibilityDuration",
                           "supportPrefabPath"});
}

TEST(ItemRecordTest, IndicesOutsideTheTablesRaise)
{
    const Members& s = GameData::Statics();
    // Each case has one bad index, either -1 or exactly the length of that level, so an off-by-one
    // bound is caught. Category 0 has items 0 to 19 and is asked for 20; a record has columns 0 to
    // 30 and is asked for 31. weaponStats ends at category 2, so 3 raises there though itemRecords
    // has it.
    const std::function<void()> outside[] = {
        [&] { s.itemRecords[0][0][31]; },  [&] { s.itemRecords[3][3][-1]; }, [&] { s.itemRecords[0][20]; },
        [&] { s.itemRecords[1][6]; },      [&] { s.itemRecords[2][3]; },     [&] { s.itemRecords[3][4]; },
        [&] { s.itemRecords[4]; },         [&] { s.itemRecords[-1]; },       [&] { s.weaponStats[3]; },
        [&] { s.weaponStats[0][20]; },     [&] { s.weaponStats[1][6]; },     [&] { s.weaponStats[2][3]; },
        [&] { s.weaponStats[0][0][11]; },  [&] { s.weaponStats[2][2][11]; }, [&] { s.weaponStats[0][-1]; },
    };
    // RaisedName gives an empty name when nothing is raised, so a look-up that succeeds fails this
    // comparison, with its case number to find it by.
    for (size_t i = 0; i < std::size(outside); ++i)
        EXPECT_EQ(RaisedName(outside[i]), "System.IndexOutOfRangeException") << "case " << i;
    // The last cell of each level is inside.
    EXPECT_EQ(RaisedName([&] { s.itemRecords[3][3][30]; }), "");
    EXPECT_EQ(RaisedName([&] { s.weaponStats[2][2][10]; }), "");
}

// The fixed cells as the design gives them: a number is that text, R one
// text shared by every R cell, · the item's own choice.
TEST(ItemRecordTest, FixedCellsAreAsGiven)
{
    // A row is one item's marks separated by spaces, in the order of the table's columns. Item 5
    // of category 0, "· 6 1 8 4 ·", fixes ratings 6, 1 and 8 and offer tier 4, and leaves price
    // and extra value open. Rows are matched to items by position, so their order matters.
    struct Table
    {
        int32_t category;
        std::vector<ItemColumn> columns;
        std::vector<const char*> rows;
    };
    const Table tables[] = {
        {0,
         {&Members::colPrice, &Members::colRating1, &Members::colRating2, &Members::colRating3, &Members::colOfferTier,
          &Members::colExtraValue},
         {"0 1 7 6 0 0", "· 2 8 6 2 0", "· 3 6 6 3 0", "· 4 6 7 3 ·", "· 5 3 1 4 ·", "· 6 1 8 4 ·", "· 6 7 9 5 ·",
          "· 7 6 8 5 ·", "· 7 6 6 5 ·", "· 8 4 8 6 ·", "· 9 2 R 6 ·", "· 8 6 8 7 ·", "· 6 3 R 7 ·", "· 6 4 2 7 ·",
          "· 8 6 9 7 ·", "· 9 6 9 7 ·", "· R 2 9 7 ·", "· 8 6 7 8 ·", "· R 3 R 8 ·", "· 9 R 8 8 ·"}},
        {1,
         {&Members::colPrice, &Members::colRating1, &Members::colRating2, &Members::colRating3, &Members::colOfferTier,
          &Members::colExtraValue, &Members::colPickupAmount},
         {"0 1 3 6 0 0 ·", "· 2 3 6 2 0 ·", "· 4 3 7 3 0 ·", "· 3 4 8 4 · 7", "· 4 5 6 5 · 7", "· 9 3 R 6 · 6"}},
        {2,
         {&Members::colPrice, &Members::colRating1, &Members::colRating2, &Members::colRating3, &Members::colMaxAmount,
          &Members::colStartAmount, &Members::colPackAmount, &Members::colPickupAmount},
         {"· 8 6 5 R 1 1 3", "· 0 6 R R 1 1 3", "· R 1 R 5 1 1 1"}},
        {3,
         {&Members::colPrice, &Members::colRating1, &Members::colRating2, &Members::colRating3,
          &Members::colPickupAmount},
         {"· 0 4 · 0", "· 0 6 · 0", "· 0 8 · 0", "· 0 R · 0"}},
    };
    // Declared outside the loops because the R cells of all four tables must agree with one
    // another, not just those within a category.
    std::set<std::string> rTexts;
    for (const Table& table : tables)
        for (int32_t item = 0; item < int32_t(table.rows.size()); ++item)
        {
            // The loop runs over the rows given, so an item without a row would go unchecked. A
            // new item needs its row here as well as its count in kItemCounts.
            std::istringstream marks(table.rows[item]);
            for (ItemColumn column : table.columns)
            {
                // A fresh string for each column: if a row has fewer marks than columns, the
                // extraction leaves it empty, and the cell is then compared with an empty text
                // instead of with the previous column's mark.
                std::string mark;
                marks >> mark;
                const std::string text = ItemCell(table.category, item, column);
                SCOPED_TRACE(testing::Message() << "category " << table.category << " item " << item << " column "
                                                << GameData::Statics().*column);
                if (mark == "R")
                {
                    rTexts.insert(text);
                }
                else if (mark != "·")
                {
                    EXPECT_EQ(text, mark);
                }
                // Applies to all three kinds of mark, so an open cell and an R cell must still
                // parse as integers even though their text is not fixed here.
                EXPECT_EQ(RaisedName([&] { ParseItemInt(text); }), "");
            }
        }
    EXPECT_EQ(rTexts.size(), 1u) << "every R cell holds one text";
}

// Relations are checked item by item first, then as groups of equal text. No amounts are written
// out, so values may be changed together as long as the relations and the grouping hold.
TEST(ItemRecordTest, NumbersKeepTheirRelations)
{
    for (int32_t category = 0; category < 4; ++category)
    {
        // Started anew for each category, so a price may recur in another category but not within
        // one.
        std::set<std::string> prices;
        for (int32_t item = 0; item < kItemCounts[category]; ++item)
        {
            SCOPED_TRACE(testing::Message() << "category " << category << " item " << item);
            const auto number = [&](ItemColumn column) { return ParseItemInt(ItemCell(category, item, column)); };
            EXPECT_TRUE(prices.insert(ItemCell(category, item, &Members::colPrice)).second) << "price of another item";
            // This has its real effect in category 2, where the start amount is below the limit.
            // In the other categories the two texts must be equal, as checked below.
            EXPECT_LE(number(&Members::colStartAmount), number(&Members::colMaxAmount));
            EXPECT_GE(number(&Members::colMaxAmount), 1);
            EXPECT_GE(number(&Members::colPackAmount), 1);
            EXPECT_EQ(ItemCell(category, item, &Members::colSpare), "0");
            if (category != 2)
            {
                EXPECT_EQ(ItemCell(category, item, &Members::colStartAmount), ItemCell(category, item, &Members::colMaxAmount));
            }
            if (category >= 2)
            {
                EXPECT_EQ(ItemCell(category, item, &Members::colPackPrice), ItemCell(category, item, &Members::colPrice));
                EXPECT_EQ(ItemCell(category, item, &Members::colOfferTier), "0");
                EXPECT_EQ(ItemCell(category, item, &Members::colExtraValue), "0");
            }
            if (category == 3)
            {
                EXPECT_EQ(ItemCell(category, item, &Members::colPackAmount), ItemCell(category, item, &Members::colMaxAmount));
                // The armour bar draws the absorption in tens of percent.
                EXPECT_TRUE(number(&Members::colAbsorbPercent) > 0 && number(&Members::colAbsorbPercent) < 100);
            }
        }
    }
    // Equal texts by group.
    const std::vector<std::vector<int32_t>> mainLimits = {{0, 2, 3, 6, 7, 11}, {4, 9}, {5, 10, 16}, {8, 17, 19},
                                                          {12, 18},           {13, 14, 15}, {1}};
    // The same grouping serves limit and start, since the start text equals the limit text for
    // each item of this category. The pack grouping differs: items 13 to 15 join item 0's group,
    // and item 1 joins items 8, 17 and 19.
    ExpectGroups(0, &Members::colMaxAmount, mainLimits, "limit");
    ExpectGroups(0, &Members::colStartAmount, mainLimits, "start");
    ExpectGroups(0, &Members::colPackAmount,
                 {{0, 2, 3, 6, 7, 11, 13, 14, 15}, {1, 8, 17, 19}, {4, 9}, {5, 10, 16}, {12, 18}}, "pack");
    ExpectGroups(0, &Members::colPickupAmount,
                 {{0, 2, 3, 6, 7, 11, 13, 14, 15}, {4, 9}, {8, 17, 19}, {12, 18}, {1}, {5}, {10}, {16}}, "pickup");
    ExpectGroups(0, &Members::colPackPrice,
                 {{1, 2, 3}, {6, 7}, {8, 12, 13, 14, 15, 18}, {11, 16}, {0}, {4}, {5}, {9}, {10}, {17}, {19}},
                 "pack price");
    // A single group with all six items means one text for the whole category, the opposite of
    // EachItem.
    ExpectGroups(1, &Members::colMaxAmount, {ItemRange(0, 5)}, "limit");
    ExpectGroups(1, &Members::colStartAmount, {ItemRange(0, 5)}, "start");
    ExpectGroups(1, &Members::colPackPrice, {ItemRange(0, 5)}, "pack price");
    ExpectGroups(1, &Members::colPackAmount, {{0, 1}, {3, 4, 5}, {2}}, "pack");
    // Agrees with the fixed cells, where items 3 and 4 have pickup amount 7 and item 5 has 6. A
    // change to one of these must be made in both tests.
    ExpectGroups(1, &Members::colPickupAmount, {{0, 1, 2}, {3, 4}, {5}}, "pickup");
    // Items 0 and 1 are the R cells of this column and item 2 is 5, so the separate groups also
    // require that the R text is not "5".
    ExpectGroups(2, &Members::colMaxAmount, {{0, 1}, {2}}, "limit");
    ExpectGroups(2, &Members::colPackPrice, EachItem(2), "pack price");
    ExpectGroups(2, &Members::colRating1, EachItem(2), "rating 1");
    ExpectGroups(3, &Members::colAbsorbPercent, EachItem(3), "absorption");
    ExpectGroups(3, &Members::colMaxAmount, EachItem(3), "limit");
}

TEST(ItemRecordTest, ItemsShareTheirTextsAsGiven)
{
    // Pictures and names of their own in every record.
    for (ItemColumn column : {&Members::colDetailImage, &Members::colListImage, &Members::colRowImage, &Members::colName})
    {
        // One set per column across all four categories: a weapon and an armour may not share a
        // name, while the same text in two different columns is not compared.
        std::set<std::string> texts;
        for (int32_t category = 0; category < 4; ++category)
            for (int32_t item = 0; item < kItemCounts[category]; ++item)
                EXPECT_TRUE(texts.insert(ItemCell(category, item, column)).second)
                    << ItemCell(category, item, column) << " twice in column " << GameData::Statics().*column;
    }
    // HUD pictures: alike within a record, the explosives show main weapon
    // 2's, armour none.
    for (int32_t category = 0; category < 4; ++category)
        for (int32_t item = 0; item < kItemCounts[category]; ++item)
            EXPECT_EQ(ItemCell(category, item, &Members::colHudImage), ItemCell(category, item, &Members::colHudImageAlt));
    ExpectGroups(0, &Members::colHudImage, EachItem(0), "HUD picture");
    ExpectGroups(1, &Members::colHudImage, EachItem(1), "HUD picture");
    for (int32_t item = 0; item < 3; ++item)
        EXPECT_EQ(ItemCell(2, item, &Members::colHudImage), ItemCell(0, 2, &Members::colHudImage));
    for (int32_t item = 0; item < 4; ++item)
        for (ItemColumn column : {&Members::colHudImage, &Members::colHudImageAlt})
            EXPECT_EQ(ItemCell(3, item, column), "");

    // Texts shared across categories: each entry names the items (category,
    // item) of one text, and the entries of a column differ.
    using Items = std::vector<std::pair<int32_t, int32_t>>;
    // Makes one group from items of a category. An empty list stands for the whole category, so
    // all(1) is items 0 to 5 of category 1, and an empty group cannot be written this way.
    const auto all = [](int32_t category, std::vector<int32_t> items = {}) {
        if (items.empty())
            items = ItemRange(0, kItemCounts[category] - 1);
        Items pairs;
        for (int32_t item : items)
            pairs.push_back({category, item});
        return pairs;
    };
    // Merges its parts into one group, so items from different categories are expected to hold the
    // same text. Compare groups below, which keeps its parts apart.
    const auto join = [](std::initializer_list<Items> parts) {
        Items joined;
        for (const Items& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    };
    // One group per item, so the listed items must differ from one another and from the other
    // groups of the column.
    const auto each = [&](int32_t category, std::vector<int32_t> items) {
        std::vector<Items> groups;
        for (int32_t item : items)
            groups.push_back(all(category, {item}));
        return groups;
    };
    // Puts lists of groups one after another without merging them. The supply picture gets three
    // whole-category groups and three single explosives, so six different texts are expected.
    const auto groups = [&](std::initializer_list<std::vector<Items>> parts) {
        std::vector<Items> joined;
        for (const std::vector<Items>& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        return joined;
    };
    struct Sharing
    {
        const char* what;
        ItemColumn column;
        std::vector<Items> groups;
    };
    // The groups of an entry must cover all 33 items exactly once. For effect 1 they hold 13 + 11
    // + 3 + 2 + 2 + 1 + 1 = 33. Moving an item means taking it out of its old group as well.
    const Sharing sharings[] = {
        {"supply picture", &Members::colSupplyImage, groups({{all(0), all(1), all(3)}, each(2, {0, 1, 2})})},
        {"caption 1", &Members::colSupplyCaption1, {join({all(0), all(1)}), all(2), all(3)}},
        {"caption 2", &Members::colSupplyCaption2, {join({all(0), all(1)}), all(2), all(3)}},
        {"effect 1", &Members::colEffect1Prefab,
         {join({all(0, {0}), all(1, {0, 1, 2, 3, 4}), all(2), all(3)}), all(0, {2, 3, 5, 6, 7, 9, 10, 11, 14, 15, 16}),
          join({all(0, {12, 18}), all(1, {5})}), all(0, {4, 13}), all(0, {8, 17}), all(0, {1}), all(0, {19})}},
        {"effect 2", &Members::colEffect2Prefab, {join({all(0), all(1)}), join({all(2), all(3)})}},
        {"sound 1", &Members::colSound1,
         groups({{join({all(2), all(3)}), all(0, {3, 6, 15}), all(0, {8, 17}), all(0, {11, 14}), all(0, {12, 18})},
                 each(0, {0, 1, 2, 4, 5, 7, 9, 10, 13, 16, 19}), each(1, {0, 1, 2, 3, 4, 5})})},
        {"sound 2", &Members::colSound2,
         groups({{join({all(2), all(3)}), all(0, {3, 6, 13, 15}), all(0, {8, 17}), all(0, {11, 14}), all(0, {12, 18}),
                  all(1, {0, 1})},
                 each(0, {0, 1, 2, 4, 5, 7, 9, 10, 16, 19}), each(1, {2, 3, 4, 5})})},
        {"effect 1 x", &Members::colEffect1OffsetX,
         groups({{join({all(0, {0, 2, 4, 10}), all(1)}), all(0, {1, 19}), all(0, {3, 11, 14, 15, 16}),
                  all(0, {7, 8, 12, 13, 17, 18}), join({all(2), all(3)})},
                 each(0, {5, 6, 9})})},
        {"effect 1 y", &Members::colEffect1OffsetY,
         groups({{all(0, {1, 19}), all(0, {5, 7}), all(0, {8, 12, 17, 18}), all(0, {9, 16}), all(0, {11, 14, 15}),
                  all(1, {0, 1, 2, 3}), all(1, {4, 5}), join({all(0, {6}), all(2), all(3)})},
                 each(0, {0, 2, 3, 4, 10, 13})})},
    };
    // The same partition check as ExpectGroups, but keyed by category and item, because item 0
    // exists in all four categories.
    for (const Sharing& sharing : sharings)
    {
        SCOPED_TRACE(sharing.what);
        std::set<std::pair<int32_t, int32_t>> covered;
        std::set<std::string> texts;
        for (const Items& group : sharing.groups)
        {
            const std::string text = ItemCell(group.front().first, group.front().second, sharing.column);
            for (auto [category, item] : group)
            {
                EXPECT_EQ(ItemCell(category, item, sharing.column), text) << category << "/" << item;
                EXPECT_TRUE(covered.insert({category, item}).second) << category << "/" << item << " twice";
            }
            EXPECT_TRUE(texts.insert(text).second) << "\"" << text << "\" of another group";
        }
        EXPECT_EQ(covered.size(), 33u);
    }
    // The unshared offsets: one text in every record, the one of the
    // explosives' first offsets.
    for (ItemColumn column : {&Members::colEffect1OffsetZ, &Members::colEffect2OffsetX, &Members::colEffect2OffsetY,
                          &Members::colEffect2OffsetZ})
        for (int32_t category = 0; category < 4; ++category)
            for (int32_t item = 0; item < kItemCounts[category]; ++item)
                EXPECT_EQ(ItemCell(category, item, column), ItemCell(2, 0, &Members::colEffect1OffsetX));
}

// Readers parse at every read: integers in the canonical form the runtime
// writes (so a held amount compares with the limit as text), floats in the
// invariant form.
TEST(ItemRecordTest, EveryNumberCellParses)
{
    for (int32_t category = 0; category < 4; ++category)
        for (int32_t item = 0; item < kItemCounts[category]; ++item)
        {
            const Ref<Array<System::String>>& record = GameData::Statics().itemRecords[category][item];
            for (ItemColumn column : kIntegerColumns)
            {
                Ref<System::String> text = record[GameData::Statics().*column];
                // Starts negative so that the check for a value of at least 0 also needs the
                // parser to have written a result.
                int32_t value = -1;
                ASSERT_TRUE(System::Int32::TryParse(text.Get(), value)) << text->ToUtf8();
                // The round trip is what enforces the canonical form: a text such as "007" parses
                // as 7 but is written back as "7", so it fails here though it is a valid number.
                EXPECT_EQ(System::Int32::ToString(value)->ToUtf8(), text->ToUtf8());
                EXPECT_GE(value, 0);
            }
            for (ItemColumn column : kFloatColumns)
            {
                // Floats need only parse. There is no round trip, so different spellings of one
                // value are accepted.
                float value = 0;
                EXPECT_TRUE(System::Single::TryParse(record[GameData::Statics().*column].Get(), value))
                    << record[GameData::Statics().*column]->ToUtf8();
            }
        }
}

// Weapon statistics cover categories 0 to 2 with the same item numbers as itemRecords, so the row
// counts are taken from kItemCounts. Ranges are checked over all rows, then single cells pin the
// ends of those ranges.
TEST(WeaponStatsTest, ShapeAndTheReadColumns)
{
    const Members& s = GameData::Statics();
    ASSERT_EQ(s.weaponStats->Length(), 3);
    int32_t rows = 0, zeroTens = 0;
    for (int32_t category = 0; category < 3; ++category)
    {
        ASSERT_EQ(s.weaponStats[category]->Length(), kItemCounts[category]);
        for (int32_t item = 0; item < kItemCounts[category]; ++item)
        {
            const Ref<Array<float>>& row = s.weaponStats[category][item];
            ASSERT_EQ(row->Length(), 11);
            ++rows;
            // The comparison counts as 1 or 0. In the end 22 of the 29 rows must have zero in
            // column 10, which leaves seven with a value, among them main weapon 16 with 400.
            zeroTens += row[10] == 0.0f;
            // Capacities are whole and convert exactly.
            EXPECT_EQ(float(int32_t(row[0])), row[0]) << category << "/" << item;
            EXPECT_TRUE(row[0] >= 5 && row[0] <= 999) << category << "/" << item;
            EXPECT_TRUE(row[5] >= 6 && row[5] <= 15000) << category << "/" << item;
        }
    }
    EXPECT_EQ(rows, 29);
    EXPECT_EQ(zeroTens, 22);
    // Main weapon 19 reaches the upper bound 999 of the range above, and explosive 2 the lower
    // bound 5, so both limits are tight. Column 5 has its ends pinned the same way by explosives 1
    // and 0.
    EXPECT_EQ(int32_t(s.weaponStats[0][19][0]), 999);
    EXPECT_EQ(s.weaponStats[2][2][0], 5.0f);
    EXPECT_EQ(s.weaponStats[2][1][5], 6.0f);
    EXPECT_EQ(s.weaponStats[2][0][5], 15000.0f);
    EXPECT_EQ(s.weaponStats[2][2][5], 10000.0f);
    // Items 0 to 3 must be zero in column 1 and item 4 must not be. Item 5 is left open.
    for (int32_t item = 0; item < 4; ++item)
        EXPECT_EQ(s.weaponStats[1][item][1], 0.0f) << item;
    EXPECT_EQ(s.weaponStats[2][0][1], 0.0f);
    EXPECT_NE(s.weaponStats[1][4][1], 0.0f);
    // Fractions are the floats nearest the decimals.
    EXPECT_EQ(s.weaponStats[0][0][2], 0.11f);
    // Exact equality is meant, with no tolerance: 3.2 has no exact float, but the cell and the
    // literal 3.2f round to the same nearest one. A cell produced by arithmetic could differ in
    // its last bit and fail.
    EXPECT_EQ(s.weaponStats[0][5][6], 3.2f);
    EXPECT_EQ(s.weaponStats[0][16][10], 400.0f);
}
