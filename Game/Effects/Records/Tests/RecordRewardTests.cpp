// Granting the fetched rewards, as one table over a small item table of
// three items per category (base value 10 + item, maximum 90 + item): each
// case grants a list and reads back the balance, every item's ownership and
// value, equipment slot 3 and the waiting count.
#include "Game/Data/GameData.h"
#include "Game/Effects/Records/RecordScreen.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/State/Tests/GameStateTesting.h"

#include "ScriptingApi/Core/GameObject.h"

#include <functional>

using namespace RecordsTest;
using Game::GameData;
using Game::GameState;

namespace
{
// Items 0 to 2 exist in each category; kItems itself serves as the first index out of range.
constexpr int32_t kItems = 3;

class RecordRewardTest : public RecordsTest::RecordsTest
{
protected:
    void SetUp() override
    {
        // The guard is created after the base set-up and before Reset overwrites the state.
        // TearDown lets it go last, after the screen and the base fixture.
        RecordsTest::RecordsTest::SetUp();
        m_Guard = std::make_unique<GameStateTesting::StateGuard>();
        Reset();
        m_Screen = NewObject("Record Panel", {}, {})->AddComponent<Game::RecordScreen>();
    }
    void TearDown() override
    {
        m_Screen = nullptr;
        RecordsTest::RecordsTest::TearDown();
        m_Guard.reset();
    }
    // A fresh profile (balance 100, slot 3 empty), item table and states,
    // and two rewards waiting.
    static void Reset()
    {
        GameState::Statics().profile = New<Game::PlayerProfile>();
        GameState::Statics().profile->currency = 100;
        const GameData::StaticFields& data = GameData::Statics();
        // Rows are just wide enough for the higher of the two columns the grant reads, whichever
        // that is.
        const int32_t columns = std::max(data.colStartAmount, data.colMaxAmount) + 1;
        auto records = Array<Array<Array<System::String>>>::New(4);
        auto states = Array<Array<Array<int32_t>>>::New(4);
        for (int32_t c = 0; c < 4; ++c)
        {
            records[c] = Array<Array<System::String>>::New(kItems);
            states[c] = Array<Array<int32_t>>::New(kItems);
            for (int32_t i = 0; i < kItems; ++i)
            {
                records[c][i] = Array<System::String>::New(columns);
                for (int32_t k = 0; k < columns; ++k)
                    records[c][i][k] = S("0");
                // Item 1 of each category therefore starts at 11 and has a maximum of 91.
                records[c][i][data.colStartAmount] = S(std::to_string(10 + i));
                records[c][i][data.colMaxAmount] = S(std::to_string(90 + i));
                // An entry holds the item number, its ownership (0 not owned, 1 owned, 2 equipped)
                // and its value.
                states[c][i] = Array<int32_t>::New(3);
                states[c][i][0] = i;
            }
        }
        GameData::Statics().itemRecords = records;
        GameState::Statics().itemStates = states;
        GameState::Statics().recordIntB = 2;
    }
    // "state/value" per item, categories split by "|", then slot 3, the
    // balance and the waiting count.
    static std::string Holdings()
    {
        // Right after Reset this gives 0/0 for the twelve items, then "slot3=-1 balance=100
        // waiting=2"; -1 is an empty slot.
        std::string text;
        for (int32_t c = 0; c < 4; ++c)
        {
            text += c ? " | " : "";
            for (int32_t i = 0; i < kItems; ++i)
            {
                Ref<Array<int32_t>> e = GameState::Statics().itemStates[c][i];
                // An entry of two elements has no value, which is shown as "-" instead of reading
                // past its end.
                text += (i ? " " : "") + std::to_string(e[1]) + "/" + (e->Length() > 2 ? std::to_string(e[2]) : "-");
            }
        }
        Ref<Game::PlayerProfile> profile = GameState::Statics().profile;
        return text + " slot3=" + std::to_string(profile->equippedItems[3]) +
               " balance=" + std::to_string(profile->currency) +
               " waiting=" + std::to_string(GameState::Statics().recordIntB);
    }
    static void SetRewards(std::initializer_list<std::pair<int32_t, int32_t>> rewards)
    {
        // An empty list becomes an array of length 0, not null, which is what the empty-list case
        // grants.
        auto list = Array<Game::RewardEntry>::New(int32_t(rewards.size()));
        int32_t i = 0;
        for (auto [kind, amount] : rewards)
        {
            list[i] = New<Game::RewardEntry>();
            list[i]->rewardKind = kind;
            // The index moves on here, after the last use of the element.
            list[i++]->amount = amount;
        }
        GameState::Statics().recordHelpers = list;
    }

    Ref<Game::RecordScreen> m_Screen;
    std::unique_ptr<GameStateTesting::StateGuard> m_Guard;
};

// The item part of Holdings when no entry has changed: four categories of three items.
constexpr const char* kUntouched = "0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0";
} // namespace

TEST_F(RecordRewardTest, EachRewardKindLandsWhereItBelongs)
{
    const struct
    {
        const char* name;
        // Pairs of kind and amount. For kind 0 the amount is currency; for kinds 1 to 4 it is an
        // item index in category 0 to 3. Kinds 1 and 2 set the base value, so kind 2 on item 2
        // gives 12; kinds 3 and 4 set the maximum, so kind 3 on item 2 gives 92. The lists are
        // initialised in place and live as long as the table; a copied case doesn't extend that.
        std::initializer_list<std::pair<int32_t, int32_t>> rewards;
        // Runs after Reset and SetRewards and just before the grant, so its changes are what
        // GrantRewards finds; null where the fresh state is enough.
        std::function<void()> before;
        const char* holdings;
        const char* after; // slot 3, balance, waiting
    } cases[] = {
        {"currency 500 and 0", {{0, 500}, {0, 0}}, nullptr, kUntouched, "slot3=-1 balance=600 waiting=0"},
        {"kind 1 on an equipped item keeps it, at its base again", {{1, 1}},
         [] { GameState::Statics().itemStates[0][1][1] = 2, GameState::Statics().itemStates[0][1][2] = 50; },
         "0/0 2/11 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0", "slot3=-1 balance=100 waiting=0"},
        {"kind 3 fills an unowned item without owning it", {{3, 2}}, nullptr,
         "0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/92 | 0/0 0/0 0/0", "slot3=-1 balance=100 waiting=0"},
        {"kind 4 with slot 3 empty equips it", {{4, 1}}, nullptr,
         "0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 2/91 0/0", "slot3=1 balance=100 waiting=0"},
        {"kind 4 with slot 3 taken only owns it", {{4, 1}},
         [] { GameState::Statics().profile->equippedItems[3] = 2; },
         "0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 0/0 0/0 | 0/0 1/91 0/0", "slot3=2 balance=100 waiting=0"},
        {"kind 2 at the item count and below 0 grant nothing", {{2, kItems}, {2, -1}}, nullptr, kUntouched,
         "slot3=-1 balance=100 waiting=0"},
        {"an empty list only clears the waiting count", {}, nullptr, kUntouched, "slot3=-1 balance=100 waiting=0"},
        {"a short entry and a bad column are skipped, the rest granted", {{1, 0}, {2, 1}, {0, 7}, {2, 2}},
         [] {
             // Without a value element, item 0 of category 0 can't take kind 1: it stays unowned
             // and is shown as "0/-".
             GameState::Statics().itemStates[0][0] = Array<int32_t>::New(2);
             // The base value of item 1 in category 1 is no longer a number, so {2, 1} is skipped
             // too. The two rewards around and after it still land: 100 + 7 = 107, and item 2
             // becomes 1/12.
             GameData::Statics().itemRecords[1][1][GameData::Statics().colStartAmount] = S("ten");
         },
         "0/- 0/0 0/0 | 0/0 0/0 1/12 | 0/0 0/0 0/0 | 0/0 0/0 0/0", "slot3=-1 balance=107 waiting=0"},
        {"another kind is skipped", {{5, 1}, {-1, 0}}, nullptr, kUntouched, "slot3=-1 balance=100 waiting=0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh state, so the table's order doesn't matter.
        Reset();
        SetRewards(c.rewards);
        if (c.before)
            c.before();
        m_Screen->GrantRewards();
        EXPECT_EQ(Holdings(), std::string(c.holdings) + " " + c.after);
        // Granting clears the waiting count but leaves the reward list at its length.
        EXPECT_EQ(GameState::Statics().recordHelpers->Length(), int32_t(c.rewards.size())) << "the list stays";
    }
}
