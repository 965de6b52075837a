// The offer screen over the real video offer and the video-ads fake on the
// virtual clock: the return scene and the ways out, a completed video paying
// and using up the last view, other results only ending the playing state,
// input ignored while a video plays, the key highlight following the held
// back button, the handler's subscription, an unsupported service; and the
// balance screen's differences.
#include "Game/Menus/Tests/OfferScreenFixture.h"

#include "Game/Battle/Dialogs/ItemSuggestScreen.h"
#include "Game/Battle/Dialogs/TutorialFlow.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/SceneUtilities/Ads/VideoAdEvents.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace OfferTest
{
namespace
{
using Game::GameState;
using KeltoEngine::Color;
using Strings = std::vector<std::string>;

// Six starting points, each run on both screens: previousSceneName gives the way in, a tap on the
// back button the way out. A screen is left either by a faded change or by a direct load, so one
// of the two lists is empty in every row.
TEST_F(OfferScreenTest, TheReturnSceneIsCutFromThePreviousSceneAndEachWayOutLoadsIt)
{
    const struct
    {
        // The name is cut at its first underscore: Chapter2_Tablet_Extra becomes Chapter2, while
        // Shop has none and stays whole. An empty name is logged as an error and leaves
        // returnSceneName as it was, which is why the preset Shop survives and no preset gives
        // null.
        const char* previous;
        const char* preset; // returnSceneName as the scene set it
        const char* returnScene;
        bool errorLogged;
        Strings fades; // fade-panel changes
        Strings loads; // direct level loads
    } kCases[] = {
        {"Chapter2_Tablet_Extra", nullptr, "Chapter2", false, {"Chapter2@0.5"}, {}},
        {"Shop", nullptr, "Shop", false, {"Shop@0.5"}, {}},
        {"Title_Tablet", nullptr, "Title", false, {}, {"Title"}},
        {"", "Shop", "Shop", true, {"Shop@0.5"}, {}},
        // No return scene known at all: the title scene.
        {"", nullptr, "(null)", true, {}, {"Title"}},
        // Opened before any faded change (the title opens the offer at
        // once): the base scene would start the game over, so the title.
        {"Base", nullptr, "Base", false, {}, {"Title"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.previous + std::string(" / ") + (c.preset ? c.preset : "no preset"));
        for (bool balance : {false, true})
        {
            SCOPED_TRACE(balance ? "balance screen" : "offer screen");
            Log().Clear();
            ForgetRecords();
            ForgetLoads();
            Ref<Game::OfferScreen> offer;
            Ref<Game::BalanceScreen> other;
            if (balance)
                other = MakeBalance(c.previous);
            else
                offer = MakeOffer(c.previous);
            // MakeOffer and MakeBalance have already woken the screen, so the preset goes in
            // afterwards and Awake is called a second time; with an empty previous name it must
            // not overwrite the preset.
            if (c.preset)
            {
                // As if the scene had set it before the screen woke.
                if (balance)
                {
                    other->returnSceneName = System::String::New(c.preset);
                    other->Awake();
                }
                else
                {
                    offer->returnSceneName = System::String::New(c.preset);
                    offer->Awake();
                }
            }
            Ref<System::String> chosen = balance ? other->returnSceneName : offer->returnSceneName;
            EXPECT_EQ(chosen ? chosen->ToUtf8() : "(null)", c.returnScene);
            EXPECT_EQ(Log().Contains("no previous scene"), c.errorLogged);
            Step();
            TakeCalls();
            Tap(kBackX, kBackY);
            EXPECT_EQ(TakeCalls(), Strings{"sound 3"});
            EXPECT_EQ(Scenes(), c.fades);
            EXPECT_EQ(LoadsAsked(), c.loads);
            EXPECT_EQ(GameState::Statics().previousSceneName->ToUtf8(), c.previous)
                << "the screens leave previousSceneName to the fade";
            KeltoEngine::Object::DestroyImmediate(screenObject);
        }
    }
}

// Follows one video from tap to payment. The playing state spans both the video and the reward
// panel, and the reward of 5 is credited only when the panel's button is tapped: currency goes
// from 0 to 5, views left from 1 to 0.
TEST_F(OfferScreenTest, ACompletedVideoPaysTheRewardAndUsesUpTheLastView)
{
    GameState::StaticFields& s = GameState::Statics();
    s.videoOffersLeft = 1;
    s.profile->currency = 0;
    Game::SaveStore::Remove("currency"_s);
    Ref<RecordingOfferScreen> screen = StartOffer("Shop");
    ASSERT_TRUE(screen->videoButtonTexture->get_gameObject()->get_activeSelf()) << "the fake's video is ready";
    EXPECT_FALSE(screen->startHiddenObject->get_activeSelf());
    EXPECT_TRUE(screen->videoOffer->get_enabled());
    EXPECT_EQ(TextOf(screen->balanceText), "0");
    // Asked before SavedCurrency, which reloads the store from disk and would lose the unsaved 0.
    EXPECT_EQ(Game::SaveStore::GetInt("currency"_s, -1), 0) << "the refresh with 0 wrote section 4";
    EXPECT_EQ(SavedCurrency(), -1) << "but no file yet";

    Tap(kVideoX, kVideoY);
    EXPECT_EQ(TakeCalls(), Strings{"sound 0"});
    EXPECT_TRUE(screen->videoPlaying);
    EXPECT_EQ(Plugins::GetVideoAdService().GetShowCount(), 1);
    // While the video plays and its panel waits, the back button and the
    // confirm key do nothing.
    Tap(kBackX, kBackY);
    Release("x");
    // Four frames more than cover the two of the fake's video, so the panel must be up by then.
    for (int frame = 0; frame < 4; ++frame)
        Step();
    ASSERT_TRUE(screen->videoOffer->rewardPanel->get_activeSelf()) << "the reward panel after the video";
    EXPECT_TRUE(screen->videoPlaying) << "the reward is handed out on the panel's tap";
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(Scenes(), Strings{});
    EXPECT_EQ(LoadsAsked(), Strings{});

    Tap(kRewardX, kRewardY);
    EXPECT_FALSE(screen->videoPlaying);
    EXPECT_EQ(TakeCalls(), Strings{"sound 3"});
    EXPECT_EQ(TextOf(screen->balanceText), "5");
    EXPECT_EQ(s.profile->currency, 5);
    EXPECT_EQ(s.videoOffersLeft, 0);
    EXPECT_EQ(screen->videoOffer->remainingViews, 0) << "the offer shows the new count";
    EXPECT_FALSE(screen->videoOffer->offerActive) << "and offers nothing more";
    EXPECT_EQ(screen->videoOffer->panelTexts->get_Count(), 2) << "its texts kept";

    // No further video: the button stays hidden and a tap there starts none.
    for (int frame = 0; frame < 5; ++frame)
        Step();
    EXPECT_FALSE(screen->videoButtonTexture->get_gameObject()->get_activeSelf());
    EXPECT_EQ(SavedCurrency(), 5) << "the reward reached the save file";
}

// Neither result leads to the reward panel: no panel button is tapped, yet the playing state ends,
// with currency, views and label as before.
TEST_F(OfferScreenTest, ResultsZeroAndOneOnlyEndThePlayingState)
{
    Services::VideoAdConfig config;
    config.showFrames = 2;
    // Handed out in turn: 0 for the first video, 1 for the second.
    config.results = {0, 1};
    UseVideoAds(config);
    GameState::StaticFields& s = GameState::Statics();
    s.videoOffersLeft = 2;
    s.profile->currency = 7;
    Ref<RecordingOfferScreen> screen = StartOffer("Shop");
    for (int32_t result : {0, 1})
    {
        SCOPED_TRACE(result);
        // In the second round the button may be hidden until the next video is ready, so up to ten
        // frames are given; StartOffer has already done this waiting for the first.
        for (int frame = 0; frame < 10 && !screen->videoButtonTexture->get_gameObject()->get_activeSelf(); ++frame)
            Step();
        TakeCalls();
        Tap(kVideoX, kVideoY);
        EXPECT_TRUE(screen->videoPlaying);
        for (int frame = 0; frame < 4; ++frame)
            Step();
        EXPECT_FALSE(screen->videoPlaying);
        EXPECT_EQ(TakeCalls(), Strings{"sound 0"}) << "the tap's sound only";
        EXPECT_EQ(s.profile->currency, 7);
        EXPECT_EQ(s.videoOffersLeft, 2);
        EXPECT_EQ(TextOf(screen->balanceText), "7");
    }
    EXPECT_EQ(Plugins::GetVideoAdService().GetShowCount(), 2);
}

// The highlight reacts to the finger going down, the scene change to the finger going up, so the
// tap is split here into two separate steps.
TEST_F(OfferScreenTest, HoldingBackMovesTheHighlightHomeBeforeTheTapLeaves)
{
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    Ref<RecordingOfferScreen> screen = StartOffer("Shop");
    ASSERT_EQ(navigator->entries->Count(), 1) << "the back button alone";
    EXPECT_EQ(navigator->GetColumn(), 0);
    EXPECT_EQ(navigator->GetRow(), 0);

    // The highlight starts away from the back button's cell at 0, 0 and with a saved colour of its
    // own, so that the checks below show a real move.
    navigator->SetColumn(1);
    navigator->SetRow(2);
    const Color marker(0.9f, 0, 0, 1);
    navigator->SetSavedColor(marker);
    Step({{0, kBegan, kBackX, kBackY}});
    EXPECT_EQ(navigator->GetColumn(), 0);
    EXPECT_EQ(navigator->GetRow(), 0);
    EXPECT_EQ(navigator->GetSavedColor(), Game::GuiPalette::Statics().tint0);
    EXPECT_EQ(Scenes(), Strings{}) << "held, not yet tapped";
    Step({{0, kEnded, kBackX, kBackY}});
    EXPECT_EQ(Scenes(), Strings{"Shop@0.5"});
    EXPECT_EQ(navigator->entries->Count(), 0) << "leaving clears the grid";

    // The confirm key leaves as well.
    ForgetRecords();
    KeltoEngine::Object::DestroyImmediate(screenObject);
    StartOffer("Shop");
    Release("x");
    EXPECT_EQ(Scenes(), Strings{"Shop@0.5"});
}

// Three outcomes in order of precedence for leaving towards the dialog scene: a pending dialog
// opens it, otherwise unowned items open the suggestions, otherwise the stage's own scene is
// loaded.
TEST_F(OfferScreenTest, TheDialogSceneOpensOnlyWithADialogPendingElseSuggestionsOrTheStage)
{
    GameState::StaticFields& s = GameState::Statics();
    s.currentMode = 1;
    s.chapterByMode[1] = 1;
    const std::string chapterScene = s.sceneNamesByMode[1][1]->ToUtf8();
    Game::TutorialFlow::StaticFields& tutorial = Game::TutorialFlow::Statics();
    const std::string suggestions = std::string(Game::ItemSuggestScreen::kSceneName) + "@0.5";
    struct Case
    {
        const char* name;
        bool pending;
        bool everythingOwned;
        std::string scene;
    };
    const Case cases[] = {
        {"a pending dialog", true, false, "Dialog@0.5"},
        {"an item to suggest", false, false, suggestions},
        {"nothing left to suggest", false, true, chapterScene + "@0.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForgetRecords();
        // Minus one in both slots means nothing drawn; it is set again in each round because the
        // statics outlast the screen.
        Game::ItemSuggestScreen::Statics().suggestedItems = Array<int32_t>::New({-1, -1});
        // Entry 1 of each item's state array marks it as owned; the items of both categories are
        // set alike, so either all of them or none can be suggested.
        for (int32_t category = 0; category < 2; ++category)
            for (Ref<Array<int32_t>> item : *s.itemStates[category])
                item[1] = c.everythingOwned ? 1 : 0;
        // Starts false so that the true expected after the tap must come from the screen; that
        // holds in all three cases, with or without a pending dialog.
        tutorial.dialogFlag = false;
        tutorial.dialogsWithFlag = New<Game::TutorialFlow::IdList>();
        if (c.pending)
            tutorial.dialogsWithFlag->Add(7);
        Ref<RecordingOfferScreen> screen = StartOffer("Dialog_Tablet");
        Tap(kBackX, kBackY);
        EXPECT_TRUE(tutorial.dialogFlag);
        EXPECT_EQ(Scenes(), Strings{c.scene});
        // The suggestions are drawn only on the way to the stage.
        Ref<Array<int32_t>> picked = Game::ItemSuggestScreen::Statics().suggestedItems;
        // True for the middle case alone: the pending dialog and the full collection both leave -1
        // in the two slots.
        EXPECT_EQ(picked[0] != -1 || picked[1] != -1, !c.pending && !c.everythingOwned);
        KeltoEngine::Object::DestroyImmediate(screenObject);
    }
    Game::TutorialFlow::Statics() = Game::TutorialFlow::StaticFields{};
}

// One switch decides whether the screen enables its offer, makes its video button, starts the
// service and subscribes its handler.
TEST_F(OfferScreenTest, WithVideoOffersOffTheScreenNeitherStartsTheServiceNorListens)
{
    GameState::StaticFields& s = GameState::Statics();
    // The order matters: both passes share one service, which must still be uninitialised in the
    // first, and the second initialises it.
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        s.videoOffersEnabled = enabled;
        Ref<RecordingOfferScreen> screen = StartOffer("Shop");
        EXPECT_EQ(screen->videoOffer->get_enabled(), enabled);
        EXPECT_EQ(screen->videoButton.Get() != nullptr, enabled);
        EXPECT_EQ(Plugins::GetVideoAdService().IsInitialized(), enabled);
        // The result is raised directly on the offer, with no video shown. Result 0 only clears
        // the playing flag, so the flag tells whether a handler was listening: still true with
        // offers off, false with them on.
        screen->videoPlaying = true;
        screen->videoOffer->RaiseResult(0);
        EXPECT_EQ(screen->videoPlaying, !enabled) << "the handler is subscribed only with video offers on";

        // Disabled, the screen listens no more.
        screen->videoPlaying = true;
        // Deactivating the object is what unsubscribes; the flag is set to true again first, as
        // the result above has cleared it in the second pass.
        screenObject->SetActive(false);
        screen->videoOffer->RaiseResult(0);
        EXPECT_TRUE(screen->videoPlaying);
        KeltoEngine::Object::DestroyImmediate(screenObject);
        EXPECT_FALSE(Log().Contains("Exception"));
    }
}

// StartOffer uses up its ten frames here, because the button never shows, and returns the screen
// all the same.
TEST_F(OfferScreenTest, AnUnsupportedServiceHidesTheVideoButtonAndBackStillWorks)
{
    Services::VideoAdConfig config;
    config.supported = false;
    UseVideoAds(config);
    Ref<RecordingOfferScreen> screen = StartOffer("Shop");
    EXPECT_FALSE(screen->videoButtonTexture->get_gameObject()->get_activeSelf());
    Tap(kVideoX, kVideoY);
    EXPECT_FALSE(screen->videoPlaying) << "a hidden button is no button";
    EXPECT_EQ(Plugins::GetVideoAdService().GetShowCount(), 0);
    Tap(kBackX, kBackY);
    EXPECT_EQ(Scenes(), Strings{"Shop@0.5"});
}

// Where the balance screen differs from the offer screen.
TEST_F(OfferScreenTest, TheBalanceScreenHasNoVideoNoKeysNoNavigatorAndNoDialogBranch)
{
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    navigator->Reset();
    GameState::StaticFields& s = GameState::Statics();
    s.profile->currency = 12;
    // The same action on both screens, with the fades each should cause. In the dialog row the
    // offer screen goes by way of the suggestions, the balance screen straight to Dialog.
    const struct
    {
        const char* action;
        Strings offerScenes;
        Strings balanceScenes;
    } kCases[] = {
        {"confirm key", {"Shop@0.5"}, {}},
        {"video tap", {}, {}},
        // The starting items leave some to suggest on the way to the stage.
        {"back tap to the dialog scene", {std::string(Game::ItemSuggestScreen::kSceneName) + "@0.5"}, {"Dialog@0.5"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.action);
        for (bool balance : {false, true})
        {
            SCOPED_TRACE(balance ? "balance screen" : "offer screen");
            ForgetRecords();
            // Emptied for each run, so the count of 0 or 1 below belongs to the screen just made.
            navigator->Reset();
            // The action's wording steers the test: the word dialog picks the previous scene, and
            // the two exact strings further down pick the input, anything else being a back tap.
            // Rewording a row can change what it does.
            const bool dialog = std::string(c.action).find("dialog") != std::string::npos;
            const char* previous = dialog ? "Dialog" : "Shop";
            Ref<KeltoEngine::GUIText> label;
            if (balance)
            {
                label = MakeBalance(previous)->balanceText;
                Step();
                EXPECT_EQ(navigator->entries->Count(), 0) << "nothing registered";
            }
            else
            {
                label = StartOffer(previous)->balanceText;
                EXPECT_EQ(navigator->entries->Count(), 1);
            }
            EXPECT_EQ(TextOf(label), "12") << "both show the balance";
            TakeCalls();
            if (std::string(c.action) == "confirm key")
                Release("x");
            else if (std::string(c.action) == "video tap")
                Tap(kVideoX, kVideoY);
            else
                Tap(kBackX, kBackY);
            EXPECT_EQ(Scenes(), balance ? c.balanceScenes : c.offerScenes);
            if (std::string(c.action) == "video tap")
            {
                // Neither screen changes scene on this tap, so the sound is what tells a button
                // that took it from a spot with no button at all.
                EXPECT_EQ(TakeCalls(), balance ? Strings{} : Strings{"sound 0"});
            }
            KeltoEngine::Object::DestroyImmediate(screenObject);
        }
    }
}
} // namespace
} // namespace OfferTest
