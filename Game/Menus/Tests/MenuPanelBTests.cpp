// The two-button panel placed over the select screen in the test scene: its
// navigator column, the finger leading the cursor, the input switch against
// the editor key, overlapping buttons, and a second tap during the fade.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Menus/MenuPanelB.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::MenuPanelB;
using KeltoEngine::Rect;
using SelectScreen::RecordingMenu;
using ToolkitTest::FingerEvent;

// The fixture stacks a live two-button panel on a started select screen menu. Touches go through
// Step or Tap to the panel, and the effects are read back from the recorded scenes, sounds and
// block calls and from the shared navigator.
class MenuPanelBTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        navigator = EnableNavigator();
        menu = StartMenu();
        Ref<KeltoEngine::GameObject> root = New<KeltoEngine::GameObject>("Panel B"_s);
        // The object stays inactive until both button textures are set, so the panel does not wake
        // with empty slots.
        root->SetActive(false);
        panel = root->AddComponent<MenuPanelB>();
        panel->buttonTextures[0] = ChildTexture(root, "First", Rect(300, 200, 200, 100));
        panel->buttonTextures[1] = ChildTexture(root, "Second", Rect(600, 200, 200, 100));
        root->SetActive(true);
        // The owner has to be known before it can be blocked. The navigator is built after the
        // panel's first frame, and the records are cleared last, so each test begins with empty
        // lists.
        panel->SetOwner(menu->get_gameObject());
        panel->SetOwnerBlocked(true);
        Frame(); // the panel starts
        panel->BuildNavigator();
        ForgetRecords();
    }
    void Step(const std::vector<FingerEvent>& touches)
    {
        // Touches are fed in before the frame that reads them, and that frame runs the panel's
        // object alone.
        TouchFrame(touches);
        SceneBehavioursTest::Frame(kFrame, {panel->get_gameObject()});
    }
    void Tap(float x, float y)
    {
        // A tap needs two frames, since the press moves the cursor and the release acts. x 350
        // falls in the first button (300 to 500) and x 650 in the second (600 to 800).
        Step({{0, kBegan, x, y}});
        Step({{0, kEnded, x, y}});
    }

    Ref<Game::GridNavigator> navigator;
    Ref<RecordingMenu> menu;
    Ref<MenuPanelB> panel;
};

TEST_F(MenuPanelBTest, TheSecondButtonStartsHighlightedAndAHeldFirstButtonTakesTheCursor)
{
    EXPECT_EQ(panel->owner, Ref<Game::ItemScrollMenu>(menu));
    EXPECT_TRUE(menu->inputLocked) << "the menu under the panel is blocked";
    EXPECT_EQ(navigator->GetColumn(), 0);
    EXPECT_EQ(navigator->GetRow(), 1);
    Step({{0, kBegan, 350, 250}});
    EXPECT_EQ(navigator->GetRow(), 0) << "before any tap";
    EXPECT_TRUE(Scenes().empty());
    Step({{0, kEnded, 350, 250}});
    EXPECT_EQ(Scenes(), std::vector<std::string>{"PreBattle@0.5"});
    EXPECT_EQ(Sounds(), std::vector<int32_t>{Game::ItemScrollMenu::kBackSound});
    EXPECT_EQ(S().sceneChangeMark, 1);
    // After the restart the mark is read back through section 15, so the tap must have saved it
    // and not just set it in memory.
    Restart();
    Game::GameState::SyncSection(15, false);
    EXPECT_EQ(S().sceneChangeMark, 1) << "the launch mark reached the file";
}

TEST_F(MenuPanelBTest, DisabledInputIgnoresTapsButTheEditorKeyStillActs)
{
    panel->inputDisabled = true;
    Tap(650, 250);
    EXPECT_TRUE(Scenes().empty());
    EXPECT_EQ(navigator->GetRow(), 1) << "no finger leads the cursor";
    // The key acts on the navigator's current row, not on a finger position, and inputDisabled
    // does not hold it back. Row 1 is still selected from the set-up, so the second button's scene
    // follows.
    SetPlatform(7);
    Key("x", true);
    SceneBehavioursTest::Frame(kFrame, {panel->get_gameObject()});
    Key("x", false);
    SceneBehavioursTest::Frame(kFrame, {panel->get_gameObject()});
    EXPECT_EQ(Scenes(), std::vector<std::string>{"Title@0.5"}) << "the exit scene, row 1";
    EXPECT_EQ(Sounds(), std::vector<int32_t>{Game::ItemScrollMenu::kClickSound});
    panel->EnableInput();
    EXPECT_FALSE(panel->inputDisabled);
}

TEST_F(MenuPanelBTest, OverlappingButtonsGoToTheLowerIndex)
{
    // With equal rectangles one touch hits both buttons. Index 0 wins for the scene as well as for
    // the cursor.
    panel->buttonTextures[1]->set_pixelInset(panel->buttonTextures[0]->get_pixelInset());
    Tap(350, 250);
    EXPECT_EQ(Scenes(), std::vector<std::string>{"PreBattle@0.5"});
    EXPECT_EQ(navigator->GetRow(), 0);
}

// Through the real fade panel: the second tap plays again and marks again,
// and the fade loads the scene once.
TEST_F(MenuPanelBTest, ASecondTapDuringTheFadeRepeatsSoundAndMarkButLoadsOnce)
{
    Ref<Game::FadePanel> fade = MakePanel();
    S().instance->fadePanel = fade;
    Tap(350, 250);
    // The mark is cleared between the taps, otherwise the 1 left by the first tap would hide
    // whether the second one set it again.
    S().sceneChangeMark = 0;
    Tap(350, 250);
    EXPECT_EQ(Sounds(), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(S().sceneChangeMark, 1);
    // Sixty frames let the fade run to its load, and a second request would show up as a second
    // entry.
    for (int32_t frame = 0; frame < 60; ++frame)
        PanelFrame(fade);
    EXPECT_EQ(LoadsAsked(), std::vector<std::string>{"PreBattle"});
}

TEST_F(MenuPanelBTest, CloseUnblocksTheMenuAndDestroysThePanel)
{
    // The object is fetched before Close, while the panel can still be asked for it. The reference
    // turns false once the object is destroyed, which is checked a frame later.
    Ref<KeltoEngine::GameObject> object = panel->get_gameObject();
    panel->Close();
    EXPECT_EQ(Blocks(), std::vector<bool>{false});
    EXPECT_FALSE(menu->inputLocked);
    Frame();
    EXPECT_FALSE(object) << "destroyed";
}
