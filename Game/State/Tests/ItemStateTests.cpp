// GameState over the player's items: currency and loadout changes saved at
// once, the effect prefabs and offsets of the equipped items, and the item
// notices of the shop with the refill offer, over item tables of the tests'
// own.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/PlayerProfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using DataIOTest::Text;
using Game::GameData;
using Game::GameState;
using Game::SaveStore;
using StateTest::Values;

namespace
{
using IntArray = Array<int32_t>;
using Cells = Array<System::String>;

// The four item counts size the tables below and give the last valid index of each slot: 19, 5, 2
// and 3. Tests count on them, as when item 6 of slot 1 is taken as the first one out of range.
constexpr int32_t kItems[4] = {20, 6, 3, 4};
// Still fits an int32 and lies above every balance the notice tests set, so an item shows no
// notice until a test lowers its price.
constexpr int32_t kOutOfReach = 2000000000;

Ref<System::String> Number(int32_t value) { return System::String::New(std::to_string(value)); }

// Copies the flags out so that EXPECT_EQ compares their values and not two array handles.
std::vector<bool> Bools(const Ref<Array<bool>>& values) { return std::vector<bool>(values->begin(), values->end()); }
} // namespace

// Each test starts from a complete, predictable item table. Tests then change single cells,
// equipment, item states or the balance in place and ask GameState about them.
class ItemStateTest : public StateTest::StateStoreTest
{
protected:
    // Items of the game's counts whose every cell names the item
    // ("<slot>.<item>.<column>"), except the numbers: price and refill
    // price out of reach, a limit of 10, armour low below 13, offsets 0.
    void SetUp() override
    {
        StateStoreTest::SetUp();
        const GameData::StaticFields& d = GameData::Statics();
        auto records = Array<Array<Cells>>::New(4);
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            records[slot] = Array<Cells>::New(kItems[slot]);
            for (int32_t item = 0; item < kItems[slot]; ++item)
            {
                // Every cell gets a text of its own, such as "0.7.3" for slot 0, item 7, column 3,
                // so a requested resource path tells exactly which cell was read.
                Ref<Cells> cells = Cells::New(31);
                for (int32_t column = 0; column < 31; ++column)
                    cells[column] = System::String::New(std::to_string(slot) + "." + std::to_string(item) + "." +
                                                        std::to_string(column));
                // The naming texts are no numbers and would fail to parse, so the columns read as
                // numbers are overwritten after the naming loop, not before it.
                for (int32_t column : {d.colPrice, d.colPackPrice})
                    cells[column] = Number(kOutOfReach);
                for (int32_t column : {d.colMaxAmount, d.colPackAmount, d.colPickupAmount})
                    cells[column] = Number(10);
                // For armour this column is the low level: StoreLoadout answers true at 12 points
                // and false at 13.
                cells[d.colStartAmount] = Number(13);
                for (int32_t column : {d.colEffect1OffsetX, d.colEffect1OffsetY, d.colEffect1OffsetZ,
                                       d.colEffect2OffsetX, d.colEffect2OffsetY, d.colEffect2OffsetZ})
                    cells[column] = Number(0);
                records[slot][item] = cells;
            }
        }
        Replace(GameData::Statics().itemRecords, records);
    }
    // Hands out the live row, not a copy, so a cell written through it is what GameState reads
    // next.
    static Ref<Cells> Record(int32_t slot, int32_t item) { return GameData::Statics().itemRecords[slot][item]; }
    static void SetCell(int32_t slot, int32_t item, int32_t column, const char* text)
    {
        Record(slot, item)[column] = System::String::New(text);
    }
    // The position in the list is the slot and the value is the item, with -1 for an empty slot.
    // Slots 0 to 2 hold weapons and slot 3 the armour.
    static void Equip(std::initializer_list<int32_t> items) { S().profile->equippedItems = IntArray::New(items); }
    // A vector of floats compares exactly and prints its values on failure. The offsets used here,
    // such as -1.25 and 0.125, have exact binary forms, so no tolerance is needed.
    static std::vector<float> Components(KeltoEngine::Vector3 v) { return {v.x, v.y, v.z}; }
};

TEST_F(ItemStateTest, AnEmptySlotHasNoSoundsOrEffectsWhateverTheTableHolds)
{
    const GameData::StaticFields& d = GameData::Statics();
    for (int32_t slot = 0; slot < 4; ++slot)
        SetCell(slot, 0, d.colEffect1OffsetX, "5");
    Equip({-1, -1, -1, -1});
    // Not even the table is read.
    Replace(GameData::Statics().itemRecords, nullptr);
    // Slot 3 is asked as well, so the armour slot has to answer in the same way as the weapon
    // slots.
    for (int32_t slot = 0; slot < 4; ++slot)
    {
        EXPECT_EQ(GameState::LoadEquippedSound(slot, false).Get(), nullptr);
        EXPECT_EQ(GameState::LoadEquippedSound(slot, true).Get(), nullptr);
        EXPECT_EQ(GameState::LoadEquippedEffectA(slot).Get(), nullptr);
        EXPECT_EQ(GameState::LoadEquippedEffectB(slot).Get(), nullptr);
        EXPECT_EQ(Components(GameState::GetEquippedEffectAOffset(slot)), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(Components(GameState::GetEquippedEffectBOffset(slot)), (std::vector<float>{0, 0, 0}));
    }
    // A null result could also come from a lookup that found nothing. The empty path list shows
    // that no lookup was made at all.
    EXPECT_TRUE(LoadedPaths().empty());
}

TEST_F(ItemStateTest, AnEquippedItemsSoundsAndEffectsLoadFromTheirFoldersWithItsOffsets)
{
    const GameData::StaticFields& d = GameData::Statics();
    // Item 7 gets only first-effect offsets and item 2 of slot 3 only second-effect ones, so
    // mixing up the two sets of columns would show in the vectors checked at the end.
    SetCell(0, 7, d.colEffect1OffsetX, "0.5");
    SetCell(0, 7, d.colEffect1OffsetY, "-1.25");
    SetCell(0, 7, d.colEffect1OffsetZ, "2");
    // The exponent form has to parse too: "1e3" becomes 1000. The Y cell is left at "0", which
    // gives the middle component.
    SetCell(3, 2, d.colEffect2OffsetX, "1e3");
    SetCell(3, 2, d.colEffect2OffsetZ, "-0.125");
    Equip({7, -1, 1, 2});

    // No such resources here: each lookup is null.
    EXPECT_EQ(GameState::LoadEquippedSound(0, false).Get(), nullptr);
    // The flag picks the sound column: false reads colSound1, as for slot 0 above, and true reads
    // colSound2.
    EXPECT_EQ(GameState::LoadEquippedSound(2, true).Get(), nullptr);
    EXPECT_EQ(GameState::LoadEquippedEffectA(0).Get(), nullptr);
    EXPECT_EQ(GameState::LoadEquippedEffectB(0).Get(), nullptr);
    EXPECT_EQ(GameState::LoadEquippedEffectA(3).Get(), nullptr);
    EXPECT_EQ(GameState::LoadEquippedEffectB(2).Get(), nullptr);
    // Folder and cell text are joined with nothing between them, so any separator has to be part
    // of the folder constant.
    const auto path = [](const char* folder, int32_t slot, int32_t item, int32_t column) {
        return std::string(folder) + Text(Record(slot, item)[column]);
    };
    const char* sounds = GameData::kSoundFolder;
    const char* effects = GameData::kEffectPrefabFolder;
    // The list follows the order of the six calls above. Comparing it whole also rules out any
    // extra lookup.
    EXPECT_EQ(LoadedPaths(), (std::vector<std::string>{
                                 path(sounds, 0, 7, d.colSound1), path(sounds, 2, 1, d.colSound2),
                                 path(effects, 0, 7, d.colEffect1Prefab), path(effects, 0, 7, d.colEffect2Prefab),
                                 path(effects, 3, 2, d.colEffect1Prefab), path(effects, 2, 1, d.colEffect2Prefab)}));
    // All six entries start as GameObject, then the first two, which belong to the sound calls,
    // become AudioClip.
    std::vector<std::string> types(6, "KeltoEngine.GameObject");
    types[0] = types[1] = "KeltoEngine.AudioClip";
    EXPECT_EQ(LoadedTypes(), types);
    EXPECT_EQ(Components(GameState::GetEquippedEffectAOffset(0)), (std::vector<float>{0.5f, -1.25f, 2.0f}));
    EXPECT_EQ(Components(GameState::GetEquippedEffectBOffset(0)), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Components(GameState::GetEquippedEffectAOffset(3)), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(Components(GameState::GetEquippedEffectBOffset(3)), (std::vector<float>{1000.0f, 0, -0.125f}));
}

TEST_F(ItemStateTest, BadSlotsItemsAndOffsetCellsRaise)
{
    const GameData::StaticFields& d = GameData::Statics();
    // Slot 1 holds six items, 0 to 5, so item 6 is the first one past the end.
    Equip({0, 6, 0, 0});
    // "left" is no number at all and raises a format error, while "1e40" is well formed but
    // exceeds the largest float, about 3.4e38, and raises an overflow.
    SetCell(0, 0, d.colEffect1OffsetY, "left");
    SetCell(0, 0, d.colEffect2OffsetZ, "1e40");
    EXPECT_EQ(RaisedName([] { GameState::GetEquippedEffectAOffset(0); }), "System.FormatException");
    EXPECT_EQ(RaisedName([] { GameState::GetEquippedEffectBOffset(0); }), "System.OverflowException");
    EXPECT_EQ(RaisedName([] { GameState::LoadEquippedEffectA(1); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([] { GameState::GetEquippedEffectBOffset(4); }), "System.IndexOutOfRangeException");
    // The item exists but its row is cut to 20 cells, so here it is the column index that runs out
    // of range.
    GameData::Statics().itemRecords[2][0] = Cells::New(20);
    EXPECT_EQ(RaisedName([] { GameState::LoadEquippedEffectB(2); }), "System.IndexOutOfRangeException");
    // Each failure comes before a resource is requested.
    EXPECT_TRUE(LoadedPaths().empty());
}

TEST_F(ItemStateTest, CurrencyChangesReachTheStoreAndOnlyTheFlushWritesTheFile)
{
    // This handle keeps the profile reachable after the state's own reference is cleared at the
    // end of the test.
    Ref<Game::PlayerProfile> profile = S().profile;
    profile->currency = 300;
    // The flushing variant ignores amounts of zero and below, whereas AddCurrency further down
    // accepts -120 as a payment.
    for (int32_t amount : {0, -5})
    {
        GameState::AddCurrencyAndFlush(amount);
        EXPECT_EQ(profile->currency, 300);
    }
    // The balance of 300 was assigned directly to the profile, so a missing key shows that the two
    // ignored calls saved nothing.
    EXPECT_FALSE(InStore("currency"));
    EXPECT_FALSE(FileExists());

    // 300 - 120 = 180 reaches the profile and the store, but the file waits for a flush.
    GameState::AddCurrency(-120);
    EXPECT_EQ(profile->currency, 180);
    EXPECT_EQ(Stored("currency"), "180");
    EXPECT_FALSE(FileExists());

    GameState::AddCurrencyAndFlush(50);
    EXPECT_EQ(profile->currency, 230);
    EXPECT_EQ(Stored("currency"), "230");
    EXPECT_EQ(FileValue("currency"), "230");

    // Near the limit the balance stops there, as the profile's does.
    profile->currency = std::numeric_limits<int32_t>::max() - 10;
    GameState::AddCurrencyAndFlush(50);
    EXPECT_EQ(profile->currency, std::numeric_limits<int32_t>::max());
    // A negative balance is an ordinary starting point: -40 + 50 = 10, with no clamping at zero.
    profile->currency = -40;
    GameState::AddCurrencyAndFlush(50);
    EXPECT_EQ(profile->currency, 10);

    // Both calls go through the state's profile reference and raise when it is null. The amount is
    // positive because the flushing variant does nothing with others.
    S().profile = nullptr;
    EXPECT_EQ(RaisedName([] { GameState::AddCurrency(5); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedName([] { GameState::AddCurrencyAndFlush(5); }), "System.NullReferenceException");
}

TEST_F(ItemStateTest, StoringTheLoadoutSavesTheItemStatesWhateverTheProfileAnswers)
{
    struct Case
    {
        int32_t armourItem;
        float armour;
        bool low;
    };
    // The tests' armour is low below 13 points.
    for (const Case& c : {Case{1, 12.0f, true}, Case{1, 13.0f, false}, Case{-1, 0.0f, false}})
    {
        // State and store are both emptied for each case. Otherwise the item states saved by the
        // case before could pass for a write of this one.
        ResetState();
        SaveStore::Clear();
        Equip({0, 0, 0, c.armourItem});
        S().profile->armor = c.armour;
        EXPECT_EQ(GameState::StoreLoadout(), c.low) << c.armourItem << " " << c.armour;
        // The expected text is joined after the call, so it contains the armour points that
        // StoreLoadout has just put into the states.
        EXPECT_EQ(Stored("itemStates"), Text(SaveStore::JoinInts3(S().itemStates)));
        // An empty armour slot has index -1 and no state entry to look at.
        if (c.armourItem >= 0)
        {
            // The third number of an item's state is its stock, which for armour is the points
            // without their fraction.
            EXPECT_EQ(S().itemStates[3][c.armourItem][2], int32_t(c.armour));
        }
    }
    EXPECT_FALSE(FileExists());
}

// ---- item notices ----

TEST_F(ItemStateTest, ANoticeShowsWhileAffordableAndRetiresForGood)
{
    // Each refresh after setting the balance, on item 4 of group 0 and item
    // 2 of group 1, priced 500.
    struct Case
    {
        const char* name;
        bool held;
        // Notice states are 0 for not shown, 1 for shown and 2 for retired.
        int32_t stateBefore;
        // The two lists run in parallel, one expected state after each balance, so they need the
        // same length.
        std::vector<int32_t> balances, states;
    };
    // A price equal to the balance is affordable. In the third case 500 turns 0 into 1, 499 turns
    // 1 into 2, and 600 no longer brings the notice back.
    const Case cases[] = {
        {"affordable", false, 0, {500}, {1}},
        {"one short", false, 0, {499, 0}, {0, 0}},
        {"no longer affordable", false, 0, {500, 499, 600}, {1, 2, 2}},
        {"retired by a screen", false, 2, {600}, {2}},
        {"a held item retires", true, 0, {1000000, 0}, {2, 2}},
        {"a held notice retires", true, 1, {1000000}, {2}},
    };
    const GameData::StaticFields& d = GameData::Statics();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetState();
        for (const auto& [group, item] : {std::pair{0, 4}, std::pair{1, 2}})
        {
            SetCell(group, item, d.colPrice, "500");
            // The second number of an item's state is the held flag.
            S().itemStates[group][item][1] = c.held ? 1 : 0;
            S().itemNoticeStates[group][item] = c.stateBefore;
        }
        // Nothing is reset between the steps, since each refresh has to work from the state the
        // one before left.
        for (size_t step = 0; step < c.balances.size(); ++step)
        {
            S().profile->currency = c.balances[step];
            GameState::RefreshItemNotices();
            EXPECT_EQ(S().itemNoticeStates[0][4], c.states[step]) << "step " << step;
            EXPECT_EQ(S().itemNoticeStates[1][2], c.states[step]) << "step " << step;
        }
    }
    // Nothing else is noticed and nothing saved; the starting items stay
    // retired.
    std::vector<int32_t> group0(20, 0), group1(6, 0);
    // Items 4 and 2 end at 2 because the last case retired them. Comparing whole groups catches a
    // notice on any other item.
    group0[0] = group0[4] = 2;
    group1[0] = group1[2] = 2;
    EXPECT_EQ(Values(S().itemNoticeStates[0]), group0);
    EXPECT_EQ(Values(S().itemNoticeStates[1]), group1);
    EXPECT_FALSE(InStore("itemNoticeStates"));

    // UpdateItemNotice alone leaves a held item's state as it is.
    S().itemNoticeStates[0][4] = 1;
    // After the last case the item is still held and easily affordable, so this call has no other
    // reason to change the state. Retiring held items is the work of RefreshItemNotices.
    GameState::UpdateItemNotice(0, 4);
    EXPECT_EQ(S().itemNoticeStates[0][4], 1);
    // The value is stored as given, even 7, which is none of the three states.
    GameState::SetItemNotice(2, 1, 7);
    EXPECT_EQ(S().itemNoticeStates[2][1], 7);
}

TEST_F(ItemStateTest, AGroupIsMarkedByANoticeBeyondItsFirstItem)
{
    const GameData::StaticFields& d = GameData::Statics();
    S().profile->currency = 100;
    // Item 0 of group 0 not held and affordable: noticed, yet no marker.
    S().itemStates[0][0][1] = 0;
    // Starting items begin retired, and a retired notice stays so. The state must go back to 0
    // before a refresh can raise it.
    S().itemNoticeStates[0][0] = 0;
    SetCell(0, 0, d.colPrice, "100");
    // Notices set in groups 2 and 3 leave both groups unmarked in all three answers below.
    S().itemNoticeStates[2][1] = 1;
    S().itemNoticeStates[3][2] = 1;
    EXPECT_EQ(Bools(GameState::GetGroupsWithNotice()), (std::vector<bool>{false, false, false, false}));
    // The state became 1 although the group has no marker, so the call refreshed the notices
    // before it looked for marks.
    EXPECT_EQ(S().itemNoticeStates[0][0], 1);

    // These are the last items of their groups, so the search has to reach the end of each group.
    SetCell(0, 19, d.colPrice, "100");
    SetCell(1, 5, d.colPrice, "100");
    EXPECT_EQ(Bools(GameState::GetGroupsWithNotice()), (std::vector<bool>{true, true, false, false}));
    // Held since: the refresh inside retires it first.
    S().itemStates[1][5][1] = 1;
    EXPECT_EQ(Bools(GameState::GetGroupsWithNotice()), (std::vector<bool>{true, false, false, false}));
}

TEST_F(ItemStateTest, ARefreshStopsAtABadItemKeepingWhatItDid)
{
    const GameData::StaticFields& d = GameData::Statics();
    S().profile->currency = 100;
    // Items 2 and 9 are affordable and stand on either side of the unreadable price of item 5,
    // which shows how far the refresh came.
    SetCell(0, 2, d.colPrice, "100");
    SetCell(0, 5, d.colPrice, "cheap");
    SetCell(0, 9, d.colPrice, "100");
    EXPECT_EQ(RaisedName([] { GameState::RefreshItemNotices(); }), "System.FormatException");
    // Items are visited in ascending order and nothing is rolled back: item 2 keeps its new notice
    // and item 9 was never reached.
    EXPECT_EQ(S().itemNoticeStates[0][2], 1);
    EXPECT_EQ(S().itemNoticeStates[0][9], 0);

    // With this price readable, group 0 can finish, and the next failure must come from group 1.
    SetCell(0, 5, d.colPrice, "100");
    S().itemStates[1] = Array<IntArray>::New(5); // fewer states than notices
    for (int32_t item = 0; item < 5; ++item)
        S().itemStates[1][item] = IntArray::New({item, 0, 0});
    // The refresh inside asks for the state of item 5 in group 1, which has only five entries.
    // Group 0 is complete by then, so item 9 has its notice.
    EXPECT_EQ(RaisedName([] { GameState::GetGroupsWithNotice(); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(S().itemNoticeStates[0][9], 1);
    EXPECT_EQ(RaisedName([] { GameState::UpdateItemNotice(4, 0); }), "System.IndexOutOfRangeException");
}

TEST_F(ItemStateTest, TheRefillIsOfferedBelowFourTenthsOfTheLimitWhenAffordable)
{
    struct Case
    {
        const char* limit;
        int32_t stock, balance;
        bool offered;
    };
    // The threshold drops its fraction. A limit of 10 gives 4, so a stock of 3 is offered and 4 is
    // not. A limit of 9 gives 3.6, cut to 3, so 3 is not offered but 2 is. A balance equal to the
    // price of 250 suffices.
    const Case cases[] = {
        {"10", 3, 250, true}, {"10", 3, 249, false}, {"10", 4, 250, false},
        {"9", 3, 1000, false}, {"9", 2, 1000, true}, {"0", -1, 250, true},
    };
    const GameData::StaticFields& d = GameData::Statics();
    Equip({5, 0, 0, -1});
    SetCell(0, 5, d.colPackPrice, "250");
    for (const Case& c : cases)
    {
        SetCell(0, 5, d.colMaxAmount, c.limit);
        S().itemStates[0][5][2] = c.stock;
        S().profile->currency = c.balance;
        EXPECT_EQ(GameState::IsRefillAffordable(), c.offered) << c.limit << " " << c.stock << " " << c.balance;
    }
    // Only weapon slot 0 counts, and an empty one reads nothing.
    Equip({-1, 5, 5, -1});
    // With the states and the table both null, any read would raise, so the plain false shows that
    // the empty slot is noticed first.
    S().itemStates = nullptr;
    Replace(GameData::Statics().itemRecords, nullptr);
    EXPECT_FALSE(GameState::IsRefillAffordable());
}
