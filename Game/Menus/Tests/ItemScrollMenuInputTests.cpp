// The chapter select screen's input step as traces of injected touches and
// editor keys on the virtual clock (50 frames a second, a fixed step of
// 0.02 s): taps, drags, flicks and long presses on the carousel, the side
// buttons, tabs and stage buttons, and the key cursor's moves.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameState;
using Game::GuiPalette;
using Game::ItemScrollMenu;
using KeltoEngine::Rect;
using SelectScreen::RecordingMenu;
using ToolkitTest::FingerEvent;

namespace ItemScrollMenuInputTesting
{
// On the centred card, and inside the carousel but off every card part and
// tab.
constexpr float kCardX = 568, kCardY = 320, kOffCardY = 130;
} // namespace ItemScrollMenuInputTesting
using namespace ItemScrollMenuInputTesting;

class ItemScrollMenuInputTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        KeltoEngine::Time::set_fixedDeltaTime(0.02f);
    }
    // The menu started and its first frame run, which lands the start's
    // scroll to the selected card.
    Ref<RecordingMenu> Start()
    {
        menu = StartMenu();
        Step();
        return menu;
    }
    // One frame of the menu with these touch events.
    void Step(const std::vector<FingerEvent>& touches = {})
    {
        TouchFrame(touches);
        SceneBehavioursTest::Frame(kFrame, {menu->get_gameObject()});
    }
    void Tap(float x, float y)
    {
        Step({{0, kBegan, x, y}});
        Step({{0, kEnded, x, y}});
    }
    // A key released in the next frame (down in the frame before).
    void Press(const char* key)
    {
        Key(key, true);
        SceneBehavioursTest::Frame(kFrame, {menu->get_gameObject()});
        Key(key, false);
        SceneBehavioursTest::Frame(kFrame, {menu->get_gameObject()});
    }
    void Settle()
    {
        for (int32_t frame = 0; frame < 60 && menu->scrollPending; ++frame)
            Step();
        ASSERT_FALSE(menu->scrollPending);
    }
    KeltoEngine::Color PictureColor() { return Part(menu, menu->selectedChapter[0], "Picture")->get_color(); }
    float Offset() { return menu->scrollOffset[S().currentMode]; }

    Ref<RecordingMenu> menu;
};

TEST_F(ItemScrollMenuInputTest, ATapOnTheCentredCardOpensItAndOneReleasedElsewhereOnlyRestoresItsTint)
{
    Start();
    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kEnded, kCardX, kOffCardY}}); // no x movement: no flick
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView);
    EXPECT_EQ(PictureColor(), GuiPalette::Statics().tint0);
    EXPECT_EQ(menu->touchFingerId, -1);

    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kEnded, kCardX + 6, kCardY}}); // within the drag and flick thresholds
    EXPECT_EQ(menu->view, ItemScrollMenu::Statics().StageView);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{ItemScrollMenu::kClickSound});
}

// Exactly the threshold does not drag; beyond it the carousel follows the
// finger one to one, stops at its bound and snaps on release.
TEST_F(ItemScrollMenuInputTest, ADragFollowsTheFingerWithinTheBoundsAndSnapsOnRelease)
{
    Start();
    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kMoved, kCardX - 8, kCardY}});
    EXPECT_FALSE(menu->isDragging);
    EXPECT_FLOAT_EQ(Offset(), 0);
    Step({{0, kMoved, kCardX - 30, kCardY}});
    EXPECT_TRUE(menu->isDragging);
    EXPECT_FLOAT_EQ(Offset(), -30) << "the whole movement since the finger rested";
    Step({{0, kMoved, kCardX - 230, kCardY}});
    EXPECT_FLOAT_EQ(Offset(), -230);
    EXPECT_FLOAT_EQ(CentreX(Part(menu, 0, "Picture")), kScreenCentre - 230);
    Step({{0, kMoved, kCardX + 400, kCardY}});
    EXPECT_FLOAT_EQ(Offset(), menu->maxScroll) << "clamped";
    Step({{0, kMoved, kCardX - 200, kCardY}});
    EXPECT_FLOAT_EQ(Offset(), menu->maxScroll - 600);
    Step({{0, kEnded, kCardX - 200, kCardY}});
    EXPECT_EQ(menu->selectedChapter[0], 2) << "the nearest card";
    EXPECT_TRUE(menu->scrollEased);
    Settle();
    EXPECT_FLOAT_EQ(Offset(), -2 * kPitch);
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView) << "a drag opens nothing";
}

TEST_F(ItemScrollMenuInputTest, AFlickMovesTheCarouselOnceAndSnaps)
{
    Start();
    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kStationary, kCardX, kCardY}});
    Step({{0, kEnded, kCardX - 150, kCardY}});
    // The flick's 150 pixels at once, then the first eased step back.
    EXPECT_EQ(menu->selectedChapter[0], 1);
    EXPECT_FLOAT_EQ(menu->pendingScroll, -(kPitch - 150) / 2);
    EXPECT_FLOAT_EQ(Offset(), -150 - (kPitch - 150) / 2);
    Settle();
    EXPECT_FLOAT_EQ(Offset(), -kPitch);
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView);
}

// 0.76 s of rest (38 fixed steps) is a long press: the card tints, no drag
// follows, and only a release on the card opens it.
TEST_F(ItemScrollMenuInputTest, ALongPressTintsTheCardBlocksDragsAndOpensOnlyOverTheCard)
{
    for (bool overCard : {false, true})
    {
        Start();
        Step({{0, kBegan, kCardX, kCardY}});
        for (int32_t frame = 1; frame < 37; ++frame)
            Step({{0, kStationary, kCardX, kCardY}});
        EXPECT_FALSE(menu->isLongPress) << "0.74 s";
        Step({{0, kStationary, kCardX, kCardY}});
        EXPECT_TRUE(menu->isLongPress) << "0.76 s";
        EXPECT_EQ(PictureColor(), GuiPalette::Statics().tint3);
        Step({{0, kMoved, kCardX - 60, kCardY}});
        EXPECT_FALSE(menu->isDragging);
        EXPECT_FLOAT_EQ(Offset(), 0);
        Step({{0, kEnded, kCardX - 60, overCard ? kCardY : kOffCardY}});
        EXPECT_EQ(menu->view, overCard ? ItemScrollMenu::Statics().StageView : ItemScrollMenu::ChapterView);
        EXPECT_FALSE(menu->isLongPress);
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(ItemScrollMenuInputTest, ASecondFingerNeverScrolls)
{
    Start();
    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kStationary, kCardX, kCardY}, {1, kBegan, 800, kCardY}});
    Step({{0, kStationary, kCardX, kCardY}, {1, kMoved, 300, kCardY}});
    Step({{0, kStationary, kCardX, kCardY}, {1, kEnded, 100, kCardY}});
    EXPECT_FLOAT_EQ(Offset(), 0);
    EXPECT_FALSE(menu->isDragging);
    EXPECT_EQ(menu->touchFingerId, 0);
}

TEST_F(ItemScrollMenuInputTest, TabsWaitForTheSnapButBackActsAndHoldsTheExtraButtonsOff)
{
    Start();
    Step({{0, kBegan, kCardX, kCardY}});
    Step({{0, kEnded, kCardX - 150, kCardY}});
    ASSERT_TRUE(menu->scrollPending && menu->scrollEased);
    Tap(590, 525); // mode tab 1
    EXPECT_EQ(S().currentMode, 0) << "ignored while the carousel snaps";
    Settle();
    Tap(590, 525);
    EXPECT_EQ(S().currentMode, 1);

    // The extra button laid over the back button: only back acts.
    const int32_t page = S().nextMenuPage;
    menu->extraTexture->set_pixelInset(menu->backTexture->get_pixelInset());
    menu->pendingScroll = -100;
    menu->scrollPending = menu->scrollEased = true;
    Tap(40, 600);
    EXPECT_EQ(Scenes(), std::vector<std::string>{"Title@0.5"});
    EXPECT_EQ(S().nextMenuPage, page) << "the extra menu was not asked for";
    EXPECT_EQ(Sounds().back(), ItemScrollMenu::kBackSound);
}

TEST_F(ItemScrollMenuInputTest, StageButtonsStartOpenStagesCallTheHookForLockedOnesAndHoldTheScroll)
{
    S().stageRecords[0][0][1][0] = 0;
    Start();
    menu->OpenChapter();
    ForgetRecords();
    const Rect first = menu->stageButtons[0]->texture->get_pixelInset();
    const Rect second = menu->stageButtons[1]->texture->get_pixelInset();
    const float x1 = second.get_x() + 10, y1 = second.get_y() + 10;

    menu->pendingScroll = -50;
    menu->scrollPending = true;
    Step({{0, kBegan, x1, y1}});
    EXPECT_FLOAT_EQ(Offset(), 0) << "a held stage button ends the step";
    Step({{0, kEnded, x1, y1}});
    EXPECT_EQ(Locked(), std::vector<std::string>{"stage"});
    EXPECT_EQ(menu->stageButtons[1]->texture->get_color(), GuiPalette::Statics().tint0);
    EXPECT_TRUE(Scenes().empty());
    Step();
    EXPECT_FLOAT_EQ(Offset(), -50) << "applied once the button is let go";

    Tap(first.get_x() + 10, first.get_y() + 10);
    EXPECT_EQ(Scenes(), std::vector<std::string>{"PreBattle@0.5"});
    EXPECT_EQ(S().currentStage, 0);
    EXPECT_TRUE(menu->inputLocked);
    Tap(second.get_x() + 10, second.get_y() + 10);
    EXPECT_EQ(Locked().size(), 1u) << "a locked screen takes no input";
}

TEST_F(ItemScrollMenuInputTest, WithoutTouchesTheTouchStateClearsAndASnapGoesOn)
{
    Start();
    menu->touchFingerId = 3;
    menu->isDragging = menu->isLongPress = true;
    menu->holdTime = 1;
    menu->pendingScroll = -100;
    menu->scrollPending = menu->scrollEased = true;
    Step();
    EXPECT_EQ(menu->touchFingerId, -1);
    EXPECT_FALSE(menu->isDragging || menu->isLongPress);
    EXPECT_FLOAT_EQ(Offset(), -50);
    EXPECT_TRUE(menu->scrollPending);
}

// The editor's keys (platform 7) walk the cursor: Down goes tabs, cards,
// side buttons, tabs (on the current mode's tab row) in the chapter view and
// first line, second line, side buttons in the stage view; Left and Right
// wrap within a line of stages and over the shown cards.
TEST_F(ItemScrollMenuInputTest, KeysWalkTheCursorBetweenRowsAndWrapWithinThem)
{
    SetPlatform(7);
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    Start();
    const auto at = [&] { return std::to_string(navigator->GetColumn()) + "," + std::to_string(navigator->GetRow()); };
    const struct
    {
        const char* key;
        const char* cell;
    } chapter[] = {{"down", "1,0"}, {"down", "3,0"}, {"down", "0,0"}, {"up", "3,0"}, {"up", "1,0"}, {"up", "0,0"},
                   {"right", "0,1"}, {"right", "0,2"}, {"down", "1,0"}, {"left", "1,7"}, {"down", "3,0"},
                   {"down", "0,2"}};
    EXPECT_EQ(at(), "0,0");
    for (const auto& move : chapter)
    {
        Press(move.key);
        EXPECT_EQ(at(), move.cell) << move.key;
    }
    EXPECT_EQ(S().currentMode, 1) << "the tab row 2 is mode 1";
    EXPECT_EQ(menu->selectedChapter[1], 7) << "Left on the first card wrapped to the last";

    menu->SelectModeTab(0);
    menu->OpenChapter();
    const struct
    {
        const char* key;
        const char* cell;
    } stage[] = {{"left", "2,4"}, {"right", "2,0"}, {"down", "2,5"}, {"left", "2,9"}, {"right", "2,5"},
                 {"down", "3,0"}, {"down", "2,0"}, {"up", "3,0"},  {"up", "2,5"},   {"up", "2,0"}};
    EXPECT_EQ(at(), "2,0");
    for (const auto& move : stage)
    {
        Press(move.key);
        EXPECT_EQ(at(), move.cell) << move.key;
    }
    Press("x");
    EXPECT_EQ(Scenes(), std::vector<std::string>{"PreBattle@0.5"}) << "the key confirms the cursor's stage";
}

TEST_F(ItemScrollMenuInputTest, TheConfirmKeyOpensTheCardAndLeavesByTheSideButtons)
{
    SetPlatform(7);
    EnableNavigator();
    Start();
    Press("down");
    Press("x");
    EXPECT_EQ(menu->view, ItemScrollMenu::Statics().StageView);
    Press("down");
    Press("down");
    Press("x"); // back, at column 3 row 0
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView);

    SetPlatform(8);
    Press("x");
    EXPECT_TRUE(Scenes().empty()) << "the player's platform has no editor keys";
}
