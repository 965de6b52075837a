// The prize-draw panel over the select screen: the weighted draw on a
// seeded random source, held item prizes leaving the table, the awards and
// what reaches the save file, and the touches that close the panel.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Aotrun;
using Game::EquipmentPanel;
using Game::GameData;
using Game::GameState;
using SelectScreen::RecordingMenu;
using ToolkitTest::FingerEvent;

namespace EquipmentPanelTesting
{

int32_t Limit(int32_t category, int32_t item)
{
    // The record keeps the limit as text; text that doesn't start with a number makes stoi throw.
    return std::stoi(GameData::Statics().itemRecords[category][item][GameData::Statics().colMaxAmount]->ToUtf8());
}
} // namespace EquipmentPanelTesting
using namespace EquipmentPanelTesting;

// Sets up a draw panel over a select menu. The tests fill a row of PrizeWeights, and the panel's
// prizeTable picks the row that Draw uses.
class EquipmentPanelTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        menu = StartMenu();
        panel = MakeDrawPanel(menu);
        Frame(); // the panel starts
        // Dropping what the start recorded lets the tests compare Sounds() and Blocks() with exact
        // lists.
        ForgetRecords();
    }
    // count draws, how often each prize came out.
    std::map<int32_t, int32_t> Histogram(int32_t count)
    {
        // Each draw really pays out, so currency and item states move along. A prize that never
        // came out has no key here, which is why the tests ask count() before at().
        std::map<int32_t, int32_t> drawn;
        for (int32_t i = 0; i < count; ++i)
        {
            panel->Draw();
            ++drawn[panel->prizeIndex];
        }
        return drawn;
    }
    void PanelFrame(const std::vector<FingerEvent>& touches, float dt = kFrame)
    {
        TouchFrame(touches);
        SceneBehavioursTest::Frame(dt, {panel->get_gameObject()});
    }

    Ref<RecordingMenu> menu;
    Ref<EquipmentPanel> panel;
};

TEST_F(EquipmentPanelTest, EachWeightedPrizeIsDrawnInProportionAndAZeroWeightNever)
{
    // The weights add up to 6, so 600 draws give about 100 of each prize with weight 1; the bounds
    // of 60 and 140 are over four standard deviations (about 9 each) away.
    EquipmentPanel::Statics().PrizeWeights[0] = Row({1, 1, 1, 0, 1, 1, 1});
    const std::map<int32_t, int32_t> drawn = Histogram(600);
    EXPECT_EQ(drawn.count(3), 0u) << "weight 0";
    for (int32_t prize : {0, 1, 2, 4, 5, 6})
    {
        ASSERT_EQ(drawn.count(prize), 1u) << prize;
        EXPECT_GT(drawn.at(prize), 60) << prize;
        EXPECT_LT(drawn.at(prize), 140) << prize;
    }
    EXPECT_EQ(GameState::GetCurrency(), 0 + drawn.at(0) * 500 + drawn.at(1) * 1000 + drawn.at(2) * 2500 +
                                            drawn.at(4) * 10000 + drawn.at(5) * 20000 + drawn.at(6) * 20000);
}

TEST_F(EquipmentPanelTest, AHeldItemPrizeLeavesTheSecondTableForTheRun)
{
    panel->prizeTable = 1;
    // Prize 6 holds 5 of the 6 parts and prize 0 the last, so the first draw landing on 6 relies
    // on the seeded source.
    EquipmentPanel::Statics().PrizeWeights[1] = Row({1, 0, 0, 0, 0, 0, 5, 0});
    Ref<Array<int32_t>> b = S().itemRefB;
    // itemRefB is a category and item pair. In itemStates, entry 1 is 0 for not owned, 1 for owned
    // and 2 for equipped; entry 2 is the amount.
    S().itemStates[b[0]][b[1]][1] = 0;
    panel->Draw();
    EXPECT_EQ(panel->prizeIndex, 6);
    EXPECT_EQ(S().itemStates[b[0]][b[1]][1], 1) << "owned";
    EXPECT_EQ(S().itemStates[b[0]][b[1]][2], Limit(b[0], b[1])) << "filled to its limit";
    const std::map<int32_t, int32_t> drawn = Histogram(50);
    EXPECT_EQ(drawn.count(6), 0u);
    EXPECT_EQ(EquipmentPanel::Statics().PrizeWeights[1][6], 0) << "until the program ends";

    // Nothing left to weigh: the target is 1, no prize reaches it, prize 0.
    EquipmentPanel::Statics().PrizeWeights[1] = Row({0, 0, 0, 0, 0, 0, 0, 0});
    // Earlier draws have paid out already, so only the gain of 100 is checked.
    const int32_t before = GameState::GetCurrency();
    panel->Draw();
    EXPECT_EQ(panel->prizeIndex, 0);
    EXPECT_EQ(GameState::GetCurrency(), before + 100);
    EXPECT_EQ(NameOf(panel->prizeImage->get_texture()), "prize 0");
}

TEST_F(EquipmentPanelTest, ItemAIsFilledAndEquippedInPlaceOfItsSlotsItem)
{
    panel->prizeTable = 1;
    // The only weight is on prize 5, so the draw gives it whatever the random number.
    EquipmentPanel::Statics().PrizeWeights[1] = Row({0, 0, 0, 0, 0, 7, 0, 0});
    Ref<Array<int32_t>> a = S().itemRefA;
    const int32_t category = a[0], item = a[1];
    // Item 1 starts equipped (2) and the prize not owned (0); the draw must turn these into 1 and
    // 2. The prize can't itself be item 1, or both checks would read the same entry.
    S().profile->equippedItems[category] = 1;
    S().itemStates[category][1][1] = 2;
    S().itemStates[category][item][1] = 0;
    panel->Draw();
    EXPECT_EQ(panel->prizeIndex, 5);
    EXPECT_EQ(S().itemStates[category][1][1], 1) << "the old item: owned";
    EXPECT_EQ(S().itemStates[category][item][1], 2);
    EXPECT_EQ(S().itemStates[category][item][2], Limit(category, item));
    EXPECT_EQ(S().profile->equippedItems[category], item);
    EXPECT_FALSE(panel->drawGroup->get_activeSelf());
    EXPECT_TRUE(panel->resultGroup->get_activeSelf());
    EXPECT_EQ(Sounds(), std::vector<int32_t>{0});

    // An empty slot: only the new item changes.
    S().profile->equippedItems[category] = -1;
    // With -1 in the slot there is no item to step down, so item 1 keeps its 1 while the prize
    // goes from 0 to 2.
    S().itemStates[category][item][1] = 0;
    panel->Draw();
    EXPECT_EQ(S().itemStates[category][item][1], 2);
    EXPECT_EQ(S().itemStates[category][1][1], 1);

    // rfind from position 0 returns 0 only when the text starts with the exception's name, so the
    // rest of the message may vary. The equipped item must survive the failed call.
    EXPECT_EQ(Raised([] { EquipmentPanel::SetEquippedItem(4, 1); }).rfind("System.IndexOutOfRangeException", 0), 0u);
    EXPECT_EQ(S().profile->equippedItems[category], item);
}

TEST_F(EquipmentPanelTest, TheAwardAndTheDrawReachTheFileAndSurviveARestart)
{
    panel->prizeTable = 1;
    EquipmentPanel::Statics().PrizeWeights[1] = Row({0, 0, 0, 0, 0, 0, 0, 9});
    ASSERT_TRUE(GameState::ClaimDailyDraw());
    Ref<Array<int32_t>> c = S().itemRefC;
    // Set in memory only; finding 70 after the restart shows that it was written out along with
    // the draw.
    S().profile->currency = 70;
    panel->Draw();
    const int32_t usesLeft = S().dailyUsesLeft;
    const std::vector<int32_t> drawTime = Values(S().dailyUseTime);

    Restart();
    for (int32_t section : {4, 5, 10})
        GameState::SyncSection(section, false);
    EXPECT_EQ(S().profile->currency, 70);
    EXPECT_EQ(S().itemStates[c[0]][c[1]][1], 1);
    EXPECT_EQ(S().itemStates[c[0]][c[1]][2], Limit(c[0], c[1]));
    EXPECT_EQ(S().dailyUseReady, 1);
    EXPECT_EQ(S().dailyUsesLeft, usesLeft);
    EXPECT_EQ(Values(S().dailyUseTime), drawTime);
    EXPECT_FALSE(GameState::ClaimDailyDraw()) << "the same period after the restart";

    // A currency prize of the first table is kept as well.
    panel->prizeTable = 0;
    EquipmentPanel::Statics().PrizeWeights[0] = Row({0, 0, 0, 1, 0, 0});
    // Prize 3 of the first table pays 5000, so 70 becomes 5070, and section 4 alone brings it
    // back.
    panel->Draw();
    Restart();
    GameState::SyncSection(4, false);
    EXPECT_EQ(S().profile->currency, 70 + 5000);
}

// After the first result, a touch that begins and ends closes the panel
// once 0.6 s have passed; one already down when the result showed never
// does.
TEST_F(EquipmentPanelTest, OnlyATouchBegunAfterTheGuardClosesThePanel)
{
    // Finger 0 is down before the draw, so its release doesn't count; finger 1 begins after the
    // result but also ends inside the guard.
    PanelFrame({{0, kBegan, 10, 10}});
    panel->Draw();
    PanelFrame({{0, kStationary, 10, 10}});
    PanelFrame({{0, kEnded, 10, 10}});
    PanelFrame({{1, kBegan, 20, 20}});
    PanelFrame({{1, kEnded, 20, 20}});
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf()) << "within the guard";
    // These 30 frames and the four since the draw must bring the delay to zero or below.
    for (int32_t frame = 0; frame < 30; ++frame)
        PanelFrame({});
    EXPECT_LE(panel->closeDelay, 0);

    PanelFrame({{2, kBegan, 30, 30}});
    EXPECT_TRUE(panel->tracking);
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
    // The draw's own sound is dropped, so sound 1 below comes from closing. Blocks() isn't
    // cleared, so its single false is the only entry since SetUp.
    Sounds().clear();
    PanelFrame({{2, kEnded, 30, 30}});
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->resultShown);
    EXPECT_FALSE(panel->tracking);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{1});
    EXPECT_EQ(Blocks(), std::vector<bool>{false}) << "the owner's input comes back";
}

TEST_F(EquipmentPanelTest, AHeldTouchWhenTheResultShowsNeverClosesThePanel)
{
    // The delay is zeroed before the draw; the panel then has to stay open because finger 0 was
    // down before the result, which is also why tracking stays false.
    panel->closeDelay = 0;
    PanelFrame({{0, kBegan, 10, 10}});
    panel->Draw();
    PanelFrame({{0, kStationary, 10, 10}});
    PanelFrame({{0, kEnded, 10, 10}});
    EXPECT_TRUE(panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->tracking);
}

TEST_F(EquipmentPanelTest, TheButtonsDrawAndClose)
{
    PanelFrame({{0, kBegan, 300, 300}});
    PanelFrame({{0, kEnded, 300, 300}});
    EXPECT_TRUE(panel->resultShown) << "draw button 1";
    EXPECT_FALSE(panel->drawGroup->get_activeSelf());
    // Puts the result away, so the next touch has to close the panel through its button and not as
    // a touch on the result.
    panel->SetResultShown(false);
    PanelFrame({{1, kBegan, 920, 520}});
    PanelFrame({{1, kEnded, 920, 520}});
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf()) << "the close button";
}
