// The chapter select screen built in code: the carousel's layout, scaling,
// easing, snapping and bounds, the cards' pictures and marks by mode and
// language, the stage grid and its buttons, the mode tabs, the actions and
// the start-up's extra button and daily draw.
#include "Game/Menus/Tests/SelectScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/Toolkit/GridNavigator.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Behaviour.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameData;
using Game::GameState;
using Game::ItemScrollMenu;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;
using KeltoEngine::Rect;
using SelectScreen::RecordingMenu;

namespace ItemScrollMenuTesting
{
// How far the carousel may be pulled past its first card, and equally past its last one. The lower
// bound therefore adds this margin to the distance between those two cards.
constexpr float kMaxScroll = 141.0f;

// A null string becomes a visible "(null)", so a missing text shows up as a failed comparison and
// not as a null dereference in the test.
std::string Utf8(const Ref<System::String>& text) { return text ? text->ToUtf8() : "(null)"; }
} // namespace ItemScrollMenuTesting
using namespace ItemScrollMenuTesting;

// These tests call the menu's methods directly and inject no touches. A scroll that a call leaves
// pending therefore stays pending until a test applies it, through Settle or ApplyScroll, which
// lets the amounts be checked before and after.
class ItemScrollMenuTest : public SelectScreen::SelectScreenTest
{
protected:
    void SetUp() override
    {
        SelectScreenTest::SetUp();
        // Set after the base set-up, so that this step length is the one in force when the test
        // body runs.
        KeltoEngine::Time::set_fixedDeltaTime(0.02f);
    }
    // Plays the pending scroll out as the input step does at each frame's end.
    static void Settle(const Ref<ItemScrollMenu>& menu)
    {
        // The limit turns a scroll that never ends into a failure instead of a hang. An eased
        // scroll of 100 needs 11 steps, so 100 steps leave ample room.
        for (int32_t step = 0; step < 100 && menu->scrollPending; ++step)
            menu->ApplyScroll(menu->scrollEased);
        // A fatal assertion in a helper returns from the helper alone: the calling test is marked
        // as failed but still runs on.
        ASSERT_FALSE(menu->scrollPending);
    }
    static std::string Shown(const Ref<GUITexture>& part)
    {
        // The enabled flag is asked first, because a disabled part may still hold a texture that
        // is not on screen.
        if (!part->get_enabled())
            return "off";
        return NameOf(part->get_texture());
    }
};

TEST_F(ItemScrollMenuTest, StartSpreadsTheCardsAndScalesAllButTheCentredOne)
{
    Ref<RecordingMenu> menu = StartMenu();
    EXPECT_EQ(Utf8(menu->starTotalText->get_text()), std::to_string(GameState::GetTotalRating()));
    EXPECT_FLOAT_EQ(menu->maxScroll, kMaxScroll);
    // The radius is half the distance between two cards, so with one card centred its neighbours,
    // a full pitch away, lie outside it and are drawn smaller.
    EXPECT_FLOAT_EQ(menu->fullScaleRadius, kPitch / 2);
    // The eighth card lies 7 pitches from the first, so the offset must reach minus 7 pitches to
    // centre it, plus the margin beyond.
    EXPECT_FLOAT_EQ(menu->minScroll, -(kPitch * 7 + kMaxScroll)) << "eight chapters in mode 0";
    // The inset is centred because 442 + 252 / 2 = 568, the middle of the screen.
    EXPECT_EQ(menu->firstCardInset, Rect(442, 160, 252, 320)) << "card 0's picture, centred on the screen";
    for (int32_t card = 0; card < 8; ++card)
    {
        Ref<GUITexture> picture = Part(menu, card, ItemScrollMenu::kCardPictureName);
        EXPECT_FLOAT_EQ(CentreX(picture), kScreenCentre + kPitch * float(card)) << card;
        // Scaling shrinks a picture around its centre: the width drops from 252 to 151.2 while the
        // centres checked above stay exactly one pitch apart.
        EXPECT_FLOAT_EQ(picture->get_pixelInset().get_width(), card == 0 ? 252.0f : 252.0f * 0.6f) << card;
    }
    EXPECT_TRUE(menu->titleText->get_enabled());
    EXPECT_FALSE(menu->titleImage->get_enabled());
    EXPECT_FALSE(menu->stageView->get_activeSelf());
    // The grid has its ten slots from the start, whatever the chapter's number of stages; opening
    // a chapter then hides the spare ones.
    EXPECT_EQ(menu->stageButtonObjects->Length(), 10);
}

TEST_F(ItemScrollMenuTest, AnEasedScrollHalvesWhatRemainsAndLandsWholeBelowATenth)
{
    Ref<RecordingMenu> menu = StartMenu();
    Ref<GUITexture> picture = Part(menu, 0, ItemScrollMenu::kCardPictureName);
    menu->pendingScroll = 100;
    menu->scrollPending = menu->scrollEased = true;
    std::vector<float> steps;
    // The bound of 20 ends the loop even if the scroll never finishes; the comparison of the steps
    // then fails.
    while (menu->scrollPending && steps.size() < 20)
    {
        menu->ApplyScroll(true);
        steps.push_back(menu->frameStep);
    }
    // Each step takes half of what remains until the remainder is below 0.1. The tenth step takes
    // half of 0.1953125 and leaves 0.09765625, which the eleventh takes whole, so the value
    // appears twice and the sum is exactly 100. Halving loses nothing in a float here, so an exact
    // comparison works.
    const std::vector<float> expected = {50, 25, 12.5f, 6.25f, 3.125f, 1.5625f, 0.78125f, 0.390625f, 0.1953125f,
                                         0.09765625f, 0.09765625f};
    EXPECT_EQ(steps, expected);
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], 100);
    EXPECT_FLOAT_EQ(CentreX(picture), kScreenCentre + 100);
    EXPECT_FLOAT_EQ(menu->pendingScroll, 0);
    EXPECT_FALSE(menu->scrollEased);

    // Remainders already below a tenth land in one step, in both directions.
    for (float small : {0.05f, -0.05f})
    {
        menu->pendingScroll = small;
        menu->scrollPending = menu->scrollEased = true;
        menu->ApplyScroll(true);
        EXPECT_FLOAT_EQ(menu->frameStep, small);
        EXPECT_FALSE(menu->scrollPending) << small;
    }
    // The threshold has to look at the size and not the sign: a plain "less than 0.1" would be
    // true for -100 and jump the whole way at once.
    menu->pendingScroll = -100;
    menu->ApplyScroll(true);
    EXPECT_FLOAT_EQ(menu->frameStep, -50) << "backwards alike";
}

TEST_F(ItemScrollMenuTest, ASnapGoesToTheNearestCardWithTiesAwayFromZero)
{
    // Offsets and scrolls are in pitches, and card n is centred at offset -n. From -2.6 the
    // nearest card is 3, which leaves -3 + 2.6 = -0.4 to scroll. The ties -1.5 and -0.5 go on to
    // cards 2 and 1, not back to 1 and 0.
    const struct
    {
        float pitches;
        int32_t chapter;
        float scroll;
    } cases[] = {{-1.5f, 2, -0.5f}, {0.4f, 0, -0.4f}, {-0.4f, 0, 0.4f}, {-2.6f, 3, -0.4f}, {-0.5f, 1, -0.5f}};
    Ref<RecordingMenu> menu = StartMenu();
    for (const auto& c : cases)
    {
        menu->scrollOffset[0] = c.pitches * kPitch;
        menu->SnapToNearest();
        EXPECT_EQ(menu->selectedChapter[0], c.chapter) << c.pitches;
        // The expected value is a rounded product and the menu may reach it by another order of
        // operations, so a small tolerance is allowed.
        EXPECT_NEAR(menu->pendingScroll, c.scroll * kPitch, 0.001f) << c.pitches;
        EXPECT_TRUE(menu->scrollPending && menu->scrollEased);
        EXPECT_EQ(Utf8(menu->titleText->get_text()), Utf8(GameData::Statics().chapterTitles[0][c.chapter]));
    }
    // Snapping changes the menu's own selection. The chapter in the game state is written when a
    // chapter or stage is started.
    EXPECT_EQ(S().chapterByMode[0], 0) << "the game state's chapter waits for a start";
}

TEST_F(ItemScrollMenuTest, TheClampKeepsTheOffsetWithinItsBounds)
{
    Ref<RecordingMenu> menu = StartMenu();
    const float min = menu->minScroll;
    const struct
    {
        // The clamp cuts the pending movement, not the offset: what remains is the clamped target
        // minus the current offset. At min + 5 a movement of -10 would overshoot by 5, so -5 is
        // left, while +10 leads inwards and passes untouched.
        float offset, pending, clamped;
    } cases[] = {{kMaxScroll, 10, 0},      {kMaxScroll, -10, -10}, {0, 200, kMaxScroll},
                 {min + 5, -10, -5},       {min + 5, 10, 10},      {-300, -100, -100}};
    for (const auto& c : cases)
    {
        menu->scrollOffset[0] = c.offset;
        menu->pendingScroll = c.pending;
        menu->ClampPendingScroll();
        EXPECT_FLOAT_EQ(menu->pendingScroll, c.clamped) << c.offset << " " << c.pending;
    }
}

TEST_F(ItemScrollMenuTest, CardsShowPicturesBadgesAndHintsByModeAndState)
{
    // The pictures are set up under their full paths before the menu asks for them. The numbers in
    // the names start at 1, so card 0 shows "ChapterCard1".
    for (const char* name : {"ChapterCard1", "ChapterCardLocked2", "ChapterCardLocked1", "BonusCardLocked1",
                             "BonusCard2", "LockBadge", "LockBadgeB", "UnlockHint2", "BonusHint1"})
        Picture(std::string(ItemScrollMenu::kCardPictureFolder) + name);
    // The first bonus chapter is locked and the second open, so a card that ignored its own entry
    // in the row would show the wrong picture.
    S().chapterUnlocksByMode[2] = Row({0, 1});
    Ref<RecordingMenu> menu = StartMenu();
    const struct
    {
        int32_t mode, card;
        const char *picture, *badge, *hint;
    } cases[] = {
        {0, 0, "ChapterCard1", "off", "off"},
        {0, 1, "ChapterCardLocked2", "LockBadge", "UnlockHint2"},
        {1, 0, "ChapterCardLocked1", "LockBadgeB", "off"},
        {2, 0, "BonusCardLocked1", "LockBadge", "BonusHint1"},
        {2, 1, "BonusCard2", "off", "off"},
    };
    const std::string folder = ItemScrollMenu::kCardPictureFolder;
    for (const auto& c : cases)
    {
        menu->SelectModeTab(c.mode);
        // "off" stands for a disabled part and must stay as it is; the other names get the folder
        // in front to match the loaded path.
        const auto expect = [&](const char* name) { return name == std::string("off") ? name : folder + name; };
        EXPECT_EQ(Shown(Part(menu, c.card, ItemScrollMenu::kCardPictureName)), expect(c.picture)) << c.mode;
        EXPECT_EQ(Shown(Part(menu, c.card, ItemScrollMenu::kCardLockBadgeName)), expect(c.badge)) << c.mode;
        EXPECT_EQ(Shown(Part(menu, c.card, ItemScrollMenu::kCardUnlockHintName)), expect(c.hint)) << c.mode;
    }
}

// Mode 2 has two chapters: the other cards hide, keep the place the start
// gave them, and do not scroll.
TEST_F(ItemScrollMenuTest, CardsPastTheModesChaptersHideAndStayPut)
{
    Ref<RecordingMenu> menu = StartMenu();
    menu->SelectModeTab(2);
    for (int32_t card = 0; card < 8; ++card)
        EXPECT_EQ(menu->chapterCards[card]->get_activeSelf(), card < 2) << card;
    // Two chapters are one pitch apart, so the lower bound is one pitch plus the margin.
    EXPECT_FLOAT_EQ(menu->minScroll, -(kPitch + kMaxScroll));
    Ref<GUITexture> hidden = Part(menu, 5, ItemScrollMenu::kCardPictureName);
    Ref<GUITexture> shown = Part(menu, 1, ItemScrollMenu::kCardPictureName);
    // An uneased scroll applies the whole pitch at once and brings card 1 to the centre. Card 5 is
    // hidden and keeps its starting place, 5 pitches to the right.
    menu->pendingScroll = -kPitch;
    menu->ApplyScroll(false);
    EXPECT_FLOAT_EQ(CentreX(shown), kScreenCentre);
    EXPECT_FLOAT_EQ(CentreX(hidden), kScreenCentre + 5 * kPitch);
    EXPECT_FLOAT_EQ(shown->get_pixelInset().get_width(), 252) << "centred: full size";

    // The length of the unlock row is also the mode's number of chapters, so one entry leaves one
    // card.
    S().chapterUnlocksByMode[2] = Row({1});
    // Selecting the tab already shown does nothing, so the test has to leave mode 2 and come back
    // for the bounds to be worked out again.
    menu->SelectModeTab(0);
    menu->SelectModeTab(2);
    EXPECT_FLOAT_EQ(menu->minScroll, -menu->maxScroll) << "one chapter";
}

TEST_F(ItemScrollMenuTest, ChapterTextsAreTextsInLanguageZeroAndPicturesByFullPathOtherwise)
{
    const GameData::StaticFields& data = GameData::Statics();
    // The indices are mode, then chapter. For descriptions a third one picks the picture: 0 for an
    // open chapter, 1 for a locked one.
    const std::string title = Utf8(data.chapterTitleImages[0][1]);
    const std::string open = Utf8(data.chapterDescriptionImages[0][0][0]);
    const std::string locked = Utf8(data.chapterDescriptionImages[0][1][1]);
    // Chapter 0's title picture is needed as well, because the menu shows that chapter when it
    // starts.
    for (const std::string& path : {Utf8(data.chapterTitleImages[0][0]), title, open, locked})
        Picture(path);
    S().languageIndex = 2;
    Ref<RecordingMenu> menu = StartMenu();
    EXPECT_FALSE(menu->titleText->get_enabled() || menu->titleShadowText->get_enabled());
    EXPECT_FALSE(menu->infoText->get_enabled() || menu->infoShadowText->get_enabled());
    EXPECT_TRUE(menu->titleImage->get_enabled() && menu->infoImage->get_enabled());
    EXPECT_EQ(NameOf(menu->infoImage->get_texture()), open);
    // Setting the selection by hand is followed by ScrollToCard, the call expected to bring title
    // and description in line with it.
    menu->selectedChapter[0] = 1;
    menu->ScrollToCard(1);
    EXPECT_EQ(NameOf(menu->titleImage->get_texture()), title);
    EXPECT_EQ(NameOf(menu->infoImage->get_texture()), locked) << "a locked chapter's second picture";

    // The same menu switches from pictures to texts: ScrollToCard goes by the language of the
    // moment, not the one at the start.
    S().languageIndex = 0;
    menu->ScrollToCard(1);
    // The text and its shadow must break their lines at the same places, so both are compared with
    // the same wrapped string.
    const std::string info = Utf8(Game::GuiUtil::WrapText(data.chapterDescriptions[0][1][1], 36, true));
    EXPECT_EQ(Utf8(menu->infoText->get_text()), info);
    EXPECT_EQ(Utf8(menu->infoShadowText->get_text()), info);
    EXPECT_EQ(Utf8(menu->titleShadowText->get_text()), Utf8(data.chapterTitles[0][1]));
}

TEST_F(ItemScrollMenuTest, TheStageGridPlacesNumbersAndNamesItsEntries)
{
    // Five columns give the usual grid and one column a single stack. Slot 7 lands in column 2,
    // row 1 at (468, 100) with five columns, but in column 0, row 7 at (100, -1100) with one.
    for (int32_t columns : {5, 1})
    {
        Ref<RecordingMenu> menu = MakeMenu();
        // The column count has to be set before the first frame, in which the grid is laid out.
        menu->stageColumns = columns;
        Frame();
        for (int32_t slot : {0, 3, 7, 9})
        {
            const float column = float(slot % columns), row = float(slot / columns);
            EXPECT_EQ(Utf8(menu->stageButtonObjects[slot]->get_name()), "StageButton" + std::to_string(slot));
            Ref<GUITexture> touch = As<GUITexture>(SlotPart(menu, slot, ItemScrollMenu::kStageTouchName));
            // Rows go down the screen by lowering y, since the origin of these insets is at the
            // bottom.
            EXPECT_EQ(touch->get_pixelInset(), Rect(100 + 184 * column, 300 - 200 * row, 160, 160))
                << columns << " columns, slot " << slot;
            EXPECT_EQ(menu->stageButtons[slot]->texture, touch);
            Ref<GUIText> number = As<GUIText>(SlotPart(menu, slot, ItemScrollMenu::kStageNumberName));
            EXPECT_EQ(Utf8(number->get_text()), std::to_string(slot + 1));
            // The number sits in the middle of its touch area: 100 + 160 / 2 = 180 across and 300
            // + 160 / 2 = 380 up.
            EXPECT_FLOAT_EQ(number->get_pixelOffset().x, 180 + 184 * column);
            EXPECT_FLOAT_EQ(number->get_pixelOffset().y, 380 - 200 * row);
            EXPECT_EQ(menu->stageButtonObjects[slot]->get_transform()->get_parent(),
                      menu->stageView->get_transform());
        }
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(ItemScrollMenuTest, OpeningAModeZeroChapterShowsItsStagesMarksAndNothingPastThem)
{
    Ref<Array<Array<int32_t>>> stages = Array<Array<int32_t>>::New(6);
    // Each pair is whether the stage is open and how many stars it has. Stage 3 is open without
    // stars, which must look different from a locked one: it shows its number and no lock.
    const int32_t records[6][2] = {{1, 2}, {0, 0}, {1, 3}, {1, 0}, {1, 1}, {0, 0}};
    for (int32_t i = 0; i < 6; ++i)
        stages[i] = Row({records[i][0], records[i][1], 100});
    S().stageRecords[0][0] = stages;
    Ref<RecordingMenu> menu = StartMenu();
    menu->OpenChapter();
    EXPECT_EQ(menu->view, ItemScrollMenu::Statics().StageView);
    EXPECT_FALSE(menu->chapterView->get_activeSelf());
    EXPECT_TRUE(menu->stageView->get_activeSelf());
    EXPECT_EQ(Sounds(), std::vector<int32_t>{ItemScrollMenu::kClickSound});
    EXPECT_TRUE(Scenes().empty()) << "mode 0 never loads a scene here";
    // A part is visible only if it is enabled and its parents are active too. The helper is
    // therefore used after OpenChapter, since everything under the inactive stage view would read
    // as off.
    const auto on = [&](int32_t slot, const char* part) {
        Ref<KeltoEngine::Behaviour> element = As<KeltoEngine::Behaviour>(SlotPart(menu, slot, part));
        return element->get_enabled() && element->get_gameObject()->get_activeInHierarchy();
    };
    const struct
    {
        int32_t slot;
        bool lock, star1, star2, star3, number;
    } cases[] = {{0, false, true, true, false, true},  {1, true, false, false, false, false},
                 {2, false, true, true, true, true},   {3, false, false, false, false, true},
                 {4, false, true, false, false, true}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(on(c.slot, ItemScrollMenu::kStageLockName), c.lock) << c.slot;
        EXPECT_EQ(on(c.slot, ItemScrollMenu::kStageStar1Name), c.star1) << c.slot;
        EXPECT_EQ(on(c.slot, ItemScrollMenu::kStageStar2Name), c.star2) << c.slot;
        EXPECT_EQ(on(c.slot, ItemScrollMenu::kStageStar3Name), c.star3) << c.slot;
        EXPECT_EQ(on(c.slot, ItemScrollMenu::kStageNumberName), c.number) << c.slot;
    }
    // The chapter has six stages, so slots 6 to 9 must be hidden.
    for (int32_t slot = 0; slot < 10; ++slot)
        EXPECT_EQ(menu->stageButtonObjects[slot]->get_activeSelf(), slot < 6) << slot;
}

TEST_F(ItemScrollMenuTest, SelectingTheShownTabChangesNothingAndAnotherReturnsTheCarousel)
{
    // Each mode remembers its own chapter: 2 for mode 0 and 3 for mode 1. The start and the tab
    // change below scroll to these.
    S().chapterByMode = Row({2, 3, 0});
    Ref<RecordingMenu> menu = StartMenu();
    Settle(menu);
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], -2 * kPitch) << "the start scrolls to the mode's chapter";
    EXPECT_EQ(NameOf(menu->modeTabTextures[0]->get_texture()), "tab 0 on");

    menu->SelectModeTab(0);
    EXPECT_FALSE(menu->scrollPending);
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], -2 * kPitch) << "the shown tab again: nothing";

    menu->OnModeTab(1);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{ItemScrollMenu::kClickSound});
    EXPECT_EQ(S().currentMode, 1);
    // Leaving a mode puts its carousel back at once, while the way to the new mode's chapter 3 is
    // only pending, as no frame has run since the tab was chosen.
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], 0) << "mode 0's carousel back at card 0";
    EXPECT_FLOAT_EQ(CentreX(Part(menu, 0, ItemScrollMenu::kCardPictureName)), kScreenCentre);
    EXPECT_FLOAT_EQ(menu->pendingScroll, -3 * kPitch);
    const char* tabs[] = {"tab 0 off", "tab 1 on", "tab 2 off"};
    for (int32_t tab = 0; tab < 3; ++tab)
        EXPECT_EQ(NameOf(menu->modeTabTextures[tab]->get_texture()), tabs[tab]);
}

TEST_F(ItemScrollMenuTest, ChaptersOpenByModeAndALockedOneIsSilent)
{
    S().chapterUnlocksByMode[1][3] = 1;
    S().chapterUnlocksByMode[2][1] = 1;
    // Stale values, so that the resets to stage 0 and false further down can be seen to happen.
    S().currentStage = 5;
    S().seekNextStageOnReturn = true;
    Ref<RecordingMenu> menu = StartMenu();
    // Chapter 1 of mode 0 is still locked. The attempt must reach the locked hook without a click
    // sound and without changing view.
    menu->selectedChapter[0] = 1;
    menu->OpenChapter();
    EXPECT_EQ(Locked(), std::vector<std::string>{"chapter"});
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView);
    EXPECT_TRUE(Scenes().empty());

    menu->SelectModeTab(1);
    menu->selectedChapter[1] = 3;
    menu->OpenChapter();
    // In mode 1 a chapter has no stage grid: opening it leads straight to the battle preparation
    // with stage 0.
    EXPECT_EQ(Scenes(), std::vector<std::string>{"PreBattle@0.5"});
    EXPECT_EQ(S().chapterByMode[1], 3);
    EXPECT_EQ(S().currentStage, 0);
    EXPECT_FALSE(S().seekNextStageOnReturn);
    EXPECT_TRUE(menu->inputLocked);

    // The screen is locked by now, yet direct calls still work, so inputLocked does not guard
    // these methods themselves.
    menu->SelectModeTab(2);
    menu->selectedChapter[2] = 1;
    menu->OpenChapter();
    // Mode 2 takes its scene from a table by chapter, where mode 1 uses one fixed scene.
    EXPECT_EQ(Scenes().back(), Utf8(S().sceneNamesByMode[2][1]) + "@0.5");
    EXPECT_EQ(S().chapterByMode[2], 1);

    menu->SelectModeTab(0);
    menu->selectedChapter[0] = 0;
    // Mode 0 leaves the screen through a chosen stage, and at that point both the stage and the
    // selected chapter are stored.
    menu->StartStage(4);
    EXPECT_EQ(Scenes().back(), "PreBattle@0.5");
    EXPECT_EQ(S().currentStage, 4);
    EXPECT_EQ(S().chapterByMode[0], 0);
}

TEST_F(ItemScrollMenuTest, BackLeavesTheGridForTheCarouselThenTheMenu)
{
    // The navigator has to exist before the menu starts, because its cursor is checked right after
    // the start. The column tells the row of controls: 0 for tabs, 1 for cards, 2 for stages.
    Ref<Game::GridNavigator> navigator = EnableNavigator();
    Ref<RecordingMenu> menu = StartMenu();
    EXPECT_EQ(navigator->GetColumn(), 0);
    menu->selectedChapter[0] = 0;
    menu->OpenChapter();
    EXPECT_EQ(navigator->GetColumn(), 2) << "the first stage";
    menu->OnBack();
    EXPECT_EQ(Sounds().back(), ItemScrollMenu::kBackSound);
    EXPECT_EQ(menu->view, ItemScrollMenu::ChapterView);
    EXPECT_TRUE(menu->chapterView->get_activeSelf());
    EXPECT_FALSE(menu->stageView->get_activeSelf());
    // From the stage grid, back only changes the view: no scene is loaded and input stays open.
    // The second back, from the carousel, loads the title.
    EXPECT_TRUE(Scenes().empty());
    EXPECT_FALSE(menu->inputLocked);
    EXPECT_EQ(navigator->GetColumn(), 1) << "the current card";

    menu->OnBack();
    EXPECT_EQ(Scenes(), std::vector<std::string>{"Title@0.5"});
    EXPECT_TRUE(menu->inputLocked) << "with key navigation the menu stops taking input";

    // Without a navigator the menu leaves just the same, unblocked.
    S().navigatorEnabled = false;
    // A new menu is started because the first one is already locked; a fresh one shows whether
    // leaving sets the lock.
    Ref<RecordingMenu> plain = StartMenu();
    plain->LeaveOrReturn();
    EXPECT_EQ(Scenes().back(), "Title@0.5");
    EXPECT_FALSE(plain->inputLocked);
}

TEST_F(ItemScrollMenuTest, EndTouchAppliesThePendingScrollAndSnapsOnlyAfterADrag)
{
    Ref<RecordingMenu> menu = StartMenu();
    // The eased flag is not set, so EndTouch applies the 300 in one go.
    menu->pendingScroll = -300;
    menu->scrollPending = true;
    menu->EndTouch();
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], -300);
    EXPECT_FALSE(menu->scrollPending);
    // The offset now lies nearer to card 1, yet the selection stays, since isDragging was false.
    EXPECT_EQ(menu->selectedChapter[0], 0) << "no snap without a drag";

    menu->pendingScroll = -100;
    // Now a drag is under way. The pending -100 is applied first, which gives -400, and the snap
    // is measured from there: card 1 lies at minus one pitch, so 400 minus one pitch remains.
    menu->isDragging = true;
    menu->touchFingerId = 2;
    menu->holdTime = 0.3f;
    menu->EndTouch();
    EXPECT_FLOAT_EQ(menu->scrollOffset[0], -400);
    EXPECT_EQ(menu->selectedChapter[0], 1);
    EXPECT_FLOAT_EQ(menu->pendingScroll, 400 - kPitch);
    EXPECT_TRUE(menu->scrollPending && menu->scrollEased);
    // The touch state is cleared even though the eased snap is still pending, so the next touch
    // starts afresh.
    EXPECT_EQ(menu->touchFingerId, -1);
    EXPECT_FALSE(menu->isDragging);
    EXPECT_FLOAT_EQ(menu->holdTime, 0);
}

TEST_F(ItemScrollMenuTest, TheExtraButtonFollowsTheLanguageAndHidesOnceModeOneIsOpen)
{
    const struct
    {
        int32_t language;
        bool allOpen, extra, alt;
    } cases[] = {{0, false, true, false}, {4, false, false, true}, {0, true, false, false}, {4, true, false, false}};
    for (const auto& c : cases)
    {
        S().languageIndex = c.language;
        // One row has its eight chapters open and the other just the first, so the extra button
        // depends on whether locked chapters remain and not on whether one is open.
        S().chapterUnlocksByMode[1] = c.allOpen ? Row({1, 1, 1, 1, 1, 1, 1, 1}) : Row({1, 0, 0, 0, 0, 0, 0, 0});
        // Language and unlocks must be set before this call: the buttons are checked without
        // running a frame.
        Ref<RecordingMenu> menu = MakeMenu();
        EXPECT_EQ(menu->extraTexture->get_gameObject()->get_activeSelf(), c.extra) << c.language << c.allOpen;
        EXPECT_EQ(menu->extraTextureAlt->get_gameObject()->get_activeSelf(), c.alt) << c.language << c.allOpen;
        // Which button object exists depends on the language alone. With all chapters open it
        // still exists, but its picture is hidden.
        EXPECT_EQ(bool(menu->extraButton), c.language != 4);
        EXPECT_EQ(bool(menu->extraButtonAlt), c.language == 4);
        menu->get_gameObject()->SetActive(false);
    }
}

TEST_F(ItemScrollMenuTest, TheDailyDrawOpensThePanelOverALockedScreenOrHidesIt)
{
    for (bool due : {true, false})
    {
        S().dailyUsesLeft = due ? 3 : 0;
        // Clears what the first pass recorded, so the second pass can prove that no block was
        // asked for.
        ForgetRecords();
        Ref<RecordingMenu> menu = MakeMenu();
        // The panel is attached after the menu is made but before its first frame, in which the
        // daily draw is decided.
        menu->equipmentPanel = MakeDrawPanel(menu);
        // The result group is left active on purpose: the panel must not count as showing a result
        // afterwards, whether or not a draw is due.
        menu->equipmentPanel->resultGroup->SetActive(true);
        Frame();
        EXPECT_EQ(menu->equipmentPanel->get_gameObject()->get_activeSelf(), due);
        EXPECT_FALSE(menu->equipmentPanel->resultShown);
        EXPECT_EQ(menu->inputLocked, due);
        // With a draw due the screen is blocked exactly once; without one there is no call at all,
        // not even one that unblocks.
        EXPECT_EQ(Blocks(), due ? std::vector<bool>{true} : std::vector<bool>{});
        menu->get_gameObject()->SetActive(false);
    }
}
