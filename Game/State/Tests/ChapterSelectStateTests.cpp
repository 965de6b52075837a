// GameState's helpers of the chapter select screen on the local clock and
// its own save store: the daily draw's periods, the once-a-run opening of
// chapters by total rating and what it saves, and the all-open test of
// mode 1.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/Menus/ItemScrollMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Aotrun;
using Game::GameData;
using Game::GameState;
using StateTest::Values;
using System::DateTime;

namespace ChapterSelectStateTesting
{
using IntRow = Array<int32_t>;

DateTime At(int32_t day, int32_t hour, int32_t minute)
{
    // Year and month are fixed at June 2015, so a case only has to give the day, hour and minute
    // that decide its period. The kind is local because the helpers under test compare against the
    // local clock.
    return DateTime::Make(2015, 6, day, hour, minute, 0, 0, System::DateTimeKind::Local);
}

Ref<IntRow> Moment(DateTime t)
{
    // Six numbers from year down to second, the layout of dailyUseTime. The first test rebuilds a
    // DateTime from indexes 0 to 5 in this same order, so the two must change together.
    return IntRow::New({t.get_Year(), t.get_Month(), t.get_Day(), t.get_Hour(), t.get_Minute(), t.get_Second()});
}

std::string Show(DateTime t) { return DataIOTest::Text(t.ToString()); }
} // namespace ChapterSelectStateTesting
using namespace ChapterSelectStateTesting;

class ChapterSelectStateTest : public StateTest::StateStoreTest
{
protected:
    // The draw of the stored period already taken, three draws left.
    void TakenAt(DateTime stored)
    {
        // A new array is assigned for each call, so nothing an earlier claim stored can leak into
        // the next case. A test that wants another number of draws has to set it after this call,
        // since the count is put back to 3 here.
        S().dailyUseTime = Moment(stored);
        S().dailyUseReady = 1;
        S().dailyUsesLeft = 3;
    }
    // Stages 0..n-1 of mode 0 chapter 0 rated, every other stage not.
    static void Rate(int32_t stages, int32_t rating)
    {
        // Element 1 of a stage record is its rating. All three modes are cleared first because the
        // start-up records already hold ratings, and because the total must come out as exactly
        // stages times rating: Rate(5, 2) gives 10, Rate(6, 2) gives 12.
        for (int32_t mode = 0; mode < 3; ++mode)
            for (auto chapter : *S().stageRecords[mode])
                for (auto record : *chapter)
                    record[1] = 0;
        // Chapter 0 of mode 0 has ten stages, so ten is the largest count that can be passed here.
        for (int32_t stage = 0; stage < stages; ++stage)
            S().stageRecords[0][0][stage][1] = rating;
    }
};

// Reset hour 3: a period begins from 04:00, or once a day has passed.
TEST_F(ChapterSelectStateTest, ADailyPeriodBeginsAfterTheResetHourOrADay)
{
    struct Case
    {
        const char* what;
        // The first is the time of the last draw, the second what the clock shows when the claim
        // is made.
        DateTime stored, now;
        bool newPeriod;
    };
    // The new period starts when hour 3 is over, so 03:59 is still the old one and 04:00 the new.
    // Yesterday 02:00 to today 00:30 is only 22.5 hours, but yesterday's 04:00 lies between them,
    // so it counts as new. A stored time ahead of the clock is accepted up to and including a full
    // day: 24 hours ahead claims nothing, 30 hours ahead starts a new period.
    const Case cases[] = {
        {"same day before the reset hour ends", At(10, 2, 10), At(10, 3, 59), false},
        {"same day once the reset hour ended", At(10, 2, 10), At(10, 4, 0), true},
        {"same day, both after the reset", At(10, 5, 0), At(10, 23, 0), false},
        {"yesterday after the reset, now before it", At(9, 5, 0), At(10, 2, 0), false},
        {"yesterday after the reset, now after it", At(9, 5, 0), At(10, 4, 0), true},
        {"yesterday before the reset, now just after midnight", At(9, 2, 0), At(10, 0, 30), true},
        {"25 hours ago", At(9, 1, 0), At(10, 2, 0), true},
        {"now itself", At(10, 12, 0), At(10, 12, 0), false},
        {"two hours ahead", At(10, 14, 0), At(10, 12, 0), false},
        {"exactly a day ahead", At(11, 12, 0), At(10, 12, 0), false},
        {"30 hours ahead: the clock was set back", At(11, 18, 0), At(10, 12, 0), true},
    };
    S().dailyResetHour = 3;
    for (const Case& c : cases)
    {
        SetNow(c.now);
        // Needed in each round, because a successful claim moves the stored time to now and uses
        // up a draw.
        TakenAt(c.stored);
        EXPECT_EQ(GameState::ClaimDailyDraw(), c.newPeriod) << c.what;
        // A claim takes one draw from the three; a refused one must leave the count alone.
        EXPECT_EQ(S().dailyUsesLeft, c.newPeriod ? 2 : 3) << c.what;
        // The mark ends at 1 either way: a refusal keeps the one set by TakenAt, and a claim in a
        // new period sets it again after the period change cleared it.
        EXPECT_EQ(S().dailyUseReady, 1) << c.what;
        // Compared as text so that a failure prints readable dates. A claim stores the current
        // time, while a refusal must keep the old one, even when that lies in the future.
        EXPECT_EQ(Show(DateTime::Make(S().dailyUseTime[0], S().dailyUseTime[1], S().dailyUseTime[2],
                                      S().dailyUseTime[3], S().dailyUseTime[4], S().dailyUseTime[5])),
                  Show(c.newPeriod ? c.now : c.stored))
            << c.what;
    }
    EXPECT_FALSE(InStore("dailyUseReady")) << "the draw panel saves, not the test";
}

TEST_F(ChapterSelectStateTest, ADrawIsClaimedOncePerPeriodWhileDrawsRemain)
{
    S().dailyResetHour = 3;
    SetNow(At(10, 12, 0));
    TakenAt(At(9, 12, 0));
    // Comes after TakenAt, which would otherwise set the count back to 3.
    S().dailyUsesLeft = 0;
    EXPECT_FALSE(GameState::ClaimDailyDraw()) << "no draws left";
    EXPECT_EQ(S().dailyUseReady, 0) << "the new period still clears the mark";
    // The change of period and the claim are separate steps: the stored time moves to now although
    // no draw could be taken.
    EXPECT_EQ(Values(S().dailyUseTime), Values(Moment(At(10, 12, 0))));

    // The stored time is now 12:00 on the 10th, so no new period begins here. The claim succeeds
    // because the mark is still 0 and draws are available again.
    S().dailyUsesLeft = 2;
    EXPECT_TRUE(GameState::ClaimDailyDraw());
    // An hour later is the same period and the mark is 1, so the call is refused even though one
    // draw is left.
    SetNow(At(10, 13, 0));
    EXPECT_FALSE(GameState::ClaimDailyDraw()) << "the second call of the period";
    EXPECT_EQ(S().dailyUsesLeft, 1);
}

// Ten stars open the chapter that needs exactly ten once per run; the flag
// reaches the file, so the chapter is open after a restart.
TEST_F(ChapterSelectStateTest, TheRatingOpensChaptersOncePerRunAndTheyStayOpen)
{
    // With a total of 10, index 2 needs exactly 10 and opens, while index 3 needs 11 and stays
    // closed by one star. Index 0 is open from the start.
    Replace(GameData::Statics().mode0UnlockRatings, IntRow::New({0, 100, 10, 11, 100, 100, 100, 100}));
    Replace(GameData::Statics().mode2UnlockRatings, IntRow::New({10, 100}));
    Rate(5, 2);
    EXPECT_EQ(GameState::UnlockChaptersByStars(), 10);
    EXPECT_EQ(Values(S().chapterUnlocksByMode[0]), (std::vector<int32_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    // Mode 2 is measured against the same total, although all ten stars were earned in mode 0.
    EXPECT_EQ(Values(S().chapterUnlocksByMode[2]), (std::vector<int32_t>{1, 0}));
    // Opening a chapter also sets element 0 of its first stage's record; the second stage stays
    // closed.
    EXPECT_EQ(S().stageRecords[0][2][0][0], 1) << "its first stage";
    EXPECT_EQ(S().stageRecords[0][2][1][0], 0);
    EXPECT_EQ(S().stageRecords[2][0][0][0], 1);
    ASSERT_TRUE(FileExists());
    // Kept as text, so that any later rewrite with other values shows up in the comparisons below.
    const std::string flags = FileValue("chapterUnlocksByMode");
    const std::string records = FileValue("stageRecordsMode0");

    // More stars later in the run change and write nothing.
    Rate(6, 2);
    // Twelve stars would be enough for index 3, which needs 11, but the pass has already run. The
    // total is still worked out and returned on each call.
    EXPECT_EQ(GameState::UnlockChaptersByStars(), 12);
    EXPECT_EQ(S().chapterUnlocksByMode[0][3], 0);
    EXPECT_EQ(FileValue("chapterUnlocksByMode"), flags);
    EXPECT_EQ(FileValue("stageRecordsMode0"), records);

    Restart(true);
    ResetState();
    // Syncing with false reads the sections back into the fields, so the checks below see what was
    // saved and not what the first run left in memory.
    GameState::SyncSection(1, false);
    GameState::SyncSection(2, false);
    EXPECT_EQ(Values(S().chapterUnlocksByMode[0]), (std::vector<int32_t>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Values(S().chapterUnlocksByMode[2]), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(S().stageRecords[0][2][0][0], 1);
}

TEST_F(ChapterSelectStateTest, NothingOpenedWritesNothingAndStillEndsTheRunsPass)
{
    // Index 1 needs 10 and has the stars, but its flag is already set below; index 2 needs 11 and
    // misses by one. So no chapter of mode 0 qualifies.
    Replace(GameData::Statics().mode0UnlockRatings, IntRow::New({0, 10, 11, 100, 100, 100, 100, 100}));
    S().chapterUnlocksByMode[0][1] = 2; // any value but 0 counts as decided
    Rate(5, 2);
    EXPECT_EQ(GameState::UnlockChaptersByStars(), 10);
    // The value is kept as it is, not turned into 1.
    EXPECT_EQ(S().chapterUnlocksByMode[0][1], 2);
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(InStore("chapterUnlocksByMode"));
    EXPECT_TRUE(S().ratingUnlockPassDone);
    // Thirty stars are well above the 11 that index 2 needs, so only the finished pass can keep it
    // closed.
    Rate(10, 3);
    GameState::UnlockChaptersByStars();
    EXPECT_EQ(S().chapterUnlocksByMode[0][2], 0) << "the pass ran already";
}

TEST_F(ChapterSelectStateTest, AllEntriesAreSetOnlyWhenEveryModeOneChapterIsExactlyOpen)
{
    struct Case
    {
        std::vector<int32_t> flags;
        bool all;
    };
    // A flag of 2 does not count as open here, unlike in the rating pass, where any value but 0
    // leaves a chapter alone. An empty row gives true because no entry in it fails the test.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1}, true},
        {{1, 1, 1, 0, 1, 1, 1, 1}, false},
        {{1, 1, 1, 1, 1, 1, 1, 2}, false},
        {{}, true},
    };
    for (const Case& c : cases)
    {
        // A number makes an array of that length, so the empty case becomes a row of length 0 and
        // not a null one.
        Ref<IntRow> row = IntRow::New(static_cast<int32_t>(c.flags.size()));
        for (size_t i = 0; i < c.flags.size(); ++i)
            row[static_cast<int32_t>(i)] = c.flags[i];
        S().chapterUnlocksByMode[1] = row;
        EXPECT_EQ(Game::ItemScrollMenu::AreAllEntriesSet(), c.all) << c.flags.size();
    }
}
