// The result screen's set-up, showing and input on real touches and keys:
// the banner's bookkeeping, captions by language, the navigator's cells,
// the badges, the finger bound to the button it began on, the key moves,
// the five actions, and the delayed notices and prompt in real time.
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"
#include "Game/Toolkit/ScreenScale.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace ResultTest
{
namespace
{
using Game::GameState;
using Game::GuiPalette;
using Strings = std::vector<std::string>;
using ToolkitTest::FingerEvent;

constexpr int32_t kCanceled = 4;

class ResultScreenInputTest : public ResultScreenTest
{
protected:
    // Started, then shown as at the battle's end, with every button offered.
    void ShowAll()
    {
        StartScreen();
        screen->sideButtonEnabled = true;
        screen->Show(true);
        TakeCalls();
        ForgetRecords();
    }
    // The navigator's cell as "column,row".
    std::string Cell() const
    {
        return std::to_string(navigator->GetColumn()) + "," + std::to_string(navigator->GetRow());
    }
    Ref<Game::GridNavigator> navigator;
};

TEST_F(ResultScreenInputTest, TheBannerIsMadeOnAnyChangeWithoutOneAndRemovedWhenHidden)
{
    SetPlatform(1); // no ad SDK calls from the banner's own start-up
    GameState::Statics().adsEnabled = true;
    Game::BannerAdController::Statics().adsEnabled = true;
    MakeScreen();
    Frame();
    struct Step
    {
        bool state;
        int32_t banners;
    };
    // false first makes one; equal values change nothing; a live banner
    // goes on false; the next true makes a new one.
    const Step steps[] = {{false, 1}, {false, 1}, {true, 1}, {true, 1}, {false, 0}, {false, 0}, {true, 1}};
    for (const Step& step : steps)
    {
        screen->SetBannerVisible(BoxValue(step.state));
        Frame();
        EXPECT_EQ(Banners(), step.banners) << "after " << step.state;
    }
    // The controller's start-up pair leaves no banner; the battle's end shows one.
    Ref<Game::ResultScreen> first = screen;
    MakeScreen();
    Frame();
    screen->Show(true);
    screen->Show(false);
    Frame();
    EXPECT_EQ(Banners(), 1) << "only the first screen's";
    screen->Show(true);
    Frame();
    EXPECT_EQ(Banners(), 2);
}

TEST_F(ResultScreenInputTest, CaptionsFollowTheLanguageAndTheGapTheLayoutScale)
{
    struct Case
    {
        int32_t language;
        float scale;
        bool texts;
        float gap;
    };
    for (const Case& c : {Case{0, 1, true, 16}, Case{0, 1.5f, true, 24}, Case{2, 1, false, 8}, Case{4, 2, false, 16}})
    {
        SCOPED_TRACE(c.language);
        S().languageIndex = c.language;
        Game::ScreenScale::Statics().scaleX = c.scale;
        MakeScreen();
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(screen->captionTexts[i]->get_enabled(), c.texts) << "caption text " << i;
            EXPECT_EQ(screen->captionImages[i]->get_enabled(), !c.texts) << "caption image " << i;
        }
        for (int i = 5; i < 8; ++i)
            EXPECT_TRUE(screen->captionImages[i]->get_enabled()) << "caption image " << i << " is left alone";
        EXPECT_FLOAT_EQ(screen->captionGap, c.gap);
    }
}

TEST_F(ResultScreenInputTest, TheNavigatorStartsOnTheNextStageWhenOfferedAndSkipsADisabledSideButton)
{
    navigator = EnableNavigator();
    StartScreen();
    const GuiPalette::StaticFields& palette = GuiPalette::Statics();
    screen->buttonTextures[1]->set_color(palette.tint3);
    screen->buttonTextures[2]->set_color(palette.tint5);
    screen->buttonTextures[4]->set_enabled(false);
    screen->Show(true);
    EXPECT_EQ(Cell(), "0,0");
    EXPECT_EQ(navigator->GetRowCount(), 3);
    EXPECT_FALSE(navigator->IsEntryEnabled(0, 2)) << "the greyed side button";
    EXPECT_TRUE(navigator->IsEntryEnabled(0, 1));
    EXPECT_EQ(screen->buttonTextures[2]->get_color(), palette.tint5) << "keeps the disabled tint";
    EXPECT_EQ(screen->buttonTextures[1]->get_color(), palette.tint0);
    EXPECT_FALSE(navigator->IsEntryEnabled(1, 1));

    screen->buttonTextures[2]->set_color(palette.tint0);
    screen->buttonTextures[4]->set_enabled(true);
    screen->Show(true);
    EXPECT_EQ(Cell(), "1,1");
    EXPECT_EQ(navigator->GetRowCount(), 2);
    EXPECT_TRUE(navigator->IsEntryEnabled(0, 2));
}

TEST_F(ResultScreenInputTest, BadgesShowReadyTaskGroupsAndAnAffordableRefill)
{
    StartScreen();
    struct Case
    {
        int32_t currency;
        int32_t stock;
        bool taskBadge, refillBadge;
    };
    for (const Case& c : {Case{0, 1000000, false, false}, Case{1000000000, 1000000, true, false},
                          Case{1000000000, 0, true, true}, Case{0, 0, false, false}})
    {
        SCOPED_TRACE(std::to_string(c.currency) + " coins, stock " + std::to_string(c.stock));
        ResetState();
        S().profile->currency = c.currency;
        S().itemStates[0][S().profile->equippedItems[0]][2] = c.stock;
        screen->Show(true);
        EXPECT_EQ(screen->badgeImages[0]->get_enabled(), c.taskBadge);
        EXPECT_EQ(screen->badgeImages[1]->get_enabled(), c.refillBadge);
    }
}

// A press belongs to the finger and button it began on.
TEST_F(ResultScreenInputTest, OnlyAFingerLiftedOverTheButtonItBeganOnActs)
{
    ShowAll();
    // Begins outside, slides onto retry, lifts there.
    Touch({{0, kBegan, kEmptyX, kEmptyY}});
    Touch({{0, kMoved, ButtonX(0), ButtonY(0)}});
    Touch({{0, kEnded, ButtonX(0), ButtonY(0)}});
    Touch({});
    // Begins on retry, lifts over quit.
    Touch({{0, kBegan, ButtonX(0), ButtonY(0)}});
    EXPECT_EQ(screen->trackedButton, 0);
    Touch({{0, kMoved, ButtonX(3), ButtonY(3)}});
    Touch({{0, kEnded, ButtonX(3), ButtonY(3)}});
    Touch({});
    EXPECT_EQ(screen->trackedFingerId, -1) << "forgotten once no touch remains";
    // Begins on retry and is cancelled there.
    Touch({{0, kBegan, ButtonX(0), ButtonY(0)}});
    Touch({{0, kCanceled, ButtonX(0), ButtonY(0)}});
    Touch({});
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_TRUE(LoadsAsked().empty());
    EXPECT_TRUE(Scenes().empty());
    EXPECT_FALSE(screen->inputBlocked);

    Tap(3);
    EXPECT_EQ(TakeCalls(), (Strings{"restore time scale", "sound 1"}));
    EXPECT_EQ(Scenes(), Strings{"ChapterSelect@0.5"});
}

TEST_F(ResultScreenInputTest, EachButtonRunsItsAction)
{
    struct Case
    {
        int button;
        Strings calls;
        Strings scenes;
        Strings loads;
    };
    const Case cases[] = {
        {0, {"restore time scale", "sound 0"}, {}, {"Chapter1"}},
        {1, {"restore time scale", "sound 0"}, {"ChapterSelect@0.5"}, {}},
        {2, {"sound 0", "side panel 1"}, {}, {}},
        {3, {"restore time scale", "sound 1"}, {"ChapterSelect@0.5"}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        ResetState();
        ShowAll();
        ForgetLoads();
        Tap(c.button);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(Scenes(), c.scenes);
        EXPECT_EQ(LoadsAsked(), c.loads);
        EXPECT_TRUE(screen->inputBlocked) << "no further taps while leaving";
        EXPECT_EQ(S().seekNextStageOnReturn, c.button == 1);
        if (c.button != 2)
            continue;
        // The side panel: the button back at rest, the screen hidden, the banner kept.
        EXPECT_EQ(screen->buttonTextures[2]->get_color(), GuiPalette::Statics().tint0);
        EXPECT_FALSE(screen->buttons[2]->held);
        EXPECT_FALSE(screen->buttons[2]->tapped);
        EXPECT_FALSE(screen->screenRoot->get_activeSelf());
        EXPECT_TRUE(Unbox<bool>(screen->bannerState));
    }

    // A side button switched off takes no touch.
    ResetState();
    ShowAll();
    screen->sideButtonEnabled = false;
    Tap(2);
    EXPECT_EQ(TakeCalls(), Strings{});
}

// A request from another component runs once, in the next frame, before
// any input; the panel opens over the hidden screen.
TEST_F(ResultScreenInputTest, ARequestedSubPanelOpensOnceInTheNextFrame)
{
    ShowAll();
    screen->requestSubPanel = true;
    Touch({{0, kBegan, ButtonX(0), ButtonY(0)}});
    EXPECT_EQ(TakeCalls(), Strings{}) << "no sub-panel set: nothing opens";
    EXPECT_EQ(screen->trackedFingerId, -1) << "the frame ends before the touches";
    EXPECT_FALSE(screen->requestSubPanel);

    screen->subPanel = screen->sidePanel;
    screen->requestSubPanel = true;
    Touch({});
    EXPECT_EQ(TakeCalls(), Strings{"side panel 1"});
    EXPECT_TRUE(screen->inputBlocked);
    EXPECT_FALSE(screen->screenRoot->get_activeSelf());
    EXPECT_TRUE(Unbox<bool>(screen->bannerState)) << "the banner stays";
    EXPECT_FALSE(screen->requestSubPanel);
}

TEST_F(ResultScreenInputTest, TheNextStageLoadsDirectlyInTheSameChapterAndFadesToAnother)
{
    const Game::GameState::StaticFields& state = S();
    // Same chapter: stage 2 of chapter 1 is open.
    ShowAll();
    S().stageRecords[0][0][1][0] = 1;
    const std::string chapterScene = state.sceneNamesByMode[0][0]->ToUtf8();
    SetLoadedLevel(chapterScene);
    ForgetLoads();
    Tap(4);
    EXPECT_EQ(TakeCalls(), (Strings{"restore time scale", "sound 0"}));
    EXPECT_EQ(LoadsAsked(), Strings{chapterScene});
    EXPECT_TRUE(Scenes().empty());
    EXPECT_EQ(S().currentStage, 1);

    // The chapter's last stage: the next chapter's first, through the fade.
    ResetState();
    ShowAll();
    const int32_t last = S().stageRecords[0][0]->Length() - 1;
    S().currentStage = last;
    S().chapterUnlocksByMode[0][1] = 1;
    S().stageRecords[0][1][0][0] = 1;
    ForgetLoads();
    Tap(4);
    EXPECT_TRUE(LoadsAsked().empty());
    EXPECT_EQ(Scenes(), Strings{S().sceneNamesByMode[0][1]->ToUtf8() + "@0.5"});
    EXPECT_EQ(S().chapterByMode[0], 1);
    EXPECT_EQ(S().currentStage, 0);
}

TEST_F(ResultScreenInputTest, UpAndDownCrossColumnsAlikeAndSideStepsSoundOnlyWhenTheRowMoves)
{
    navigator = EnableNavigator();
    struct Case
    {
        const char* from;
        bool sideEnabled, nextEnabled;
        const char* to;
    };
    const Case cases[] = {
        {"1,1", true, true, "0,2"}, {"1,1", false, true, "0,1"}, {"1,0", true, true, "0,0"},
        {"0,0", true, true, "1,0"}, {"0,1", true, true, "1,1"}, {"0,2", true, false, "1,0"},
    };
    for (const char* key : {"up", "down"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(key) + " from " + c.from);
            ShowAll();
            navigator->SetEntryEnabled(0, 2, c.sideEnabled);
            navigator->SetEntryEnabled(1, 1, c.nextEnabled);
            navigator->Select(c.from[0] - '0', c.from[2] - '0');
            Release(key);
            EXPECT_EQ(Cell(), c.to);
            EXPECT_EQ(TakeCalls(), Strings{"sound 0"});
        }

    // Column 1 with the next stage off: one entry, so right stays and is silent.
    ShowAll();
    navigator->SetEntryEnabled(1, 1, false);
    navigator->Select(1, 0);
    navigator->RecountRows(1);
    Release("right");
    EXPECT_EQ(Cell(), "1,0");
    EXPECT_EQ(TakeCalls(), Strings{});
    navigator->Select(0, 0);
    navigator->RecountRows(0);
    Release("right");
    EXPECT_EQ(Cell(), "0,1");
    EXPECT_EQ(TakeCalls(), Strings{"sound 0"});
}

TEST_F(ResultScreenInputTest, TheConfirmKeyRunsTheSelectedCellsAction)
{
    navigator = EnableNavigator();
    ShowAll();
    navigator->Select(0, 2);
    Release("x");
    EXPECT_EQ(TakeCalls(), (Strings{"sound 0", "side panel 1"}));
    ShowAll();
    navigator->Select(1, 0);
    Release("x");
    EXPECT_EQ(TakeCalls(), (Strings{"restore time scale", "sound 1"}));
    EXPECT_TRUE(navigator->entries->get_Count() == 0) << "a leaving action clears the navigator";
}

// The notice and the prompt wait 0.75 s of real time, also while the
// game stands still; a pending notice with nothing left keeps the screen
// inert until it is cleared.
TEST_F(ResultScreenInputTest, PanelsOpenAfterTheirDelayInRealTime)
{
    ShowAll();
    KeltoEngine::Time::set_timeScale(0);
    screen->openedChapters = Array<int32_t>::New({-1, 2, -1, 0});
    screen->ShowNextUnlockNotice();
    EXPECT_TRUE(screen->unlockNoticePending);
    Wait(0.7f);
    EXPECT_FALSE(notice->get_gameObject()->get_activeSelf());
    Wait(0.1f);
    ASSERT_TRUE(notice->get_gameObject()->get_activeSelf());
    EXPECT_EQ(notice->ownerKind, 1);
    EXPECT_EQ(TextOf(notice->chapterText), Game::GameData::Statics().chapterTitles[1][2]->ToUtf8());
    EXPECT_EQ(Values(screen->openedChapters), (std::vector<int32_t>{-1, -1, -1, 0}));
    EXPECT_TRUE(screen->inputBlocked) << "the notice hides the screen";
    screen->ShowNextUnlockNotice();
    EXPECT_FALSE(screen->unlockNoticePending) << "nothing left";

    // Pending with nothing left: no taps, no keys.
    notice->Show(false);
    screen->ShowScreen(true, true);
    screen->unlockNoticePending = true;
    Wait(1.0f);
    Tap(3);
    Release("x");
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_FALSE(notice->get_gameObject()->get_activeSelf());
    screen->ShowNextUnlockNotice();

    // The prompt, due now.
    S().linkOfferCountdown = 0;
    screen->RequestPromptPanel();
    Wait(0.7f);
    EXPECT_EQ(TakeCalls(), Strings{});
    Wait(0.1f);
    EXPECT_EQ(TakeCalls(), (Strings{"prompt open 1", "prompt show 1"}));
    EXPECT_TRUE(screen->inputBlocked) << "the prompt hides the screen";
    EXPECT_TRUE(screen->promptPanelPending) << "until the prompt closes";
}

// A scene without a tagged player: the screen and the notice work on,
// silently.
TEST_F(ResultScreenInputTest, WithoutAPlayerTheScreenAndTheNoticeAreSilent)
{
    KeltoEngine::Object::DestroyImmediate(KeltoEngine::GameObject::Find("Player"_s));
    ShowAll();
    EXPECT_FALSE(screen->player);
    EXPECT_FALSE(notice->player);
    screen->openedChapters = Array<int32_t>::New({0, -1, -1, 0});
    screen->ShowNextUnlockNotice();
    Wait(0.8f);
    ASSERT_TRUE(notice->get_gameObject()->get_activeSelf());
    TapClose();
    EXPECT_FALSE(notice->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(screen->inputBlocked);
    Tap(3);
    EXPECT_EQ(TakeCalls(), Strings{"restore time scale"});
    EXPECT_EQ(Scenes(), Strings{"ChapterSelect@0.5"});
    EXPECT_EQ(Log().Text().find("Exception"), std::string::npos) << Log().Text();
}

TEST_F(ResultScreenInputTest, ThePromptIsRequestedOnlyWhenDueUnansweredAndAllowed)
{
    struct Case
    {
        int32_t countdown, answered;
        bool suppressed, requested;
    };
    for (const Case& c : {Case{0, 0, false, true}, Case{1, 0, false, false}, Case{-2, 0, false, true},
                          Case{0, 1, false, false}, Case{0, 0, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.countdown) + " " + std::to_string(c.answered) + " " +
                     std::to_string(c.suppressed));
        ShowAll();
        S().linkOfferCountdown = c.countdown;
        S().linkOfferUsed = c.answered;
        S().linkOfferSuppressed = c.suppressed;
        screen->RequestPromptPanel();
        EXPECT_EQ(screen->promptPanelPending, c.requested);
    }
}
} // namespace
} // namespace ResultTest
