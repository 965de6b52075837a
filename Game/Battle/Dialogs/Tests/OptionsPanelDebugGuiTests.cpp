// The options panel's debug menu through the GUI pass: drawn only while
// on, its buttons' actions on the game state, and the close button giving
// the touches back to the panel.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/IMGUI/GUIEventType.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::GameState;
using Game::OptionsPanel;
using KeltoEngine::GameObject;

// Each test starts with a title-mode panel already open in a debug build, so the menu is on, and
// drives it through Pass, which names a button by the start of its text. The buttons write to the
// game state's statics, which outlive a test, so what they replace is saved in SetUp and put back
// in TearDown.
class OptionsPanelDebugGuiTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        GameState::StaticFields& state = GameState::Statics();
        // Taken before the fresh profile goes in below, so TearDown can hand back the same object.
        m_Profile = Handle<Game::PlayerProfile>(state.profile.Get());
        m_Date = Handle<Array<int32_t>>(state.promptStartDate.Get());
        m_Prompt[0] = state.linkOfferUsed;
        m_Prompt[1] = state.linkOfferCountdown;
        m_Prompt[2] = state.promptsLeft;
        state.profile = New<Game::PlayerProfile>();
        // A known start, so the currency clicks can be checked to the exact sum.
        state.profile->currency = 100;
        state.debugToggleA = state.debugToggleB = state.debugToggleC = state.debugToggleE = false;
        panel = MakeOptionsPanel(true);
        Ref<GameObject> title = New<GameObject>("Title"_s);
        title->AddComponent<RecordingTitleMenu>();
        // Shown before it is opened, because the panel wakes on its first SetVisible.
        panel->SetVisible(true); // a debug build: the menu is on from the start
        panel->Open(title, 0);
    }
    void TearDown() override
    {
        GameState::StaticFields& state = GameState::Statics();
        state.profile = m_Profile.Get();
        state.promptStartDate = m_Date.Get();
        state.linkOfferUsed = m_Prompt[0];
        state.linkOfferCountdown = m_Prompt[1];
        state.promptsLeft = m_Prompt[2];
        // Putting the statics back does not touch the save store, so the keys are removed there
        // too, or a later test could read them.
        Game::SaveStore::Remove("linkOfferUsed"_s);
        Game::SaveStore::Remove("linkOfferCountdown"_s);
        DialogsFixture::TearDown();
    }
    // One GUI pass clicking the button whose text starts with click.
    std::vector<std::string> Pass(const std::string& click = "")
    {
        // The drawn list grows with each GUI pass, so it is emptied first. The recording panel
        // empties Click() when it finds its button, so text left over after the pass means that no
        // button matched.
        Drawn().clear();
        Click() = click;
        GUIEvent(kGUILayout);
        EXPECT_TRUE(Click().empty()) << "no button " << click;
        // Returned as a copy, so a result a test keeps is not changed by its next pass.
        return Drawn();
    }
    static bool Has(const std::vector<std::string>& drawn, const std::string& text)
    {
        // Compares whole entries: labels carry the prefix "label " and buttons do not, so "Close"
        // matches only the button.
        return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
    }

    Ref<OptionsPanel> panel;

private:
    Handle<Game::PlayerProfile> m_Profile;
    Handle<Array<int32_t>> m_Date;
    int32_t m_Prompt[3] = {};
};

TEST_F(OptionsPanelDebugGuiTest, TheMenuIsDrawnOnlyWhileOn)
{
    EXPECT_TRUE(panel->showDebugGui);
    EXPECT_TRUE(panel->debugGuiBehaviour->get_enabled());
    const std::vector<std::string> drawn = Pass();
    ASSERT_FALSE(drawn.empty());
    // rfind with position 0 is a starts-with test, leaving the language after the prefix open.
    EXPECT_EQ(drawn[0].rfind("label Language: ", 0), 0u) << drawn[0];
    EXPECT_TRUE(Has(drawn, "Close"));
    EXPECT_TRUE(Has(drawn, "label Flags"));

    // Only the flag is cleared here, not the behaviour, so the empty pass shows that the flag
    // alone stops the drawing.
    panel->showDebugGui = false;
    EXPECT_EQ(Pass(), std::vector<std::string>{});
    EXPECT_EQ(GameState::Statics().profile->currency, 100);
}

TEST_F(OptionsPanelDebugGuiTest, TheButtonsChangeTheGameState)
{
    GameState::StaticFields& state = GameState::Statics();
    Pass("Debug all");
    EXPECT_TRUE(state.debugToggleA && state.debugToggleB && state.debugToggleC);
    EXPECT_FALSE(state.debugToggleE) << "not the no-damage flag";
    // A further pass without a click, so that the texts are drawn after the flags changed.
    const std::vector<std::string> drawn = Pass();
    EXPECT_TRUE(Has(drawn, "Flag A True") && Has(drawn, "Flag B True")) << "the labels show the new values";

    // Finds the button reading "Flag A True" by its start. It turns off debugToggleB, while the
    // object that follows is debugObjectA.
    Pass("Flag A");
    EXPECT_FALSE(state.debugToggleB);
    EXPECT_FALSE(panel->debugObjectA->get_activeSelf()) << "its object follows";
    Pass("No damage");
    EXPECT_TRUE(state.debugToggleE);

    // From 100 to 100100, then to 200100: the click adds to the currency instead of setting it.
    Pass("Currency");
    EXPECT_EQ(state.profile->currency, 100100);
    Pass("Currency");
    EXPECT_EQ(state.profile->currency, 200100) << "exactly 100000 a click";
    Pass("Full counts");
    for (int32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(state.profile->defeatsBySlot[slot], 999);

    // Set away from 0 first, so that the reset can be seen.
    state.linkOfferUsed = 1;
    state.linkOfferCountdown = 6;
    Pass("Prompt reset");
    EXPECT_EQ(state.linkOfferUsed, 0);
    EXPECT_EQ(state.linkOfferCountdown, 0) << "the result screen asks for its prompt at its next chance";
    EXPECT_EQ(Game::SaveStore::GetInt("linkOfferUsed"_s), 0) << "stored";
    EXPECT_FALSE(SaveFileWritten()) << "the store only";

    Pass("Date reset");
    EXPECT_EQ(state.promptStartDate->Length(), 3);
    EXPECT_EQ(state.promptStartDate[0], 2013);
    Pass("Counter reset");
    EXPECT_EQ(state.promptsLeft, 9);
    EXPECT_FALSE(Log().Contains("Exception"));
}

TEST_F(OptionsPanelDebugGuiTest, LowQualityDimsBothQualityButtons)
{
    // The panel woke with the navigator off and so has none, and RefreshAllColors changes no tint
    // without one.
    panel->navigator = UseNavigator();
    Pass("Low quality");
    EXPECT_EQ(panel->editedSettings[3], 0);
    EXPECT_EQ(GameState::GetQualityLevel(), 0);
    panel->RefreshAllColors();
    const KeltoEngine::Color dim = Game::GuiPalette::Statics().tint5;
    // The two buttons stand for levels 1 and 2, so level 0 lights neither.
    EXPECT_EQ(panel->qualityButtonTextures[0]->get_color(), dim);
    EXPECT_EQ(panel->qualityButtonTextures[1]->get_color(), dim);
}

TEST_F(OptionsPanelDebugGuiTest, CloseGivesTheTouchesBack)
{
    // A tap takes three panel frames: finger down, finger up, then one without touches. The point
    // is the middle of the 120 x 50 tab, here 300, 585.
    auto TapTab1 = [&] {
        TouchFrame({{0, kBegan, Layout::ButtonX(1) + 60, Layout::kTabY + 25}});
        panel->Update();
        TouchFrame({{0, kEnded, Layout::ButtonX(1) + 60, Layout::kTabY + 25}});
        panel->Update();
        NextFrame();
        panel->Update();
    };
    TapTab1();
    EXPECT_EQ(panel->currentPage, 0) << "the menu takes the touches";
    Pass("Close");
    EXPECT_FALSE(panel->showDebugGui);
    EXPECT_FALSE(panel->debugGuiBehaviour->get_enabled());
    // The same tap now changes the page, which proves that the first one hit the tab and was held
    // back by the menu.
    TapTab1();
    EXPECT_EQ(panel->currentPage, 1);
}
} // namespace
} // namespace DialogsTest
