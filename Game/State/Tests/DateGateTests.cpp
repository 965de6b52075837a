// GameState's date gates on the local clock, the prompt count and the
// counters that reach the save store, and the save-file check.
#include "Game/State/Tests/StateStoreFixture.h"

#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using Game::GameState;
using System::DateTime;

namespace
{
DateTime At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
            int32_t millisecond = 0)
{
    // The millisecond is there for the case that lies a single millisecond past a gate.
    return DateTime::Make(year, month, day, hour, minute, second, millisecond, System::DateTimeKind::Local);
}
} // namespace

// Adds nothing to the store fixture; it only gives these tests a suite name of their own.
class DateGateTest : public StateTest::StateStoreTest
{
};

// The gates open strictly after 10:10:10 on their dates (1 November 2013
// and 8 October 2014 by default).
TEST_F(DateGateTest, AGateOpensJustAfterTenTenTenOnItsDate)
{
    struct Case
    {
        DateTime now;
        bool pastA, pastC;
    };
    // Date and time are compared as one moment. Midnight on 2 November is past gate A though its
    // time of day is before 10:10:10, and 10:00 on 8 October 2014 is not yet past gate C though
    // the date matches.
    const Case cases[] = {
        {At(2013, 11, 1, 10, 10, 9), false, false},
        {At(2013, 11, 1, 10, 10, 10), false, false},
        {At(2013, 11, 1, 10, 10, 10, 1), true, false},
        {At(2013, 11, 2, 0, 0, 0), true, false},
        {At(2013, 10, 31, 23, 59, 59), false, false},
        {At(2014, 10, 8, 10, 0, 0), true, false},
        {At(2014, 10, 9, 0, 0, 0), true, true},
        {At(2031, 2, 3, 4, 5, 6), true, true},
    };
    for (const Case& c : cases)
    {
        SetNow(c.now);
        EXPECT_EQ(GameState::IsPastDateA(), c.pastA) << DataIOTest::Text(c.now.ToString());
        EXPECT_EQ(GameState::IsPastDateC(), c.pastC) << DataIOTest::Text(c.now.ToString());
    }
}

TEST_F(DateGateTest, ADateThatIsNoCalendarDateRaises)
{
    // With two elements there is no day to read, so the index error comes up instead of a date
    // error.
    S().dateGateA = Array<int32_t>::New(2);
    EXPECT_EQ(RaisedName([] { GameState::IsPastDateA(); }), "System.IndexOutOfRangeException");
    // Index 1 is the month, and 13 is outside the calendar.
    S().dateGateC[1] = 13;
    EXPECT_EQ(RaisedName([] { GameState::IsPastDateC(); }), "System.ArgumentOutOfRangeException");
    // 31 April: month and day are each within their usual ranges, and only the pair is impossible.
    S().promptStartDate[1] = 4;
    S().promptStartDate[2] = 31;
    EXPECT_EQ(RaisedName([] { GameState::ShouldShowPrompt(); }), "System.ArgumentOutOfRangeException");
}

TEST_F(DateGateTest, ThePromptShowsAfterItsDateWhilePromptsAreLeft)
{
    struct Case
    {
        int32_t promptsLeft;
        DateTime now;
        bool shown;
    };
    // The 2015 rows are long past the start date, so there the count alone decides, and a negative
    // count acts like 0. The 2013 rows have prompts left, so there the clock decides: 10:10:10
    // itself is still too early, one second later is enough.
    const Case cases[] = {
        {0, At(2015, 6, 1, 12, 0, 0), false},
        {1, At(2015, 6, 1, 12, 0, 0), true},
        {3, At(2013, 1, 1, 10, 10, 10), false},
        {3, At(2013, 1, 1, 10, 10, 11), true},
        {-2, At(2015, 6, 1, 12, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        S().promptsLeft = c.promptsLeft;
        SetNow(c.now);
        EXPECT_EQ(GameState::ShouldShowPrompt(), c.shown) << c.promptsLeft;
    }
}

TEST_F(DateGateTest, AnAnswerToThePromptIsCountedAndWrittenAtOnce)
{
    struct Case
    {
        int32_t before;
        bool stopAsking;
        int32_t after;
    };
    // An ordinary answer takes one prompt off but stops at 0, so 0 stays 0. Asking to stop goes
    // from 3 straight to 0.
    for (const Case& c : {Case{3, false, 2}, Case{0, false, 0}, Case{3, true, 0}, Case{1, false, 0}})
    {
        // Removing the file makes each round prove its own write, even the one where the count
        // stays 0.
        std::filesystem::remove(InHome(CurrentFile(true)));
        S().promptsLeft = c.before;
        GameState::UpdatePromptsLeft(c.stopAsking);
        EXPECT_EQ(S().promptsLeft, c.after);
        EXPECT_EQ(Stored("promptsLeft"), std::to_string(c.after));
        EXPECT_EQ(FileValue("promptsLeft"), std::to_string(c.after)) << c.before << " " << c.stopAsking;
    }
}

TEST_F(DateGateTest, RefilledUsesReachTheStoreButNotTheFile)
{
    S().dailyUsesLeft = 0;
    // Puts a known 0 into the store, and the flush below carries it to the file. Without this the
    // file would have no old value to show that the refill did not reach it.
    GameState::SyncSection(10, true);
    GameState::FlushSaveStore();
    GameState::RefillUsesLeft();
    EXPECT_EQ(S().dailyUsesLeft, 3);
    EXPECT_EQ(Stored("dailyUsesLeft"), "3");
    EXPECT_EQ(FileValue("dailyUsesLeft"), "0");
    // The refilled 3 was waiting in the store; it takes this second flush to reach the file.
    GameState::FlushSaveStore();
    EXPECT_EQ(FileValue("dailyUsesLeft"), "3");
}

TEST_F(DateGateTest, VideoOffersAreCappedAndNotSaved)
{
    S().videoOffersLeft = 0;
    std::vector<int32_t> seen;
    for (int32_t call = 0; call < 3; ++call)
    {
        // From 0 the first call gives 2, the second would give 4 and is cut to 3, and the third
        // stays at 3.
        GameState::AddVideoOffers(2);
        seen.push_back(S().videoOffersLeft);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 3}));
    // The text stands for a key the store does not hold, so the count lives in memory only.
    EXPECT_EQ(Stored("videoOffersLeft"), "(none)");
}

TEST_F(DateGateTest, OnlyARegularFileCountsAsTheSaveFile)
{
    const std::string path = Home() + "/gamesave12.sav";
    EXPECT_FALSE(GameState::SaveFileExists());
    // Something now exists under the exact name of the save file, but as a directory, which must
    // not count.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(GameState::SaveFileExists());
    // The directory has to go first, as a file cannot be created under a name it occupies.
    std::filesystem::remove(path);
    // A single byte is enough, so the check does not depend on the content being a valid save.
    WriteFile(path, DataIOTest::BytesOf("x"));
    EXPECT_TRUE(GameState::SaveFileExists());
}
