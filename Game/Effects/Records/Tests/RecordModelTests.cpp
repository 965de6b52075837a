// The record state of the game state: the own record's conversions, and
// entries and rewards filled from a reply's record tables by the queue's
// readers.
#include "Game/Effects/Records/AdEventController.h"
#include "Game/Effects/Records/RecordEntry.h"
#include "Game/Effects/Records/RecordLogic.h"
#include "Game/Effects/Records/RewardEntry.h"
#include "Game/Effects/Records/Tests/RecordsTestFixture.h"
#include "Game/State/GameState.h"

using namespace RecordsTest;
using Game::GameState;
using Game::RecordEntry;

namespace
{
using RecordModelTest = RecordsTest::RecordsTest;

// The order is that of the saved recordValues array: icon, badge, then the five stats.
// StoreOwnRecord is checked against it, so a field moved here breaks the comparison with Saved().
std::vector<int32_t> Numbers(const Ref<RecordEntry>& e)
{
    return {e->iconIndex, e->badgeIndex, e->stat1, e->stat2, e->stat3, e->stat4, e->stat5};
}
// Copies the state's array into a vector, so a result taken earlier doesn't follow later writes.
// Its length is that of the saved array, which lets a comparison catch a missing pad as well as a
// wrong value.
std::vector<int32_t> Saved()
{
    Ref<Array<int32_t>> values = GameState::Statics().recordValues;
    return std::vector<int32_t>(values->Data(), values->Data() + values->Length());
}
} // namespace

TEST_F(RecordModelTest, TheOwnRecordGoesBetweenTheStateAndNewEntries)
{
    // With nothing stored yet the id is an empty string, not null; ToUtf8 is called on it
    // directly.
    Ref<RecordEntry> unregistered = GameState::LoadOwnRecord();
    EXPECT_EQ(unregistered->playerId->ToUtf8(), "");
    EXPECT_EQ(Numbers(unregistered), std::vector<int32_t>(7, 0));

    unregistered->iconIndex = 5;
    EXPECT_EQ(Saved(), std::vector<int32_t>(7, 0)) << "a loaded entry is a copy";
    // Two loads in a row give two different objects, so no caller can change another's entry.
    EXPECT_NE(GameState::LoadOwnRecord().Get(), GameState::LoadOwnRecord().Get());

    Ref<RecordEntry> own = New<RecordEntry>();
    own->playerId = S("p-9");
    own->iconIndex = 3;
    own->badgeIndex = 9;
    own->stat1 = 10;
    own->stat2 = 20;
    own->stat3 = 30;
    // One negative stat shows that storing and loading keep the sign.
    own->stat4 = -40;
    own->stat5 = 50;
    GameState::StoreOwnRecord(own);
    EXPECT_EQ(GameState::Statics().recordName->ToUtf8(), "p-9");
    EXPECT_EQ(Saved(), (std::vector<int32_t>{3, 9, 10, 20, 30, -40, 50}));
    Ref<RecordEntry> back = GameState::LoadOwnRecord();
    EXPECT_EQ(back->playerId->ToUtf8(), "p-9");
    EXPECT_EQ(Numbers(back), Numbers(own));

    // A short array from an old save reads with zeros and is padded on store.
    GameState::Statics().recordValues = Array<int32_t>::New(3);
    // Only index 0 of the three is set, so 4 comes back as the icon and the other six numbers read
    // 0, whether their index lies inside the short array or past its end.
    GameState::Statics().recordValues[0] = 4;
    EXPECT_EQ(Numbers(GameState::LoadOwnRecord()), (std::vector<int32_t>{4, 0, 0, 0, 0, 0, 0}));
    GameState::StoreOwnRecord(own);
    EXPECT_EQ(Saved(), (std::vector<int32_t>{3, 9, 10, 20, 30, -40, 50}));
}

TEST_F(RecordModelTest, EntriesAndRewardsFillFromAReplysRecordTables)
{
    // The readers of each field, as the record screen fills its entries.
    Ref<KeltoEngine::GameObject> object = NewObject("RecordService", {}, {});
    Ref<Game::RecordLogic> logic = object->AddComponent<Game::RecordLogic>();
    logic->service = object->AddComponent<Game::AdEventController>();
    // The row has two values that don't come through as sent: badge 11 and stat3 -3 are both read
    // as 0 below, while the other numbers arrive unchanged.
    Ref<System::Collections::Hashtable> row = Game::AdEventController::DecodeTable(
        S(R"({"id": "a", "icon": 2, "badge": 11, "stat1": 1, "stat2": 2, "stat3": -3, "stat4": 4, "stat5": 5,)"
          R"( "label": "Coins", "kind": 0, "amount": 300})"));
    Ref<RecordEntry> entry = New<RecordEntry>();
    // A new entry has a null id, unlike the empty string of a loaded own record.
    EXPECT_FALSE(entry->playerId);
    EXPECT_EQ(Numbers(entry), std::vector<int32_t>(7, 0));
    // The numbers in the reader names don't follow the fields: GetField8 reads the icon and
    // GetField3 the badge. Check the key each one reads before reordering these lines.
    entry->playerId = logic->GetField2(row);
    entry->iconIndex = logic->GetField8(row);
    entry->badgeIndex = logic->GetField3(row);
    entry->stat1 = logic->GetField9(row);
    entry->stat2 = logic->GetField5(row);
    entry->stat3 = logic->GetField6(row);
    entry->stat4 = logic->GetField10(row);
    entry->stat5 = logic->GetField11(row);
    EXPECT_EQ(entry->playerId->ToUtf8(), "a");
    EXPECT_EQ(Numbers(entry), (std::vector<int32_t>{2, 0, 1, 2, 0, 4, 5}));
    Ref<Game::RewardEntry> reward = New<Game::RewardEntry>();
    EXPECT_EQ(reward->rewardKind, 0);
    EXPECT_FALSE(reward->label);
    reward->label = logic->GetField12(row);
    reward->rewardKind = logic->GetField13(row);
    reward->amount = logic->GetField14(row);
    EXPECT_EQ(reward->label->ToUtf8(), "Coins");
    EXPECT_EQ(reward->rewardKind, 0);
    EXPECT_EQ(reward->amount, 300);
}
