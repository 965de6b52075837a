// The main mode's pause panel on real touches and keys: its banner while
// shown, the three commands by touch and by the confirm key on their grid
// rows, the key highlight following the finger, and the options panel
// opened over it showing it again on close.
#include "Game/Battle/Dialogs/Tests/DialogsTestFixture.h"

#include "Game/Battle/Dialogs/OptionsPanel.h"
#include "Game/Battle/PausePanel.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace DialogsTest
{
namespace
{
using Game::GameState;
using Game::PausePanel;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using ToolkitTest::FingerEvent;

constexpr float kButtonX = 480; // the middle of each button

class PausePanelTest : public DialogsFixture
{
protected:
    void SetUp() override
    {
        DialogsFixture::SetUp();
        MakePlayer();
    }
    // The panel built (and woken), its start-up run, then shown as the
    // controller shows it when the battle pauses.
    void Build()
    {
        options = MakeOptionsPanel();
        pause = MakePausePanel(options);
        Frame(kFrame, {}); // Start finds the player
        pause->Show(true);
        TakeCalls();
    }
    // One frame of the panel with these touches.
    void Touch(std::vector<FingerEvent> events)
    {
        TouchFrame(events);
        pause->Update();
    }
    void Tap(float y)
    {
        Touch({{0, kBegan, kButtonX, y}});
        Touch({{0, kEnded, kButtonX, y}});
    }
    // A key released in the panel's frame (the editor platform answers keys).
    void Release(const char* key)
    {
        Key(key, true);
        Frame(kFrame, {pause->get_gameObject()});
        Key(key, false);
        Frame(kFrame, {pause->get_gameObject()});
    }
    static int32_t Banners()
    {
        return KeltoEngine::Object::FindObjectsOfType(TypeObjectOf<Game::BannerAdController>())->Length();
    }

    Ref<Game::OptionsPanel> options;
    Ref<PausePanel> pause;
};

TEST_F(PausePanelTest, TheBannerIsAskedForOnceWhileShownAndAgainAfterItWasDestroyed)
{
    SetPlatform(1); // no ad SDK calls from the banner's own start-up
    GameState::Statics().adsEnabled = true;
    Game::BannerAdController::Statics().adsEnabled = true;
    Build();
    EXPECT_EQ(Banners(), 1);
    Ref<GameObject> first = pause->banner;
    pause->Show(true);
    EXPECT_EQ(Banners(), 1) << "a live banner is kept";
    EXPECT_EQ(pause->banner.Get(), first.Get());

    pause->Show(false);
    Frame(kFrame, {});
    EXPECT_EQ(Banners(), 0);
    EXPECT_FALSE(pause->banner) << "the destroyed banner compares equal to null";
    pause->Show(false);
    EXPECT_EQ(Banners(), 1) << "with none held a banner is asked for, hidden or not";
    EXPECT_TRUE(pause->banner);
    EXPECT_FALSE(pause->get_gameObject()->get_activeSelf());

    // Ads off: every show asks and gets nothing.
    GameState::Statics().adsEnabled = false;
    KeltoEngine::Object::Destroy(pause->banner);
    Frame(kFrame, {});
    for (bool shown : {true, true, false})
    {
        pause->Show(shown);
        EXPECT_FALSE(pause->banner);
        EXPECT_EQ(Banners(), 0);
    }
}

TEST_F(PausePanelTest, TouchedButtonsRunTheirCommandsAndOnlyTheFirstOfOverlappingOnes)
{
    Build();
    Tap(Layout::kResumeY + 30);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "pause panel 0"}));
    Tap(Layout::kGiveUpY + 30);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 1", "give up"}));
    Tap(100);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "a miss";

    // All three under the finger: resume alone is handled.
    pause->optionsButtonTexture->set_pixelInset(Rect(380, Layout::kResumeY, 200, 60));
    pause->giveUpButtonTexture->set_pixelInset(Rect(380, Layout::kResumeY, 200, 60));
    Tap(Layout::kResumeY + 30);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"sound 0", "pause panel 0"}));
    EXPECT_EQ(pause->giveUpButtonTexture->get_color(), Game::GuiPalette::Statics().tint0) << "not even tinted";
}

TEST_F(PausePanelTest, TheKeyHighlightFollowsAHeldButtonUnlessItIsThereAlready)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    Build();
    EXPECT_EQ(navigator->GetRow(), 0) << "resume starts highlighted";
    EXPECT_EQ(navigator->entries->Count(), 3);
    Touch({}); // the highlight starts on resume
    const Color marker(0.9f, 0.0f, 0.0f, 1.0f);
    navigator->SetSavedColor(marker);
    Touch({{0, kBegan, kButtonX, Layout::kResumeY + 30}});
    EXPECT_EQ(navigator->GetSavedColor(), marker) << "already on resume: not selected again";

    Touch({{0, kEnded, kButtonX, Layout::kResumeY + 30}});
    NextFrame();
    TakeCalls();
    Touch({{0, kBegan, kButtonX, Layout::kOptionsY + 30}});
    EXPECT_EQ(navigator->GetRow(), 1);
    EXPECT_EQ(navigator->GetSavedColor(), Game::GuiPalette::Statics().tint0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "held, not yet tapped";
}

TEST_F(PausePanelTest, TheConfirmKeyRunsTheCommandOfRowsZeroToTwoOnly)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    SetPlatform(0); // an editor platform: key releases count
    Build();
    Release("down");
    EXPECT_EQ(navigator->GetRow(), 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 0"});
    Release("up");
    Release("up");
    EXPECT_EQ(navigator->GetRow(), 2) << "wrapping";
    TakeCalls();

    struct Case
    {
        int32_t row;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"sound 0", "pause panel 0"}},
        {2, {"sound 1", "give up"}},
        {3, {}},
    };
    for (const Case& c : cases)
    {
        pause->Show(true);
        navigator->SetRow(c.row);
        Release("x");
        EXPECT_EQ(TakeCalls(), c.calls) << "row " << c.row;
        if (c.row == 2)
        {
            EXPECT_EQ(navigator->entries->Count(), 0) << "give up clears the grid";
        }
    }
}

TEST_F(PausePanelTest, OptionsOpenOverThePanelAndShowItAgainOnClose)
{
    Ref<Game::GridNavigator> navigator = UseNavigator();
    Build();
    EXPECT_FALSE(options->get_gameObject()->get_activeSelf()) << "woken once, then hidden";
    EXPECT_NE(options->menuButtons[0].Get(), nullptr);

    Tap(Layout::kOptionsY + 30);
    EXPECT_FALSE(pause->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(options->get_gameObject()->get_activeSelf());
    EXPECT_EQ(options->ownerMode, 1);
    EXPECT_EQ(options->owner.Get(), pause.Get());
    EXPECT_EQ(navigator->entries->Count(), 15) << "the options panel's grid";
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 0"});

    options->Cancel();
    EXPECT_TRUE(pause->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(options->get_gameObject()->get_activeSelf());
    EXPECT_EQ(navigator->entries->Count(), 3) << "the pause panel's grid again";
    EXPECT_EQ(navigator->GetRow(), 0);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"sound 1"}) << "the options panel's sound, through the player";
}
} // namespace
} // namespace DialogsTest
