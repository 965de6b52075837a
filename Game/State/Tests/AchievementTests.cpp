// GameState's achievements: the unlock rules of one achievement, the
// re-sends and marking by text, and the evaluation and re-send passes over
// all of them, down to a battle's end written to the save file.
#include "Game/State/Tests/ReportRecorder.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/SaveStore.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/PlayerProfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using DataIOTest::Text;
using Game::GameData;
using Game::GameState;
using StateTest::Values;
using Strings = std::vector<std::string>;
using Flags = std::map<int32_t, int32_t>;

// Runs GameState's achievement code on a restarted state and checks two results: the flags left in
// achievementStates and the ordered list of reports the service received. A typical test sets
// flags, progresses, stage ratings or leaderboard values, calls a check, evaluation or re-send,
// then compares the flags through ExpectFlags and the reports through Reported. Both comparisons
// are exact, so an unexpected unlock or a change in report order fails as surely as a missing one.
// Later tests go on to the save store, and the last one flushes it and reads the values back from
// the file.
class AchievementTest : public StateTest::ReportingStateTest
{
protected:
    // Achievement ids run from 0 to 76, and the states array is laid out in pairs, so a blank
    // starting vector for ExpectFlags needs 2 * 77 = 154 entries.
    static constexpr int32_t kCount = 77;

    // Every flag is as before except the changed ones.
    static void ExpectFlags(const std::vector<int32_t>& before, const Flags& changed)
    {
        // The flag of achievement k sits at index 2 * k, so 22 is read from before[44]. The odd
        // entries are not compared. An id of 77 or more in changed is never looked up, so a
        // mistyped large id there would not make the test fail.
        std::vector<int32_t> expected;
        for (int32_t k = 0; k < kCount; ++k)
            expected.push_back(changed.count(k) ? changed.at(k) : before[size_t(2 * k)]);
        std::vector<int32_t> flags;
        for (int32_t k = 0; k < kCount; ++k)
            flags.push_back(Flag(k));
        EXPECT_EQ(flags, expected);
    }
    static std::vector<int32_t> FlagsNow()
    {
        // This copies the whole array, pairs included, which is the form ExpectFlags takes as its
        // before.
        return Values(S().achievementStates);
    }
    static Strings Reported(std::initializer_list<int32_t> ks)
    {
        // The order of ks matters, because the result is compared as a vector with the reports in
        // the order they arrived.
        Strings reports;
        for (int32_t k : ks)
            reports.push_back(Achievement(k));
        return reports;
    }
    // Every stage of every chapter of modes 0 and 1 rated 3.
    static void MakeAllChaptersPerfect()
    {
        for (int32_t mode = 0; mode < 2; ++mode)
            for (int32_t chapter = 0; chapter < 8; ++chapter)
                SetStages(mode, chapter, {{3, 10}, {3, 20}});
    }
};

TEST_F(AchievementTest, OneAchievementUnlocksByItsRuleAndIsReportedAgainOnlyWhenUnlocked)
{
    // The reports are given as a function because the table is built before any Restart. It is
    // called only after act, when the state of that case exists. The flags must also list those
    // that act sets by hand, as before is taken ahead of act.
    struct Case
    {
        const char* name;
        std::function<void()> act;
        Flags flags;
        std::function<Strings()> reports;
    };
    const Case cases[] = {
        {"a progress equal to the target unlocks",
         [] {
             Progress(22) = Target(22);
             GameState::CheckCounterAchievement(22);
         },
         {{22, 1}}, [] { return Reported({22}); }},
        {"one below does not",
         [] {
             // The pair of cases fixes the comparison as at least the target: equal unlocks, one
             // less does not.
             Progress(22) = Target(22) - 1;
             GameState::CheckCounterAchievement(22);
         },
         {}, [] { return Strings{}; }},
        {"an unlocked achievement is not unlocked again",
         [] {
             Flag(22) = 1;
             Progress(22) = Target(22);
             GameState::CheckCounterAchievement(22);
         },
         {{22, 1}}, [] { return Strings{}; }},
        {"a failed report leaves the flag locked",
         [] {
             Progress(22) = Target(22);
             SetReportsFail(true);
             // The exception reaches the caller and the flag is still 0 afterwards, so an unlock
             // that the service refused is not kept as done. This differs from having no service
             // component at all, where the flag is set.
             EXPECT_EQ(RaisedName([] { GameState::CheckCounterAchievement(22); }),
                       "System.InvalidOperationException");
         },
         {}, [] { return Strings{}; }},
        {"re-sending a locked achievement does nothing, an unlocked one reports it every time",
         [] {
             // The progress already meets the target, yet a re-send leaves 23 locked: it looks at
             // the flag alone and never unlocks by the counter. Two calls for 24 give two reports,
             // which is why 24 stands twice in the expected list.
             Progress(23) = Target(23);
             GameState::ResendCounterAchievement(23);
             GameState::ResendCollectionAchievement(42);
             GameState::ResendChapterAchievement(0, 0, 48);
             Flag(24) = 1;
             Flag(43) = 1;
             Flag(49) = 1;
             GameState::ResendCounterAchievement(24);
             GameState::ResendCounterAchievement(24);
             GameState::ResendCollectionAchievement(43);
             GameState::ResendChapterAchievement(1, 5, 49);
         },
         {{24, 1}, {43, 1}, {49, 1}}, [] { return Reported({24, 24, 43, 49}); }},
        {"a set counts only members whose flag is 1",
         [] {
             // Set 42 has the members 30 and 31. With flags 1 and 2 only one of them counts,
             // although neither is 0.
             Flag(30) = 1;
             Flag(31) = 2;
             EXPECT_FALSE(GameState::IsCollectionComplete(42));
             GameState::CheckCollectionAchievement(42);
         },
         {{30, 1}, {31, 2}}, [] { return Strings{}; }},
        {"a set whose target is all its members needs all of them",
         [] {
             Flag(30) = 1;
             Flag(31) = 1;
             GameState::CheckCollectionAchievement(42);
         },
         {{30, 1}, {31, 1}, {42, 1}}, [] { return Reported({42}); }},
        {"a set with an empty place and a lower target needs only that many",
         [] {
             // With 38 alone set 47 has one member and is incomplete; 68 brings it to two and
             // completes it. IsCollectionComplete only answers the question, so the flag of 47
             // stays 0 and is absent from the expected flags.
             Flag(38) = 1;
             EXPECT_FALSE(GameState::IsCollectionComplete(47));
             Flag(68) = 1;
             EXPECT_TRUE(GameState::IsCollectionComplete(47));
             // Set 43 is unlocked beforehand, so checking it after its flag was set by hand must
             // produce no report.
             Flag(43) = 1;
             for (int32_t member : {25, 27})
                 Flag(member) = 1;
             GameState::CheckCollectionAchievement(43);
         },
         {{38, 1}, {68, 1}, {43, 1}, {25, 1}, {27, 1}}, [] { return Strings{}; }},
        {"a chapter whose stages are all rated 3 is perfect, in either mode",
         [] {
             // Each pair is a stage's rating and its score. Scores of 0 show that only the ratings
             // decide. The single 2 in chapter 1 of mode 0 keeps 49 locked while 48 and 57 unlock.
             SetStages(0, 0, {{3, 0}, {3, 0}, {3, 0}});
             SetStages(1, 0, {{3, 0}});
             SetStages(0, 1, {{3, 0}, {2, 0}, {3, 0}});
             GameState::CheckChapterAchievement(0, 0, 48);
             GameState::CheckChapterAchievement(1, 0, 57);
             GameState::CheckChapterAchievement(0, 1, 49);
         },
         {{48, 1}, {57, 1}}, [] { return Reported({48, 57}); }},
        {"a flag of 2 is neither tested, re-sent nor counted",
         [] {
             // A flag of 2 must survive unchanged even though the progress meets the target. Code
             // that tested for "not 1" before unlocking, or for "not 0" before re-sending, would
             // break this case.
             Flag(22) = 2;
             Progress(22) = Target(22);
             GameState::CheckCounterAchievement(22);
             GameState::ResendCounterAchievement(22);
             Flag(30) = 2;
             Flag(31) = 1;
             GameState::CheckCollectionAchievement(42);
         },
         {{22, 2}, {30, 2}, {31, 1}}, [] { return Strings{}; }},
        {"language 2 suffixes the identifier",
         [] {
             S().languageIndex = 2;
             // UnlockAchievement applies no rule of its own: 5 is unlocked here without any
             // progress being set.
             GameState::UnlockAchievement(5);
         },
         {{5, 1}}, [] { return Strings{"achievement org.kelto.shooter.achievement.specials.50_de"}; }},
        {"without a service component the flag is set all the same",
         [] {
             S().gameCenterManager = nullptr;
             Progress(22) = Target(22);
             GameState::CheckCounterAchievement(22);
         },
         {{22, 1}}, [] { return Strings{}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        // Taken after Restart and before act, so the comparison covers everything that act
        // changed, by hand or through GameState.
        const std::vector<int32_t> before = FlagsNow();
        c.act();
        ExpectFlags(before, c.flags);
        EXPECT_EQ(Reports(), c.reports());
    }
}

TEST_F(AchievementTest, MarkingByTextSetsEveryMatchAndSavesWithoutReporting)
{
    GameState::MarkAchievementByServiceId(System::String::New("No Such Achievement"));
    GameState::MarkAchievementByServiceId(nullptr);
    ExpectFlags(FlagsNow(), {});
    // A text without a match, or a null one, must not even write the unchanged states to the
    // store.
    EXPECT_FALSE(InStore("achievementStates"));

    // 26, 39 and the set 46 answer one text; 46 is already unlocked.
    Flag(46) = 1;
    const std::vector<int32_t> before = FlagsNow();
    GameState::MarkAchievementByServiceId(GameData::Statics().achievementMatchTexts[26]);
    ExpectFlags(before, {{26, 1}, {39, 1}, {46, 1}});
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Stored("achievementStates"), Text(Game::SaveStore::JoinInts(S().achievementStates)));
    // Marking puts the states into the save store only. The file appears with a later flush, so
    // none exists yet.
    EXPECT_FALSE(FileExists());
}

TEST_F(AchievementTest, AModeTwoBattleUnlocksOnlyTheCurrencyTiersAndStillSaves)
{
    // The ratings would unlock the chapter achievements in modes 0 and 1, so their absence below
    // is due to the mode and not to unmet rules.
    MakeAllChaptersPerfect();
    for (int32_t k = 0; k < kCount; ++k)
        Progress(k) = 1000000;
    S().leaderboardValues[1] = 1000000;
    S().currentMode = 2;
    GameState::EvaluateAchievements();
    ExpectFlags(std::vector<int32_t>(2 * kCount, 0), {{13, 1}, {14, 1}, {15, 1}});
    EXPECT_EQ(Reports(), Reported({13, 14, 15}));
    // The store is compared with the state in memory, which shows that mode 2 skips rules but not
    // the saving at the end of the pass.
    EXPECT_EQ(Stored("achievementStates"), Text(Game::SaveStore::JoinInts(S().achievementStates)));
    EXPECT_EQ(Stored("leaderboardValues"), Text(Game::SaveStore::JoinInts(S().leaderboardValues)));
}

TEST_F(AchievementTest, ChapterAchievementsOfModeOneAreEvaluatedOnlyInModeOne)
{
    // The first list is expected in both modes and the second only in mode 1. A mode-1 pass
    // therefore unlocks all sixteen, a mode-0 pass only the first eight, though the ratings are
    // the same.
    const std::vector<int32_t> mode0Chapters = {48, 49, 50, 51, 52, 53, 56, 64};
    const std::vector<int32_t> mode1Chapters = {57, 58, 59, 60, 61, 62, 63, 65};
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        Restart();
        MakeAllChaptersPerfect();
        // Achievements 11 and 12 unlock when the value is at or below their targets, the reverse
        // of the counters. A progress left at 0 would unlock them and spoil the expected flags.
        Progress(11) = 100; // a lost battle: no close call
        S().currentMode = mode;
        GameState::EvaluateAchievements();
        Flags expected;
        for (int32_t k : mode0Chapters)
            expected[k] = 1;
        if (mode == 1)
            for (int32_t k : mode1Chapters)
                expected[k] = 1;
        ExpectFlags(std::vector<int32_t>(2 * kCount, 0), expected);
    }
}

TEST_F(AchievementTest, TiersCompareTheirSharedValueWithEachTarget)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        Flags flags;
    };
    const Case cases[] = {
        {"defeat tiers read the defeats leaderboard, not a progress",
         [] {
             // The shared value equals the higher target and so passes the lower one too. The
             // progress of 0 stays at 0 and that of 1 is huge, so neither could explain both
             // unlocks.
             S().leaderboardValues[1] = Target(1);
             Progress(0) = 0;
             Progress(1) = 1000000;
         },
         {{0, 1}, {1, 1}}},
        {"a progress on the defeat tiers unlocks none", [] { Progress(0) = 1000000; }, {}},
        {"below every target unlocks none", [] { Progress(4) = Target(4) - 1; }, {}},
        {"past two targets unlocks both in one pass", [] { Progress(4) = Target(5); }, {{4, 1}, {5, 1}}},
        {"a close call at the first target", [] { Progress(11) = Target(11); }, {{11, 1}}},
        {"one above it unlocks none", [] { Progress(11) = Target(11) + 1; }, {}},
        {"at the second target both", [] { Progress(11) = Target(12); }, {{11, 1}, {12, 1}}},
        {"the later tiers read their first tier's progress",
         [] {
             // 17 stays locked despite its own progress of 1000000, because it reads the progress
             // of 16, which has only reached the first target. 70 unlocks through the progress of
             // 69 in the same way.
             Progress(16) = Target(16);
             Progress(17) = 1000000;
             Progress(69) = Target(70);
         },
         {{16, 1}, {69, 1}, {70, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        // This keeps the close calls out of the cases that are not about them. It has to come
        // before arrange, which overwrites it in the three close-call cases.
        Progress(11) = 100;
        c.arrange();
        S().currentMode = 0;
        GameState::EvaluateAchievements();
        ExpectFlags(std::vector<int32_t>(2 * kCount, 0), c.flags);
    }
}

TEST_F(AchievementTest, ASetCountsMembersEvaluatedAfterItOnlyFromTheNextPass)
{
    // Set 41's members: 22, 23 and 24 come before it, 55, 67 and 72 after.
    Progress(11) = 100;
    // The members are set out of order on purpose of no rule: the reports below still come in
    // ascending order, since the pass and not the arrangement decides it.
    for (int32_t member : {22, 72, 23, 24, 55, 67})
        Progress(member) = Target(member);
    S().currentMode = 0;
    GameState::EvaluateAchievements();
    // When the first pass reaches 41 only 22, 23 and 24 have their flags, three of the six
    // members. The other three unlock later in the same pass.
    EXPECT_EQ(Flag(41), 0);
    EXPECT_EQ(Reports(), Reported({22, 23, 24, 55, 67, 72}));
    Reports().clear();
    GameState::EvaluateAchievements();
    EXPECT_EQ(Flag(41), 1);
    // The six members are already unlocked and stay silent in the second pass, so 41 is the only
    // report.
    EXPECT_EQ(Reports(), Reported({41}));
}

TEST_F(AchievementTest, TheResendReportsEveryUnlockedAchievementInAnyModeAndTestsTheLastFour)
{
    for (int32_t mode : {0, 2})
    {
        SCOPED_TRACE(mode);
        Restart();
        S().currentMode = mode;
        // Ids 0 to 72 are re-sent by flag alone. The 0 at 30 and the 2 at 31 are the two that must
        // be left out, both from the reports and from any change.
        for (int32_t k = 0; k <= 72; ++k)
            Flag(k) = k == 30 ? 0 : 1;
        Flag(31) = 2;
        Progress(73) = Target(73); // met: unlocked and reported here
        Flag(74) = 1; // already unlocked: not reported again
        Progress(74) = Target(74);
        Progress(75) = Target(75) - 1;
        Flag(76) = 2;
        Progress(76) = Target(76);
        GameState::ResendAchievements();
        // The list ends at 73 because, of the last four, only that one goes from locked to
        // unlocked here. 74 is already unlocked, 75 is one short and 76 has a flag of 2.
        Strings expected;
        for (int32_t k = 0; k <= 73; ++k)
            if (k != 30 && k != 31)
                expected.push_back(Achievement(k));
        EXPECT_EQ(Reports(), expected);
        EXPECT_EQ(Flag(73), 1);
        EXPECT_EQ(Flag(30), 0);
        EXPECT_EQ(Flag(31), 2);
        EXPECT_EQ(Flag(75), 0);
        EXPECT_EQ(Flag(76), 2);
        // The re-send changed the flag of 73 in memory, but it does not write the states to the
        // store.
        EXPECT_FALSE(InStore("achievementStates"));
    }
}

TEST_F(AchievementTest, WithoutAServiceComponentABattleStillUnlocksAndSavesForALaterResend)
{
    S().gameCenterManager = nullptr;
    S().currentMode = 0;
    // A single stage rated 1 keeps chapter 0 from being perfect, so no chapter achievement joins
    // the expected reports.
    SetStages(0, 0, {{1, 0}});
    S().profile->health = 50.0f;
    GameState::RecordBattleResult(Array<int32_t>::New({60, 4, Target(0), 0, 8, 1, 0, 0}));
    GameState::EvaluateAchievements();
    EXPECT_EQ(Flag(0), 1);
    EXPECT_EQ(Stored("achievementStates"), Text(Game::SaveStore::JoinInts(S().achievementStates)));

    // The recorder is attached only after the battle was evaluated, so everything it receives
    // comes from the two calls below. Achievement 0 arrives because its flag was set without a
    // service.
    S().gameCenterManager = New<StateTest::ReportRecorder>();
    EXPECT_EQ(GameState::ReportAllStats(), 23);
    GameState::ResendAchievements();
    EXPECT_EQ(Reports(), (Strings{Score(0, 60), Score(1, Target(0)), Score(2, 8), Score(3, 0), AllAccuracy(0),
                                  Achievement(0)}));
}

TEST_F(AchievementTest, ABattleEndThroughTheProfileReachesTheServiceAndTheSaveFile)
{
    // A cleared mode-0 battle of chapter 2 played as the combat code counts it.
    Ref<Game::PlayerProfile> profile = S().profile;
    profile->BeginBattle();
    // Every slot is emptied with -1 before slot 0 gets item 0, so equipment from the profile's
    // earlier state cannot take part.
    for (int32_t slot = 0; slot < 4; ++slot)
        profile->equippedItems[slot] = -1;
    profile->equippedItems[0] = 0;
    profile->defeatsBySlot[0] = 12;
    profile->hitCount = 20;
    profile->shotCount = 20;
    profile->defeatCount = 12;
    profile->currencyEarned = 300;
    profile->health = 60.0f;
    GameState::RaiseBattleRecordB(Target(20));
    GameState::CountBattleCounterD();
    S().currentMode = 0;
    S().chapterByMode[0] = 2;
    // The scores add up to 400 + 250 = 650, the value expected for Score(7) and Score(4). The
    // rating of 2 keeps the chapter from being perfect.
    SetStages(0, 2, {{3, 400}, {2, 250}});
    S().achievementStates[2 * 0 + 1] = 0;
    // The total starts 12 short, and the battle's 12 defeats bring it to exactly Target(0), which
    // unlocks achievement 0.
    S().leaderboardValues[1] = Target(0) - 12;

    Ref<Array<int32_t>> stats = profile->GetBattleStats();
    stats[0] = 95; // the time since the level was loaded
    stats[5] = 1;  // cleared
    GameState::RecordBattleResult(stats);
    GameState::EvaluateAchievements();
    // The values checked below are read from the file, and recording and evaluating reach only the
    // store, so the flush has to come first.
    GameState::FlushSaveStore();

    EXPECT_EQ(Reports(), (Strings{"banners", Score(0, 95), Score(1, Target(0)), Score(2, 20), Score(3, 0),
                                  AllAccuracy(0), Score(7, 650), Score(4, 650), Achievement(0), Achievement(10),
                                  Achievement(20)}));
    EXPECT_EQ(FileValue("leaderboardValues"), Text(Game::SaveStore::JoinInts(S().leaderboardValues)));
    EXPECT_EQ(FileValue("achievementStates"), Text(Game::SaveStore::JoinInts(S().achievementStates)));
    // The comparisons above would also hold if the battle had changed nothing, as file and memory
    // would agree. Finding the time of 95 ties the saved values to this battle.
    EXPECT_NE(FileValue("leaderboardValues").find("95"), std::string::npos);
}
