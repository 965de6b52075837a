// The shop screen's controller over recording panels: the key navigation
// between its five areas as one table, the shop list's highlight requests,
// a drag of the list and a busy screen holding input back, Play and Back,
// the rewarded videos through the real offer and the video-ads fake, and
// the partners found by name.
#include "Game/Menus/Shop/Tests/ShopScreenFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/SceneUtilities/Ads/VideoAdOffer.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/GuiPalette.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <string>
#include <vector>

namespace ShopScreenTest
{
namespace
{
using Game::AdEventMenu;
using Game::GameState;
using OfferTest::TakeCalls;
using Strings = std::vector<std::string>;

// A place in the navigator's grid: the area is its column (0 Play, 1 the action, 2 the tabs, 3
// buy, 4 Back) and the row counts within that area. Comparison and printing let EXPECT_EQ check it
// and show it on failure.
struct Cell
{
    int32_t area, row;
    bool operator==(const Cell&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& cell)
{
    return out << "(" << cell.area << ", " << cell.row << ")";
}

class AdEventMenuTest : public ShopScreenFixture
{
protected:
    Cell At() const { return {navigator->GetColumn(), navigator->GetRow()}; }
    // Places the highlight directly, without a key press, so a case can start from any cell.
    void Put(Cell cell)
    {
        navigator->Select(cell.area, cell.row);
        navigator->RecountRows(cell.area);
    }

    // Filled from EnableNavigator by the tests that use keys or the highlight; the others leave it
    // null.
    Ref<Game::GridNavigator> navigator;
};

// All cases share one screen. Each sets the buy button, the selected row and the highlight itself
// before its key, so no case depends on where the one before it ended.
TEST_F(AdEventMenuTest, KeysMoveBetweenTheFiveAreasAndActOnTheHighlightedOne)
{
    navigator = EnableNavigator();
    StartScreen();
    ASSERT_EQ(navigator->entries->Count(), 8) << "Play, action, four tabs, buy, Back";
    EXPECT_EQ(At(), (Cell{0, 0}));
    const int32_t rows = S().itemStates[1]->Length();
    // The row cases need at least two items: with one, row 1 would not exist and wrapping to the
    // last row could not be told from staying put.
    ASSERT_GT(rows, 1);
    const std::string last = std::to_string(rows - 1);

    // The buy area can be hidden in two ways, by its texture or by its whole object, and the
    // navigation has to skip it for both.
    enum Buy
    {
        Shown,
        TextureOff,
        ObjectOff
    };
    const struct
    {
        const char* what;
        Cell from;
        Buy buy;
        const char* key;
        int32_t selectedRow; // of the shop list's category 1
        Cell to;
        // The complete list of recorded calls, in order. An empty list means the key had no effect
        // that the panels could hear, not even a sound.
        Strings calls;
    } kCases[] = {
        // Up and down; the tab area always shows the current category (1).
        {"up from Play to buy", {0, 0}, Shown, "up", 0, {3, 0}, {"sound 0"}},
        {"up from Play, buy texture off", {0, 0}, TextureOff, "up", 0, {2, 1}, {"sound 0"}},
        {"up from Play, buy object off", {0, 0}, ObjectOff, "up", 0, {2, 1}, {"sound 0"}},
        {"down from Play", {0, 0}, Shown, "down", 0, {1, 0}, {"sound 0"}},
        {"up from the action", {1, 0}, Shown, "up", 0, {0, 0}, {"sound 0"}},
        {"down from the action to the category's tab", {1, 0}, Shown, "down", 0, {2, 1}, {"sound 0"}},
        {"up from a tab", {2, 3}, Shown, "up", 0, {1, 0}, {"sound 0"}},
        {"down from a tab to buy", {2, 3}, Shown, "down", 0, {3, 0}, {"sound 0"}},
        {"down from a tab, buy hidden", {2, 3}, TextureOff, "down", 0, {0, 0}, {"sound 0"}},
        {"up from buy", {3, 0}, Shown, "up", 0, {2, 1}, {"sound 0"}},
        {"down from buy", {3, 0}, Shown, "down", 0, {0, 0}, {"sound 0"}},
        {"up from Back to buy", {4, 0}, Shown, "up", 0, {3, 0}, {"sound 0"}},
        {"up from Back, buy hidden", {4, 0}, ObjectOff, "up", 0, {2, 1}, {"sound 0"}},
        {"down from Back", {4, 0}, Shown, "down", 0, {1, 0}, {"sound 0"}},
        // Left and right.
        {"left from Play", {0, 0}, Shown, "left", 0, {4, 0}, {"sound 0"}},
        {"right from Play", {0, 0}, Shown, "right", 0, {4, 0}, {"sound 0"}},
        {"left from Back", {4, 0}, Shown, "left", 0, {0, 0}, {"sound 0"}},
        {"left on buy", {3, 0}, Shown, "left", 0, {3, 0}, {}},
        {"right on buy", {3, 0}, Shown, "right", 0, {3, 0}, {}},
        {"left on the action wraps to the last row", {1, 0}, Shown, "left", 0, {1, 0}, {"sound 0", "row " + last}},
        {"right on the action", {1, 0}, Shown, "right", 0, {1, 0}, {"sound 0", "row 1"}},
        {"right on the action's last row wraps", {1, 0}, Shown, "right", rows - 1, {1, 0}, {"sound 0", "row 0"}},
        {"right on a tab", {2, 1}, Shown, "right", 0, {2, 2}, {"tab 2"}},
        {"left on the first tab wraps", {2, 0}, Shown, "left", 0, {2, 3}, {"tab 3"}},
        // Confirm.
        {"confirm on the action", {1, 0}, Shown, "x", 0, {1, 0}, {"action"}},
        {"confirm on a tab", {2, 1}, Shown, "x", 0, {2, 1}, {}},
        {"confirm on buy", {3, 0}, Shown, "x", 0, {3, 0}, {"buy"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ShowBuyButton(c.buy != ObjectOff, c.buy != TextureOff);
        // Written straight into the list to give the row keys a known start: right from rows - 1
        // must ask for row 0, and left from 0 for the last row.
        shop->selectedRows[1] = c.selectedRow;
        Put(c.from);
        // Drops whatever the setup recorded, so the comparison below sees the key's calls alone.
        TakeCalls();
        Release(c.key);
        EXPECT_EQ(At(), c.to);
        EXPECT_EQ(TakeCalls(), c.calls);
        // None of the keys in the table may leave the screen; the two that do are tested after the
        // loop.
        EXPECT_EQ(Scenes(), Strings{});
        if (std::string(c.key) == "left" && c.from.area == 2)
        {
            EXPECT_EQ(navigator->GetSavedColor(), Game::GuiPalette::Statics().tint0) << "the tab's tint to restore";
        }
    }
    EXPECT_TRUE(items->keyMode) << "no key input: keys drive the screen";

    // Confirm on Play and on Back leave, each clearing the grid.
    for (const auto& [area, scene, sound] : {std::tuple{0, "Chapter1@0.5", "sound 0"},
                                              std::tuple{4, "ChapterSelect@0.5", "sound 3"}})
    {
        SCOPED_TRACE(scene);
        // Leaving clears the grid, so the second pass needs it built again. Resetting the flag
        // makes the next frame do that.
        menu->gridBuilt = false;
        Step();
        Put({area, 0});
        ForgetRecords();
        TakeCalls();
        Release("x");
        EXPECT_EQ(Scenes(), Strings{scene});
        EXPECT_EQ(TakeCalls(), (Strings{sound, "save"})) << "the purchases saved first";
        EXPECT_EQ(navigator->entries->Count(), 0);
    }
}

// The saved colour serves as the witness. It is set to a marker before each request: a request
// that moves the highlight replaces it with tint0, and one that finds nothing to do leaves the
// marker in place.
TEST_F(AdEventMenuTest, TheShopListsHighlightRequestsMoveOnlyWhenTheHighlightIsElsewhere)
{
    navigator = EnableNavigator();
    StartScreen();
    const Game::GuiPalette::StaticFields& palette = Game::GuiPalette::Statics();
    const KeltoEngine::Color marker(0.9f, 0, 0, 1);
    const struct
    {
        const char* what;
        Cell from;
        // A member pointer, so one loop can call each of the request methods.
        void (AdEventMenu::*request)();
        Cell to;
        bool moved;
    } kCases[] = {
        {"buy from Play", {0, 0}, &AdEventMenu::HighlightBuyArea, {3, 0}, true},
        {"buy already there", {3, 0}, &AdEventMenu::HighlightBuyArea, {3, 0}, false},
        {"list from a tab", {2, 2}, &AdEventMenu::HighlightListArea, {1, 0}, true},
        {"list from another row of it", {1, 2}, &AdEventMenu::HighlightListArea, {1, 0}, true},
        {"list once from another row of it", {1, 2}, &AdEventMenu::HighlightListAreaOnce, {1, 2}, false},
        {"list once from Back", {4, 0}, &AdEventMenu::HighlightListAreaOnce, {1, 0}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        Put(c.from);
        navigator->SetSavedColor(marker);
        (menu.Get()->*c.request)();
        EXPECT_EQ(At(), c.to);
        EXPECT_EQ(navigator->GetSavedColor(), c.moved ? palette.tint0 : marker);
    }
    // A tab: the current category's, whatever tab is asked for.
    Put({0, 0});
    // The current category is 1, so a request for tab 3 from Play lands on tab 1. From tab 3
    // itself the same request changes nothing.
    menu->HighlightTab(3);
    EXPECT_EQ(At(), (Cell{2, 1}));
    Put({2, 3});
    menu->HighlightTab(3);
    EXPECT_EQ(At(), (Cell{2, 3})) << "already on that tab";
    // Covers the whole test: highlight requests are silent, unlike the moves made by keys.
    EXPECT_EQ(TakeCalls(), Strings{});
}

// Compares two ways of holding input back. A dragged list blocks keys and buttons while the
// highlight goes on blinking; a busy screen stops that as well.
TEST_F(AdEventMenuTest, ADraggedListOrABusyScreenHoldsKeysAndButtonsBack)
{
    navigator = EnableNavigator();
    StartScreen();
    // One round of every kind of input: a move key, confirm, and taps on Back, Play and the video
    // button. It is run in both states, and nothing may come of it.
    auto TryEverything = [&] {
        Release("up");
        Release("x");
        Tap(OfferTest::kBackX, OfferTest::kBackY);
        Tap(kPlayX, kPlayY);
        Tap(OfferTest::kVideoX, OfferTest::kVideoY);
    };

    menu->SetListBusy();
    const int32_t modeCalls = items->keyModeCalls;
    bool blinked = false;
    const bool phase = navigator->blinkPhase;
    // Waits for the first change of phase rather than a fixed number of frames, so the test does
    // not depend on the blink's exact period; 200 frames is the limit.
    for (int frame = 0; frame < 200 && !blinked; ++frame)
    {
        Step();
        blinked = navigator->blinkPhase != phase;
    }
    EXPECT_TRUE(blinked) << "the highlight keeps blinking while the list is dragged";
    EXPECT_GT(items->keyModeCalls, modeCalls) << "and the panel keeps hearing the key mode";
    TryEverything();
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(Scenes(), Strings{});
    EXPECT_EQ(At(), (Cell{0, 0}));

    menu->ClearListBusy();
    menu->SetBusy(true);
    // Taking this call out here also keeps it from counting against the empty list expected after
    // the inputs.
    EXPECT_EQ(TakeCalls(), Strings{"item list locked 1"});
    const bool frozen = navigator->blinkPhase;
    const int32_t busyModeCalls = items->keyModeCalls;
    for (int frame = 0; frame < 100; ++frame)
        Step();
    EXPECT_EQ(navigator->blinkPhase, frozen) << "a busy screen does nothing at all";
    EXPECT_EQ(items->keyModeCalls, busyModeCalls);
    TryEverything();
    EXPECT_EQ(TakeCalls(), Strings{});
    EXPECT_EQ(Scenes(), Strings{});

    menu->SetBusy(false);
    // Shows that input gets through again once both holds are lifted, and that the highlight had
    // stayed on Play: down leads from there to the action.
    Release("down");
    EXPECT_EQ(TakeCalls(), (Strings{"item list locked 0", "sound 0"}));
    EXPECT_EQ(At(), (Cell{1, 0}));
}

// Each case builds its own screen from a fresh state, since leaving clears the grid and may change
// the current stage.
TEST_F(AdEventMenuTest, PlayStartsTheCurrentOrTheNextStageAndOnlySoundsWhileLoading)
{
    const struct
    {
        const char* what;
        bool continuing, nextOpen, loading;
        const char* label;
        Strings scenes;
        // The label and the stage can differ. While a scene loads the label already reads 1-2, yet
        // the current stage stays 0, because it moves on only when Play really leaves.
        int32_t stageAfter;
    } kCases[] = {
        {"the current stage", false, true, false, "1-1", {"Chapter1@0.5"}, 0},
        {"continuing to the open next stage", true, true, false, "1-2", {"Chapter1@0.5"}, 1},
        {"continuing, the next stage closed", true, false, false, "1-1", {"Chapter1@0.5"}, 0},
        {"while a scene loads", true, true, true, "1-2", {}, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        ResetState();
        ForgetRecords();
        navigator = EnableNavigator();
        S().seekNextStageOnReturn = c.continuing;
        // Opens or closes the stage with index 1, the one labelled 1-2. This and the other state
        // must be set before StartScreen, as the label is checked right after it.
        S().stageRecords[0][0][1][0] = c.nextOpen ? 1 : 0;
        S().sceneLoading = c.loading;
        StartScreen();
        EXPECT_EQ(OfferTest::OfferScreenTest::TextOf(menu->stageLabel), c.label);
        // Holding Play moves the highlight there first.
        Put({3, 0});
        // Press and release are separate steps, to show that the touch alone moves the highlight
        // from buy to Play and that the scene waits for the release.
        Step({{0, kBegan, kPlayX, kPlayY}});
        EXPECT_EQ(At(), (Cell{0, 0}));
        EXPECT_EQ(Scenes(), Strings{}) << "held, not yet tapped";
        Step({{0, kEnded, kPlayX, kPlayY}});
        Step();
        // The purchases are saved before the screen leaves.
        EXPECT_EQ(TakeCalls(), c.loading ? Strings{"sound 0"} : (Strings{"sound 0", "save"}));
        EXPECT_EQ(Scenes(), c.scenes);
        EXPECT_EQ(S().currentStage, c.stageAfter);
        EXPECT_EQ(navigator->entries->Count(), c.loading ? 8 : 0) << "leaving clears the grid";
        // Removes this case's screen at once, so that it is not still there when the next case
        // starts its own.
        KeltoEngine::Object::DestroyImmediate(screenObject);
    }
}

TEST_F(AdEventMenuTest, BackLeavesForItsSceneWithTheLeavingSound)
{
    navigator = EnableNavigator();
    StartScreen();
    // The press moves the highlight to Back, and the sound, the save and the scene change are
    // checked after the release.
    Step({{0, kBegan, OfferTest::kBackX, OfferTest::kBackY}});
    EXPECT_EQ(At(), (Cell{4, 0}));
    Step({{0, kEnded, OfferTest::kBackX, OfferTest::kBackY}});
    EXPECT_EQ(TakeCalls(), (Strings{"sound 3", "save"}));
    EXPECT_EQ(Scenes(), Strings{"ChapterSelect@0.5"});
    EXPECT_EQ(navigator->entries->Count(), 0);
}

// Runs the offer twice on one screen, to show that the first video leaves it ready for the second.
// Starting from 3 views and no currency, the balance goes 5, 10 and the views left go 2, 1.
TEST_F(AdEventMenuTest, TwoCompletedVideosPayTwiceAndUseUpTwoViews)
{
    S().videoOffersLeft = 3;
    S().profile->currency = 0;
    StartScreen();
    ASSERT_TRUE(menu->videoButtonTexture->get_gameObject()->get_activeSelf()) << "the fake's video is ready";
    for (int32_t video = 1; video <= 2; ++video)
    {
        SCOPED_TRACE(video);
        // The button may take some frames to come back after a reward. In the first round it is
        // already active, so the loop does not step at all.
        for (int frame = 0; frame < 10 && !menu->videoButtonTexture->get_gameObject()->get_activeSelf(); ++frame)
            Step();
        Tap(OfferTest::kVideoX, OfferTest::kVideoY);
        EXPECT_EQ(TakeCalls(), (Strings{"sound 0", "item list locked 1"}));
        EXPECT_TRUE(menu->busy);
        // Gives the fake video time to finish; the reward panel must be up before it can be
        // tapped.
        for (int frame = 0; frame < 4; ++frame)
            Step();
        ASSERT_TRUE(menu->videoOffer->rewardPanel->get_activeSelf());
        Tap(OfferTest::kRewardX, OfferTest::kRewardY);
        // The reward is paid when the panel is tapped, and the item list is unlocked after it, so
        // the screen stays busy until then.
        EXPECT_EQ(TakeCalls(), (Strings{"sound 3", "currency 0", "item list locked 0"}));
        EXPECT_FALSE(menu->busy);
        EXPECT_EQ(S().profile->currency, 5 * video);
        // The state and the offer each keep a count of the views left, and the two must agree.
        EXPECT_EQ(S().videoOffersLeft, 3 - video);
        EXPECT_EQ(menu->videoOffer->remainingViews, 3 - video);
    }
    EXPECT_EQ(SavedCurrency(), 10) << "each reward is written at once";
}

// Two shows end with results 0 and 1, and neither may count as completed: the lock is lifted, but
// the balance stays 7 and both views remain.
TEST_F(AdEventMenuTest, AResultOtherThanCompletedOnlyEndsBusy)
{
    Services::VideoAdConfig config;
    // Shorter than the four frames stepped after each tap, so each show is over before the checks.
    config.showFrames = 2;
    config.results = {0, 1};
    // Comes before StartScreen so that the screen starts with this configuration in place.
    UseVideoAds(config);
    S().videoOffersLeft = 2;
    S().profile->currency = 7;
    StartScreen();
    for (int32_t result : {0, 1})
    {
        SCOPED_TRACE(result);
        for (int frame = 0; frame < 10 && !menu->videoButtonTexture->get_gameObject()->get_activeSelf(); ++frame)
            Step();
        Tap(OfferTest::kVideoX, OfferTest::kVideoY);
        for (int frame = 0; frame < 4; ++frame)
            Step();
        EXPECT_FALSE(menu->busy);
        EXPECT_EQ(TakeCalls(), (Strings{"sound 0", "item list locked 1", "item list locked 0"}));
        EXPECT_EQ(S().profile->currency, 7);
        EXPECT_EQ(S().videoOffersLeft, 2);
    }
}

// Runs the controller without its partners and without a navigator. Keys then do nothing, while a
// tap on Back must still play its sound and change the scene.
TEST_F(AdEventMenuTest, UnlinkedPartnersAreLookedUpByNameAndWithoutANavigatorButtonsStillWork)
{
    // The panels' objects carry the names, but components of other types:
    // the links stay empty.
    MakeScreen(false);
    Step();
    EXPECT_FALSE(menu->shopList);
    EXPECT_FALSE(menu->itemList);
    EXPECT_FALSE(menu->detailPanel);
    // One message for each of the three partners that could not be linked.
    EXPECT_EQ(Log().Count("no link set"), 3);
    EXPECT_TRUE(Log().Contains("looking up Detail Panel"));
    EXPECT_FALSE(menu->gridBuilt);
    EXPECT_EQ(items->keyModeCalls, 0) << "no navigator: no key mode";
    Release("up");
    EXPECT_EQ(TakeCalls(), Strings{});
    Tap(OfferTest::kBackX, OfferTest::kBackY);
    EXPECT_EQ(TakeCalls(), Strings{"sound 3"}) << "no shop list: nothing to save";
    EXPECT_EQ(Scenes(), Strings{"ChapterSelect@0.5"});
}
} // namespace
} // namespace ShopScreenTest
