// PlayerProfile over small item tables of the tests' own: health, damage
// through armour, the battle counters, currency, the loadout moved in and
// out of a battle, resupply and its price, and the battle records that
// GameState keeps in the profile.
#include "Game/Data/Tests/GameDataTesting.h"
#include "Game/State/Tests/GameStateTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace Aotrun;
using GameDataTesting::RaisedName;
using GameStateTesting::StateGuard;
using Game::GameData;
using Game::GameState;
using Game::PlayerProfile;

namespace
{
// The columns the profile reads, by meaning.
struct ItemRow
{
    // These land in the text cells of an item record. The price of one unit is batchPrice /
    // batchSize: 1000 / 100 = 10 a round in slot 0, and 100 / 10 = 10 a point of armour.
    int32_t limit, batchPrice, batchSize, packSize, lowLevel, cutPercent;
    // Kept apart from the record: the magazine size is the first number of the item's weapon
    // stats, which slot 3 does not have.
    float magazine;
};

// Slot 0: item 0 magazine 30 of 300 at 10 a round; item 1 with a batch of
// 0. Slot 1: magazine 15 of 200. Slot 2: 5 pieces at 300 each, packs of 4.
// Slot 3: armour of 40 points at 10 a point, cutting 50 % (low below 13);
// item 1 cuts 100 %.
const std::vector<ItemRow> kRows[4] = {
    {{300, 1000, 100, 50, 0, 0, 30.0f}, {300, 1000, 0, 50, 0, 0, 30.0f}},
    {{200, 800, 100, 20, 0, 0, 15.0f}},
    {{5, 300, 1, 4, 0, 0, 1.0f}},
    {{40, 100, 10, 0, 13, 50, 0.0f}, {40, 100, 10, 0, 13, 100, 0.0f}},
};

// A guard with the tests' item tables in GameData, a new profile in
// GameState and stocks of their own.
class ProfileTest : public ::testing::Test
{
protected:
    // Builds three parallel tables indexed by slot and item: text records, weapon stats and
    // stocks.
    ProfileTest()
    {
        const GameData::StaticFields& d = GameData::Statics();
        auto records = Array<Array<Array<System::String>>>::New(4);
        // Only slots 0 to 2 are weapons, so this table has three entries and the loop leaves out
        // slot 3.
        auto weapons = Array<Array<Array<float>>>::New(3);
        auto stocks = Array<Array<Array<int32_t>>>::New(4);
        for (int32_t slot = 0; slot < 4; ++slot)
        {
            const int32_t count = int32_t(kRows[slot].size());
            records[slot] = Array<Array<System::String>>::New(count);
            stocks[slot] = Array<Array<int32_t>>::New(count);
            if (slot < 3)
                weapons[slot] = Array<Array<float>>::New(count);
            for (int32_t item = 0; item < count; ++item)
            {
                const ItemRow& row = kRows[slot][item];
                Ref<Array<System::String>> cells = Array<System::String>::New(31);
                // The filler is no number, so a column that is not set below cannot pass for a
                // quantity or a price.
                for (int32_t column = 0; column < 31; ++column)
                    cells[column] = "x"_s;
                const auto put = [&](int32_t column, int32_t value) {
                    cells[column] = System::String::New(std::to_string(value));
                };
                put(d.colMaxAmount, row.limit);
                put(d.colPackPrice, row.batchPrice);
                put(d.colPackAmount, row.batchSize);
                put(d.colStartAmount, row.lowLevel);
                put(d.colAbsorbPercent, row.cutPercent);
                put(d.colPickupAmount, row.packSize);
                if (slot < 3)
                {
                    weapons[slot][item] = Array<float>::New(11);
                    weapons[slot][item][0] = row.magazine;
                }
                records[slot][item] = cells;
                // Index of the item, held flag and stock. Every item starts held with nothing in
                // stock, and tests raise the stock they need.
                stocks[slot][item] = Array<int32_t>::New({item, 1, 0});
            }
        }
        GameData::Statics().itemRecords = records;
        GameData::Statics().weaponStats = weapons;
        // BeginBattle and StoreLoadout move stocks between this table and the profile, so it has
        // to match the records in slots and items.
        GameState::Statics().itemStates = stocks;
        profile = New<PlayerProfile>();
        // Fixture and GameState share one profile, so calls through either of them act on the same
        // object.
        GameState::Statics().profile = profile;
    }

    void Equip(int32_t primary, int32_t secondary, int32_t third, int32_t armour)
    {
        profile->equippedItems = Array<int32_t>::New({primary, secondary, third, armour});
    }
    // A reference into the live table, used both to preset a stock and to read what the profile
    // stored.
    static int32_t& Stock(int32_t slot, int32_t item) { return GameState::Statics().itemStates[slot][item][2]; }
    // Flattens the three weapon slots into pairs of loaded and reserve rounds: {30, 270, 15, 40,
    // 1, 4} means 30 loaded and 270 in reserve for slot 0. Index 3 is therefore the reserve of
    // slot 1.
    std::vector<int32_t> Rounds() const
    {
        std::vector<int32_t> rounds;
        for (int32_t slot = 0; slot < 3; ++slot)
            rounds.insert(rounds.end(), {profile->loadedRounds[slot], profile->reserveRounds[slot]});
        return rounds;
    }
    static std::vector<bool> Bools(const Ref<Array<bool>>& values)
    {
        return std::vector<bool>(values->begin(), values->end());
    }

    // Declared before the profile, so it is built before the constructor body changes any static
    // and destroyed after the profile handle.
    StateGuard guard;
    Ref<PlayerProfile> profile;
};
} // namespace

TEST_F(ProfileTest, NewProfileHealsAndCountsItsBattle)
{
    EXPECT_EQ(profile->health, 0.0f);
    EXPECT_EQ(GameDataTesting::Ints(profile->equippedItems), (std::vector<int32_t>{0, 0, 0, -1}));
    EXPECT_EQ(profile->currency, 0);
    EXPECT_EQ(profile->firstStageRunsLeft, 3);
    EXPECT_EQ(profile->startingFirstStageRuns, 3);
    // The starting loadout is kept as text and has to be split before it can be compared with the
    // equipped items.
    EXPECT_EQ(GameDataTesting::Ints(Game::SaveStore::SplitInts(profile->startingLoadout)),
              (std::vector<int32_t>{0, 0, 0, -1}));
    EXPECT_EQ(GameDataTesting::Ints(profile->GetBattleStats()), std::vector<int32_t>(8, 0));
    EXPECT_EQ(PlayerProfile::Statics().maxHealth, 100.0f);

    profile->health = 100.0f;
    profile->Heal(10.0f);
    EXPECT_EQ(profile->health, 100.0f);
    profile->health = 90.0f;
    profile->Heal(30.0f);
    EXPECT_EQ(profile->health, 100.0f);
    // Healing is capped at the top only: 100 - 130 gives -30, not 0.
    profile->Heal(-130.0f);
    EXPECT_EQ(profile->health, -30.0f);

    // Five hits, a miss, three hits.
    for (bool hit : {true, true, true, true, true, false, true, true, true})
        profile->RecordShotResult(hit);
    // The miss ends a streak of five, and the three hits after it start a new one. The hit count
    // runs on across the miss, 5 + 3 = 8.
    EXPECT_EQ(profile->bestHitStreak, 5);
    EXPECT_EQ(profile->hitStreak, 3);
    EXPECT_EQ(profile->hitCount, 8);
    profile->RecordShotResult(false);
    EXPECT_EQ(profile->hitStreak, 0);

    // The shots in the stats come from CountShot alone. The ten results recorded above leave no
    // trace there, so the fifth number is 2 next to 8 hits.
    profile->CountDefeat();
    profile->CountShot();
    profile->CountShot();
    profile->CountSpecial();
    profile->currencyEarned = 7;
    profile->earnedValueA = 6;
    profile->pickupCount = 5;
    // Halves round up: 2.5 gives 3, where rounding to the nearest even number would give 2.
    for (auto [damage, rounded] : {std::pair{2.5f, 3}, {3.5f, 4}, {2.4f, 2}})
    {
        profile->damageTaken = damage;
        EXPECT_EQ(GameDataTesting::Ints(profile->GetBattleStats()),
                  (std::vector<int32_t>{rounded, 8, 1, 1, 2, 6, 7, 5}))
            << damage;
    }
    Ref<Array<int32_t>> first = profile->GetBattleStats();
    // Each call builds a new array, so a caller may keep an earlier one without seeing it change.
    EXPECT_NE(first.Get(), profile->GetBattleStats().Get());

    profile->firstStageRunsLeft = 1;
    profile->UseFirstStageRun();
    // The second use finds no run left and stays at 0 instead of going negative.
    profile->UseFirstStageRun();
    EXPECT_EQ(profile->firstStageRunsLeft, 0);

    // The counters go, the magazines stay.
    profile->loadedRounds[0] = 12;
    profile->reserveRounds[2] = 3;
    profile->battleRecordB = 4;
    profile->defeatsBySlot[1] = 2;
    // Health and armour are taken from the arguments, while the counters and records go to zero.
    profile->ResetBattleState(60.0f, 0.0f);
    EXPECT_EQ(profile->health, 60.0f);
    EXPECT_EQ(profile->armor, 0.0f);
    EXPECT_EQ(GameDataTesting::Ints(profile->GetBattleStats()), std::vector<int32_t>(8, 0));
    EXPECT_EQ(profile->bestHitStreak + profile->hitStreak + profile->battleRecordB + profile->defeatsBySlot[1], 0);
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{12, 0, 0, 0, 0, 3}));
}

// Each row: armour item, cut armour and health before, the hit, and armour,
// health and the answer after. The last row of each armour runs on from
// the one before.
TEST_F(ProfileTest, DamageGoesThroughArmourByItsCut)
{
    struct Hit
    {
        int32_t armourItem;
        float armor, health, amount, armorAfter, healthAfter;
        bool standing;
    };
    // With a cut of 50 %, a hit of 30 on 20 armour costs 15 of each: armour 5, health 85. Health
    // stops at 0. What is left decides the answer: 0.4 counts as fallen and 0.5 as standing.
    const Hit hits[] = {
        {-1, 0.0f, 30.0f, 40.0f, 0.0f, 0.0f, false},
        {-1, 0.0f, 40.4f, 40.0f, 0.0f, 0.4f, false},
        {-1, 0.0f, 10.5f, 10.0f, 0.0f, 0.5f, true},
        {0, 20.0f, 100.0f, 30.0f, 5.0f, 85.0f, true},
        {0, 10.0f, 100.0f, 30.0f, 0.0f, 90.0f, true},
        {1, 20.0f, 100.0f, 15.0f, 5.0f, 100.0f, true},
        {1, 5.0f, 100.0f, 30.0f, 0.0f, 100.0f, true},
        {1, 0.0f, 100.0f, 30.0f, 0.0f, 70.0f, true},
    };
    // The profile is not reset between rows, so damageTaken keeps growing. It counts the whole
    // hit, including what the armour took.
    float total = 0.0f;
    for (const Hit& hit : hits)
    {
        Equip(0, 0, 0, hit.armourItem);
        profile->armor = hit.armor;
        profile->health = hit.health;
        EXPECT_EQ(profile->TakeDamage(hit.amount), hit.standing) << hit.armor << " " << hit.amount;
        EXPECT_FLOAT_EQ(profile->armor, hit.armorAfter);
        // A difference such as 40.4 - 40 is not exactly 0.4 in float, hence the tolerance.
        EXPECT_NEAR(profile->health, hit.healthAfter, 1e-4f);
        total += hit.amount;
        EXPECT_FLOAT_EQ(profile->damageTaken, total);
    }
    // Armour left with an empty slot 3: the hit fails before any change.
    Equip(0, 0, 0, -1);
    // The armour item is looked up only while armour is left, which is why the rows with 0 armour
    // and no item pass. Here -1 is used as an index and raises before damageTaken is touched.
    profile->armor = 5.0f;
    EXPECT_EQ(RaisedName([&] { profile->TakeDamage(10.0f); }), "System.IndexOutOfRangeException");
    EXPECT_FLOAT_EQ(profile->damageTaken, total);
    EXPECT_EQ(profile->armor, 5.0f);
}

TEST_F(ProfileTest, CurrencySaturatesAtTheInt32Limits)
{
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    // Sums beyond either limit stop there instead of wrapping. The last row crosses the whole
    // range and still fits, since max + min is exactly -1.
    for (auto [start, amount, after] : {std::tuple{100, -250, -150}, {max, 1, max}, {max - 5, 10, max},
                                        {min, -1, min}, {max, min, -1}})
    {
        profile->currency = start;
        profile->AddCurrency(amount);
        EXPECT_EQ(profile->currency, after) << start << " + " << amount;
    }
}

TEST_F(ProfileTest, LoadoutMovesStocksIntoAndOutOfTheBattle)
{
    Equip(0, 0, 0, 0);
    Stock(0, 0) = 7;
    Stock(1, 0) = 40;
    Stock(3, 0) = 25;
    // Armour comes from its stock of 25. Slot 0 gets 30 loaded and 300 - 30 = 270 in reserve. Slot
    // 2 has nothing in stock and still starts with its full 5, as 1 loaded and 4 in reserve.
    profile->BeginBattle();
    EXPECT_EQ(profile->health, 100.0f);
    EXPECT_EQ(profile->armor, 25.0f);
    // Slot 0 refilled to 300 first; slot 1 keeps its whole stock in reserve.
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{30, 270, 15, 40, 1, 4}));
    EXPECT_EQ(Stock(0, 0), 300);
    EXPECT_EQ(Bools(profile->GetRestockNeeds()), (std::vector<bool>{false, false, false}));

    // A reload keeps slot 1's reserve; slot 0 reloads from its reserve.
    profile->loadedRounds[0] = 2;
    // 2 + 298 is the full 300, so the reload only moves 28 rounds. Slot 1 goes from 3 to 15
    // without paying from its reserve, and slot 2 is loaded to its limit of 5 with the reserve of
    // 4 untouched.
    profile->reserveRounds[0] = 298;
    profile->loadedRounds[1] = 3;
    profile->Resupply();
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{30, 270, 15, 40, 5, 4}));
    EXPECT_EQ(profile->armor, 40.0f);
    // A short slot 0 is filled to its limit.
    profile->loadedRounds[0] = 10;
    profile->reserveRounds[0] = 100;
    profile->health = 50.0f;
    // Since the last resupply only slot 0's rounds and the health have dropped, and these raise
    // the first two flags.
    EXPECT_EQ(Bools(profile->GetRestockNeeds()), (std::vector<bool>{true, true, false}));
    profile->Resupply();
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{30, 270, 15, 40, 5, 4}));

    profile->armor = 12.7f;
    profile->loadedRounds[2] = 0;
    // Armour of 12.7 is stored as 12 and is low. Slot 1 stores its reserve of 40 without the 15
    // loaded, and slot 2 stays at 5 although none is loaded.
    EXPECT_TRUE(profile->StoreLoadout());
    EXPECT_EQ(Stock(3, 0), 12);
    EXPECT_EQ(Stock(2, 0), 5);
    EXPECT_EQ(Stock(1, 0), 40);
    // Exactly 13 is no longer low, and without an armour item the answer is false whatever the
    // points are.
    profile->armor = 13.0f;
    EXPECT_FALSE(profile->StoreLoadout());
    Equip(0, 0, 0, -1);
    EXPECT_FALSE(profile->StoreLoadout());
}

TEST_F(ProfileTest, EmptyStocksAndSlotsStayEmpty)
{
    Equip(-1, 0, -1, -1);
    Stock(1, 0) = 0;
    profile->BeginBattle();
    EXPECT_EQ(Rounds(), std::vector<int32_t>(6, 0));
    EXPECT_EQ(profile->armor, 0.0f);
    // Only an equipped weapon without rounds counts as empty. Slots 0 and 2 have no rounds either,
    // but hold no weapon.
    EXPECT_EQ(Bools(profile->GetEmptyWeapons()), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Bools(profile->GetRestockNeeds()), (std::vector<bool>{false, false, false}));
    // Only slot 1 is equipped: resupply fills its magazine and nothing else.
    profile->Resupply();
    // The magazine is filled although the reserve is 0, so in slot 1 a resupply does not draw on
    // the reserve.
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{0, 0, 15, 0, 0, 0}));
    // A pack or a refill for a slot without a weapon is ignored and raises nothing.
    profile->AddAmmoPack(0);
    profile->RefillSlot(2);
    EXPECT_EQ(Rounds(), (std::vector<int32_t>{0, 0, 15, 0, 0, 0}));
}

TEST_F(ProfileTest, PacksAndRefillsFillSlots)
{
    Equip(0, 0, 0, 0);
    profile->BeginBattle();
    profile->RefillSlot(1);
    // A refill of slot 1 leaves limit minus magazine in reserve, 200 - 15 = 185.
    EXPECT_EQ(Rounds()[3], 200 - 15);
    profile->armor = 3.0f;
    // For slot 3 the same call restores the armour to its limit of 40.
    profile->RefillSlot(3);
    EXPECT_EQ(profile->armor, 40.0f);

    // Packs stop at 999 whatever the limit; a resupply lowers slot 2 to it.
    profile->reserveRounds[0] = 980;
    profile->loadedRounds[2] = 997;
    // Slot 0 takes the pack into its reserve, 980 + 50 = 1030 cut to 999. Slot 2 takes it into the
    // loaded rounds, 997 + 4 = 1001 cut to 999.
    profile->AddAmmoPack(0);
    profile->AddAmmoPack(2);
    EXPECT_EQ(profile->reserveRounds[0], 999);
    EXPECT_EQ(profile->loadedRounds[2], 999);
    profile->loadedRounds[2] = 3;
    profile->Resupply();
    EXPECT_EQ(profile->loadedRounds[2], 5);

    // Slot 3 has no rounds: the pack fails before anything changes.
    const std::vector<int32_t> before = Rounds();
    // Unlike RefillSlot, a pack has no case for armour and indexes the round arrays, which end at
    // slot 2.
    EXPECT_EQ(RaisedName([&] { profile->AddAmmoPack(3); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(Rounds(), before);
    EXPECT_EQ(profile->armor, 40.0f);
}

TEST_F(ProfileTest, ThirdStockStaysBetweenZeroAndItsLimit)
{
    // The limit is 5: 4 + 3 = 7 is cut to 5, and 3 - 10 stops at 0.
    for (auto [start, amount, after] : {std::tuple{2, 2, 4}, {4, 3, 5}, {3, -2, 1}, {3, -10, 0}})
    {
        Stock(2, 0) = start;
        profile->AddThirdStock(amount);
        EXPECT_EQ(Stock(2, 0), after) << start << " + " << amount;
    }
    // Whatever is equipped, and a stock saved after it reloads as itself.
    Equip(-1, -1, -1, -1);
    profile->AddThirdStock(-1);
    EXPECT_EQ(Stock(2, 0), 0);
    // Both refills take an item index and not a slot, and set that item's stock to its limit: 5
    // for the third slot and 300 for item 1 of the first.
    profile->RefillThirdStockOf(0);
    profile->RefillPrimaryStockOf(1);
    EXPECT_EQ(Stock(2, 0), 5);
    EXPECT_EQ(Stock(0, 1), 300);
    // Here -1 does not mean an empty slot to skip: it is used as an index and raises.
    EXPECT_EQ(RaisedName([&] { profile->RefillPrimaryStockOf(-1); }), "System.IndexOutOfRangeException");
}

// Base price by mode and stage plus the missing units at each item's unit
// price; slot 1 is never priced and a batch of 0 is free.
TEST_F(ProfileTest, ResupplyCostPricesWhatResupplyRestores)
{
    struct Case
    {
        int32_t mode, chapter, stage, primary, armour;
        float armor;
        int32_t missingPrimary, loadedThird, cost;
    };
    // Each row changes one thing against the base of 1200. 100 missing rounds add 1000 for item 0
    // but nothing for item 1 with its batch of 0. Armour at 20 of 40 adds 200, and 3 of 5 loaded
    // in slot 2 add 2 * 300.
    const Case cases[] = {
        {0, 0, 0, 0, -1, 0.0f, 0, 5, 1200},
        {0, 2, 5, 0, -1, 0.0f, 0, 5, 6200},
        {1, 1, 0, 0, -1, 0.0f, 0, 5, 8000},
        {2, 1, 0, 0, -1, 0.0f, 0, 5, 8000},
        {0, 0, 0, 0, -1, 0.0f, 100, 5, 1200 + 100 * 10},
        {0, 0, 0, 1, -1, 0.0f, 100, 5, 1200},
        {0, 0, 0, 0, 0, 20.0f, 0, 5, 1200 + 20 * 10},
        {0, 0, 0, 0, -1, 0.0f, 0, 0, 1200 + 4 * 300},
        {0, 0, 0, 0, -1, 0.0f, 0, 3, 1200 + 2 * 300},
    };
    for (const Case& c : cases)
    {
        // The chapter is kept per mode, so it has to be written at the index of the mode under
        // test.
        GameState::Statics().currentMode = c.mode;
        GameState::Statics().chapterByMode[c.mode] = c.chapter;
        GameState::Statics().currentStage = c.stage;
        Equip(c.primary, 0, 0, c.armour);
        // Must come before the changes below, because it sets armour and rounds itself. It also
        // fills slot 0 to 300, so missingPrimary is the exact shortage.
        profile->BeginBattle();
        profile->armor = c.armor;
        profile->reserveRounds[0] -= c.missingPrimary;
        // Slot 1 has lost its whole reserve in every row, yet no expected cost includes it.
        profile->reserveRounds[1] = 0;
        // With no reserve in slot 2, its loaded rounds alone decide what is missing.
        profile->reserveRounds[2] = 0;
        profile->loadedRounds[2] = c.loadedThird;
        EXPECT_EQ(profile->GetResupplyCost(), c.cost)
            << "mode " << c.mode << " chapter " << c.chapter << " stage " << c.stage << " item " << c.primary;
    }
    GameState::Statics().currentMode = 1;
    GameState::Statics().chapterByMode[1] = 6;
    GameState::Statics().currentStage = 3;
    // The stage comes back as a vector: x is the chapter of the current mode and y the stage
    // within it.
    const KeltoEngine::Vector2 stage = GameState::GetCurrentStage();
    EXPECT_EQ(stage.x, 6.0f);
    EXPECT_EQ(stage.y, 3.0f);
}

TEST_F(ProfileTest, BattleRecordsRiseAndCount)
{
    GameState::RaiseBattleRecordB(4);
    // An equal, a lower and a negative value all leave the record at 4. Only the 6 after them
    // raises it.
    for (int32_t n : {4, 2, -1})
        GameState::RaiseBattleRecordB(n);
    EXPECT_EQ(profile->battleRecordB, 4);
    GameState::RaiseBattleRecordB(6);
    EXPECT_EQ(profile->battleRecordB, 6);
    for (int32_t count = 0; count < 3; ++count)
        GameState::CountBattleCounterD();
    EXPECT_EQ(profile->battleCounterD, 3);

    // The fixture still holds the profile, but both calls reach it through GameState's reference
    // and raise once that is null.
    GameState::Statics().profile = nullptr;
    EXPECT_EQ(RaisedName([] { GameState::RaiseBattleRecordB(9); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedName([] { GameState::CountBattleCounterD(); }), "System.NullReferenceException");
}
