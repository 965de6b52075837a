// The result list over the three modes, cleared and failed: the bonuses,
// ratio, stars, best score and coins shown, what is paid, whether progress
// is applied, the prompt countdown and the next-stage button; the values
// placed right of their captions in both presentations; the statistics
// handed on; and the saved sections read back after a restart.
#include "Game/Battle/Dialogs/Tests/ResultScreenFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/StringTable.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Rendering/Texture2D.h"
#include "ScriptingApi/Text/GUIElement.h"

#include <cmath>
#include <string>
#include <vector>

namespace ResultTest
{
namespace
{
using Game::GameState;
using KeltoEngine::GUIText;
using KeltoEngine::GUITexture;

// Lies between the table's low and high totals, so a best that is kept can be told from one that
// is replaced: 360 with one star leaves 500 standing, 700 with three stars replaces it.
constexpr int32_t kPriorBest = 500;
constexpr int kAny = -1;

// One finished battle: the statistics and outcome given to BuildList, then what the screen, the
// state and the save store must hold afterwards.
struct ListCase
{
    const char* name;
    int32_t mode;
    bool failed;
    // Copied into a new managed array for each run, because BuildList writes entries 5 and 6 back
    // into the array it is given.
    std::vector<int32_t> stats;
    // The three bonuses and their total as shown.
    const char* bonuses[4];
    // A whole percentage: entries 1 and 4 holding 1 and 3 give "33%", and 0 and 0 give "0%".
    const char* ratio;
    int32_t stars;
    // Expected both on the screen and in the stage record. A total of 3000 that earns no star
    // leaves the prior best, although it is higher.
    int32_t best;
    const char* coins;
    // Star coins, then star coins plus battle coins: three stars at 10 each with 9 coins read "30
    // / 39". It is empty after a failed run in mode 0.
    const char* coinSum;
    bool coinIcon;
    // Equals the whole currency afterwards, since each case begins from a new run with none. In
    // mode 1, 7 coins are halved to 3, and 30 for three stars makes 33.
    int32_t paid;
    // True for the rows that were cleared or earned a star; a failed run without stars must leave
    // the unlocks unwritten.
    bool progress;
    // One lower, 7 instead of 8, in the rows where mode 0 is cleared.
    int32_t countdown;
    int nextStage; // 1 offered, 0 hidden, kAny not looked at
};

// The rows sit on the edges of the rules. A total equal to the first threshold, 3000, earns no
// star. In the wave modes a clear gives three stars even with two waves, while a failed run is
// rated by its waves: 3 waves against {2, 5, 999} give one star. Negative coins count as 0.
const ListCase kListCases[] = {
    {"mode 0 cleared, slow and without shots", 0, false, {250, 0, 5, 2, 0, 0, 7, 0},
     {"0", "0", "0", "0"}, "0%", 0, kPriorBest, "7 G", "0 / 7", true, 7, true, 7, 1},
    {"mode 0 cleared with three stars", 0, false, {20, 1, 5, 2, 3, 4000, 9, 0},
     {"9000", "3300", "4000", "16300"}, "33%", 3, 16300, "9 G", "30 / 39", true, 39, true, 7, 1},
    {"mode 0 cleared exactly on the first threshold", 0, false, {140, 0, 0, 0, 0, 0, 0, 0},
     {"3000", "0", "0", "3000"}, "0%", 0, kPriorBest, "0 G", "0 / 0", true, 0, true, 7, 1},
    {"mode 0 failed", 0, true, {20, 1, 5, 2, 3, 4000, 9, 0},
     {"9000", "3300", "4000", "16300"}, "33%", 0, kPriorBest, "9", "", false, 9, false, 8, 0},
    {"mode 1 cleared, two waves, coins halved", 1, false, {2, 3, 6, 0, 3, 0, 7, 0},
     {"220", "10000", "0", "10220"}, "100%", 3, 10220, "3 G", "30 / 33", true, 33, true, 8, kAny},
    {"mode 1 failed with a star, negative coins", 1, true, {3, 0, 0, 0, 0, 0, -5, 0},
     {"360", "0", "0", "360"}, "0%", 1, kPriorBest, "0 G", "10 / 10", true, 10, true, 8, kAny},
    {"mode 1 failed without waves", 1, true, {0, 0, 0, 0, 0, 0, 7, 0},
     {"0", "0", "0", "0"}, "0%", 0, kPriorBest, "3 G", "0 / 3", true, 3, false, 8, kAny},
    {"mode 2 cleared, five waves", 2, false, {5, 0, 0, 0, 0, 0, 4, 0},
     {"700", "0", "0", "700"}, "0%", 3, 700, "4 G", "30 / 34", true, 34, true, 8, kAny},
    {"mode 2 failed, one wave", 2, true, {1, 0, 0, 0, 0, 0, 4, 0},
     {"100", "0", "0", "100"}, "0%", 0, kPriorBest, "4 G", "0 / 4", false, 4, false, 8, kAny},
};

class ResultListTest : public ResultScreenTest
{
protected:
    // A fresh run in the mode, the stage unrated with a best of kPriorBest
    // (and in mode 0 the next stage closed); the stage
    // rated {3000, 6000, 9000} in mode 0 and {2, 5, 999} waves in the wave
    // modes, 10 coins a star.
    void Prepare(int32_t mode)
    {
        // Must go before the restart: a file left by the previous case could still hold the
        // unlocks key and spoil the check that progress was not applied.
        Game::SaveStore::DeleteFile();
        Restart();
        // The restart puts the state back to its defaults, so the mode and the records are set
        // after it.
        S().currentMode = mode;
        // Indexed by mode, chapter, stage and field; the fields are open flag, stars and best
        // score.
        S().stageRecords[mode][0][0][1] = 0;
        S().stageRecords[mode][0][0][2] = kPriorBest;
        if (mode == 0)
            S().stageRecords[0][0][1][0] = 0; // only a clear opens the next stage
        // Last, so that the screen wakes and starts in the mode chosen above.
        StartScreen();
    }
    void SetUp() override
    {
        ResultScreenTest::SetUp();
        // Set once per test; they stay in place through the restarts that Prepare makes.
        SetThresholds(0, {3000, 6000, 9000, 10});
        SetThresholds(1, {2, 5, 999, 10});
        SetThresholds(2, {2, 5, 999, 10});
    }
    // The best score as language 0 shows it, with its caption in the same text; the picture
    // languages show the number alone.
    static std::string Best(int32_t best) { return Game::StringTable::Get(5)->ToUtf8() + std::to_string(best); }
    int32_t StarsShown() const
    {
        int32_t shown = 0;
        // Only the first three images are rating stars; the fourth is the coin icon.
        for (int i = 0; i < 3; ++i)
            shown += screen->starImages[i]->get_enabled() ? 1 : 0;
        return shown;
    }
};

TEST_F(ResultListTest, EachOutcomeOfEachModeIsShownPaidAndSettled)
{
    for (const ListCase& c : kListCases)
    {
        SCOPED_TRACE(c.name);
        Prepare(c.mode);
        Ref<Array<int32_t>> stats = Array<int32_t>::New(static_cast<int32_t>(c.stats.size()));
        for (size_t i = 0; i < c.stats.size(); ++i)
            stats[static_cast<int32_t>(i)] = c.stats[i];
        screen->BuildList(stats, c.failed);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TextOf(screen->scoreTexts[i]), c.bonuses[i]) << "score text " << i;
        EXPECT_EQ(TextOf(screen->valueTexts[1]), c.ratio);
        EXPECT_EQ(StarsShown(), c.stars);
        EXPECT_EQ(TextOf(screen->scoreTexts[4]), Best(c.best));
        EXPECT_EQ(S().stageRecords[c.mode][0][0][2], c.best) << "the stored best";
        EXPECT_EQ(TextOf(screen->scoreTexts[5]), c.coins);
        EXPECT_EQ(TextOf(screen->scoreTexts[6]), c.coinSum);
        EXPECT_EQ(screen->starImages[3]->get_enabled(), c.coinIcon);
        EXPECT_EQ(S().profile->currency, c.paid);
        EXPECT_EQ(Game::SaveStore::HasKey("chapterUnlocksByMode"_s), c.progress) << "progress applied";
        EXPECT_EQ(S().linkOfferCountdown, c.countdown);
        EXPECT_EQ(NameOf(screen->resultBanner->get_texture()), c.failed ? "failed banner" : "cleared banner");
        // Entry 5 goes in as a bonus, such as 4000, and comes out as the cleared flag.
        EXPECT_EQ(stats[5], c.failed ? 0 : 1);
        // Star coins are left out: 39 paid less 30 for the stars hands on 9. In mode 1 the halved
        // amount is handed on, 3 and not 7.
        EXPECT_EQ(stats[6], c.paid - c.stars * 10) << "the coins handed on";
        if (c.nextStage != kAny)
        {
            EXPECT_EQ(screen->buttonTextures[4]->get_enabled(), c.nextStage == 1);
            EXPECT_EQ(screen->hasNextStage, c.nextStage == 1);
            EXPECT_EQ(TextOf(screen->nextStageLabel), c.nextStage == 1 ? "1-2" : "");
        }
    }
}

TEST_F(ResultListTest, TheFirstStatisticIsHandedOnAsWholeSecondsSinceTheLevelLoaded)
{
    Prepare(0);
    Wait(12.7f);
    // No frame passes between this reading and BuildList, so both see the same clock.
    const float seconds = KeltoEngine::Time::get_timeSinceLevelLoad();
    ASSERT_GT(seconds - std::floor(seconds), 0.01f) << "the clock must stand between two seconds";
    Ref<Array<int32_t>> stats = Array<int32_t>::New({20, 1, 5, 2, 3, 4000, 9, 0});
    screen->BuildList(stats, false);
    // The 20 passed in is replaced only in the array.
    EXPECT_EQ(stats[0], static_cast<int32_t>(std::floor(seconds)));
    EXPECT_EQ(TextOf(screen->valueTexts[0]), "20") << "the screen shows the value it was given";
}

TEST_F(ResultListTest, ValuesStandRightOfTheirCaptionsInEitherPresentation)
{
    // Language 0: text captions, a gap of 16.
    Prepare(0);
    screen->BuildList(Array<int32_t>::New({20, 1, 5, 2, 3, 4000, 9, 0}), false);
    for (int i = 0; i < 4; ++i)
    {
        const Ref<GUIText> caption = screen->captionTexts[i];
        // The width is measured from the drawn caption, so the expected place follows the text's
        // length.
        EXPECT_FLOAT_EQ(screen->valueTexts[i]->get_pixelOffset().x,
                        caption->get_pixelOffset().x + caption->GetScreenRect().get_width() + 16)
            << "row " << i;
    }
    EXPECT_EQ(TextOf(screen->captionTexts[0]), Game::ResultScreen::kStageRowCaption);
    EXPECT_EQ(TextOf(screen->stageTitle), Game::StringTable::Get(0)->ToUtf8() + " 1-1");
    // The coin icon 10 right of the coins, the sum 5 right of the icon.
    const Ref<GUITexture> icon = screen->starImages[3];
    EXPECT_FLOAT_EQ(icon->get_pixelInset().get_x(), screen->scoreTexts[5]->get_pixelOffset().x +
                                                        screen->scoreTexts[5]->GetScreenRect().get_width() + 10);
    EXPECT_FLOAT_EQ(screen->scoreTexts[6]->get_pixelOffset().x,
                    icon->get_pixelInset().get_x() + icon->GetScreenRect().get_width() + 5);

    // Another language, a wave mode: pictures, a gap of 8, the chapter's title picture.
    Game::SaveStore::DeleteFile();
    Restart();
    // Language and mode must be set before the screen is made, because waking it chooses between
    // text and picture captions.
    S().languageIndex = 2;
    S().currentMode = 1;
    StartScreen();
    screen->BuildList(Array<int32_t>::New({2, 3, 6, 0, 3, 0, 7, 0}), false);
    for (int i = 0; i < 4; ++i)
    {
        // Row 0 is measured from picture 0 even in a wave mode, where picture 7 is the one
        // enabled.
        const Ref<GUITexture> caption = screen->captionImages[i];
        EXPECT_FLOAT_EQ(screen->valueTexts[i]->get_pixelOffset().x,
                        caption->get_pixelInset().get_x() + caption->GetScreenRect().get_width() + 8)
            << "row " << i;
    }
    EXPECT_FALSE(screen->captionImages[0]->get_enabled()) << "the stage mode's row-0 caption";
    EXPECT_TRUE(screen->captionImages[7]->get_enabled()) << "the wave modes' row-0 caption";
    EXPECT_FALSE(screen->stageTitle->get_enabled());
    EXPECT_EQ(NameOf(screen->captionImages[6]->get_texture()),
              Game::GameData::Statics().chapterTitleImages[1][0]->ToUtf8());
    EXPECT_EQ(TextOf(screen->scoreTexts[4]), "10220") << "no caption text before the best score";
    const Ref<GUITexture> bestCaption = screen->captionImages[5];
    EXPECT_FLOAT_EQ(screen->scoreTexts[4]->get_pixelOffset().x,
                    bestCaption->get_pixelInset().get_x() + bestCaption->GetScreenRect().get_width() + 8);
}

// Everything BuildList settles reaches the file: a new run reads back the
// stage's rating and best, the opened stage, the coins, the stored weapon
// amounts, the statistics' totals and the prompt countdown.
TEST_F(ResultListTest, TheSettledSectionsSurviveARestart)
{
    Prepare(0);
    screen->BuildList(Array<int32_t>::New({20, 1, 5, 2, 3, 4000, 9, 0}), false);
    // Copies taken before the restart, which resets the state they come from.
    const std::vector<int32_t> unlocks = Values(S().chapterUnlocksByMode[0]);
    std::vector<int32_t> items;
    // Flattened by category, then item, then field; the loop after the restart uses the same
    // order, so the two lists compare directly.
    for (Ref<Array<Array<int32_t>>> category : *S().itemStates)
        for (Ref<Array<int32_t>> item : *category)
            items.insert(items.end(), item->begin(), item->end());

    const std::vector<int32_t> boards = Values(S().leaderboardValues);
    const std::vector<int32_t> achievements = Values(S().achievementStates);

    // The file is kept this time: it is the only source for what is read back below.
    Restart();
    EXPECT_EQ(S().profile->currency, 0) << "a new run starts from the defaults";
    // The restart alone leaves defaults in place; each section has to be synced before its values
    // can be compared.
    for (int32_t section : {1, 2, 4, 5, 6, 8})
        GameState::SyncSection(section, false);
    // Open, three stars, and 9000 + 3300 + 4000 = 16300 as the best.
    EXPECT_EQ(Values(S().stageRecords[0][0][0]), (std::vector<int32_t>{1, 3, 16300}));
    EXPECT_EQ(S().stageRecords[0][0][1][0], 1) << "the next stage stays open";
    EXPECT_EQ(Values(S().chapterUnlocksByMode[0]), unlocks);
    EXPECT_EQ(S().profile->currency, 39);
    EXPECT_EQ(S().linkOfferCountdown, 7);
    std::vector<int32_t> readItems;
    for (Ref<Array<Array<int32_t>>> category : *S().itemStates)
        for (Ref<Array<int32_t>> item : *category)
            readItems.insert(readItems.end(), item->begin(), item->end());
    EXPECT_EQ(readItems, items);
    // The battle's statistics in the totals: 5 defeats, 3 shots.
    const Game::GameData::StaticFields& data = Game::GameData::Statics();
    // Fixed numbers from entries 2 and 4 of the statistics; comparing with the earlier copies
    // alone would also pass if the battle had never been added.
    EXPECT_EQ(S().leaderboardValues[data.leaderboardId1], 5);
    EXPECT_EQ(S().leaderboardValues[data.leaderboardId2], 3);
    EXPECT_EQ(Values(S().leaderboardValues), boards);
    EXPECT_EQ(Values(S().achievementStates), achievements);
}
} // namespace
} // namespace ResultTest
