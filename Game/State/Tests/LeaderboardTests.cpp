// GameState's leaderboard values and the bookkeeping at a battle's end:
// what is kept, what is reported under which identifier, and what a battle
// of each mode feeds.
#include "Game/State/Tests/ReportRecorder.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"
#include "Game/State/PlayerProfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Aotrun;
using DataIOTest::RaisedName;
using Game::GameData;
using Game::GameState;
using StateTest::Values;
using Strings = std::vector<std::string>;
using Changes = std::map<int32_t, int32_t>;

namespace
{
// Builds the managed array that RecordBattleResult takes from a plain list in a test case.
Ref<Array<int32_t>> IntsOf(const std::vector<int32_t>& values)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[int32_t(i)] = values[i];
    return array;
}
} // namespace

// Holds what the single-value tests and the battle tests share: direct access to a stored value
// and a check of the whole value array.
class LeaderboardTest : public StateTest::ReportingStateTest
{
protected:
    // Returns a reference into the live array, so a test can both preset and read a value without
    // RecordStat and its report.
    static int32_t& Board(int32_t index) { return S().leaderboardValues[index]; }
    // Every leaderboard value is as before except the changed ones.
    static void ExpectBoards(const std::vector<int32_t>& before, const Changes& changed)
    {
        // Starting from the full earlier array makes a write to an unlisted index fail the
        // comparison too.
        std::vector<int32_t> expected = before;
        for (auto [index, value] : changed)
            expected[size_t(index)] = value;
        EXPECT_EQ(Values(S().leaderboardValues), expected);
    }
};

TEST_F(LeaderboardTest, ValuesAreKeptAndReportedUnderTheirLanguagesIdentifiers)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
        // Lists values that act itself presets as well as those changed by GameState, because the
        // snapshot is taken before act runs.
        Changes changed;
        // A function and not a ready list, so that the identifiers are built after act, which may
        // have switched the language.
        std::function<Strings()> reports;
    };
    const Case cases[] = {
        {"a value of 0 changes and reports nothing, also for the hits",
         [] {
             // 2000 shots are enough for an accuracy, so the silence here comes from the value 0
             // and not from too few shots.
             Board(2) = 2000;
             Board(3) = 5;
             GameState::RecordStat(3, 0);
             GameState::RecordStat(1, 0);
         },
         {{2, 2000}, {3, 5}}, [] { return Strings{}; }},
        {"totals add up", [] { GameState::RecordStat(2, 10), GameState::RecordStat(2, 10); }, {{2, 20}},
         [] { return Strings{Score(2, 10), Score(2, 20)}; }},
        {"the sum of the chapters is replaced, also by a lower value",
         [] {
             // Index 4 does not add up like the others: 900 is replaced by 5, not raised to 905.
             Board(4) = 900;
             GameState::RecordStat(4, 5);
         },
         {{4, 5}}, [] { return Strings{Score(4, 5)}; }},
        {"1000 shots are too few for an accuracy",
         [] {
             // Index 2 counts shots and index 3 hits. The hits still add up to 900, but an
             // accuracy needs more than 1000 shots, so 0 is reported in its place.
             Board(2) = 1000;
             Board(3) = 800;
             GameState::RecordStat(3, 100);
         },
         {{2, 1000}, {3, 900}}, [] { return Strings{Score(3, 0), AllAccuracy(0)}; }},
        {"751 of 1001 hits are 75 percent on both accuracy leaderboards",
         [] {
             // One shot more than the case before passes the limit. 700 + 51 = 751 hits, and 751 *
             // 100 / 1001 is 75.02, reported as 75, while the stored value stays the count of
             // hits.
             Board(2) = 1001;
             Board(3) = 700;
             GameState::RecordStat(3, 51);
         },
         {{2, 1001}, {3, 751}}, [] { return Strings{Score(3, 75), AllAccuracy(75)}; }},
        {"shots alone report only the shots",
         [] {
             // 900 hits of 1500 shots would be 60 percent, yet only recording hits sends an
             // accuracy.
             Board(3) = 900;
             GameState::RecordStat(2, 1500);
         },
         {{2, 1500}, {3, 900}}, [] { return Strings{Score(2, 1500)}; }},
        {"language 2 suffixes every identifier",
         [] {
             // The language is set before the calls because it is read when a value is reported.
             // 500 hits of 2000 shots give 25.
             S().languageIndex = 2;
             Board(2) = 2000;
             GameState::RecordStat(1, 3);
             GameState::RecordStat(3, 500);
         },
         {{1, 3}, {2, 2000}, {3, 500}},
         [] { return Strings{Score(1, 3), Score(3, 25), AllAccuracy(25)}; }},
        {"re-sending zeros reports nothing", [] { EXPECT_EQ(GameState::ReportAllStats(), 23); }, {},
         [] { return Strings{}; }},
        {"re-sending reports what is stored, the hits as the accuracy",
         [] {
             // Reports follow the index order and skip zeros. 900 hits of 2000 shots go out as 45.
             // The answer is 23, the number of values walked through, however few are reported.
             Board(0) = 7;
             Board(2) = 2000;
             Board(3) = 900;
             Board(22) = 40;
             EXPECT_EQ(GameState::ReportAllStats(), 23);
         },
         {{0, 7}, {2, 2000}, {3, 900}, {22, 40}},
         [] { return Strings{Score(0, 7), Score(2, 2000), Score(3, 45), AllAccuracy(45), Score(22, 40)}; }},
        {"the best value is kept without a report",
         [] {
             // Index 1 keeps 7 against an offer of 5, while index 0 rises from 3 to 5 and then
             // ignores the 0.
             Board(1) = 7;
             GameState::KeepBestStat(1, 5);
             Board(0) = 3;
             GameState::KeepBestStat(0, 5);
             GameState::KeepBestStat(0, 0);
             Board(2) = 40;
             Board(3) = 4;
             GameState::KeepBestStat(3, 4);
             GameState::KeepBestStat(3, 8);
             // Index 9 keeps its 6 although 60 is larger, so taking the larger value does not hold
             // for every index.
             Board(9) = 6;
             GameState::KeepBestStat(9, 60);
         },
         {{0, 5}, {1, 7}, {2, 40}, {3, 10}, {9, 6}}, [] { return Strings{}; }},
        {"without a service component the values are kept",
         [] {
             // Recording and re-sending must both work with no component to report to, and the
             // answer of ReportAllStats stays 23.
             S().gameCenterManager = nullptr;
             GameState::RecordStat(2, 1500);
             GameState::RecordStat(3, 1200);
             Board(5) = 9;
             EXPECT_EQ(GameState::ReportAllStats(), 23);
         },
         {{2, 1500}, {3, 1200}, {5, 9}}, [] { return Strings{}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Restart();
        // Copied as plain numbers, because act changes the live array.
        const std::vector<int32_t> before = Values(S().leaderboardValues);
        c.act();
        ExpectBoards(before, c.changed);
        EXPECT_EQ(Reports(), c.reports());
    }
}

TEST_F(LeaderboardTest, AnIndexOutsideTheTablesRaisesAfterStoringWhatFits)
{
    // Fewer identifiers than values: the value is stored, nothing reported.
    Ref<Array<System::String>> ids = Array<System::String>::New(5);
    // The first five identifiers stay as they are, and only indexes from 5 up lose theirs.
    for (int32_t i = 0; i < 5; ++i)
        ids[i] = GameData::Statics().leaderboardServiceIds[i];
    Replace(GameData::Statics().leaderboardServiceIds, ids);
    // The value is stored before the identifier is looked up, so index 10 holds 8 although the
    // call raises.
    EXPECT_EQ(RaisedName([] { GameState::RecordStat(10, 8); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(Board(10), 8);
    EXPECT_EQ(RaisedName([] { GameState::ReportStat(10); }), "System.IndexOutOfRangeException");
    // Valid indexes run from 0 to 22, and these are the nearest ones outside on either side.
    for (int32_t index : {-1, 23})
    {
        EXPECT_EQ(RaisedName([&] { GameState::RecordStat(index, 1); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(RaisedName([&] { GameState::ReportStat(index); }), "System.IndexOutOfRangeException");
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(LeaderboardTest, AChapterTotalAddsTheBestScoresOfItsStages)
{
    // The second number of each pair is the score: 120 + 0 + 45 = 165. The first numbers do not
    // enter the total.
    SetStages(0, 3, {{3, 120}, {1, 0}, {2, 45}});
    // A chapter without stages totals 0 and does not raise.
    SetStages(2, 1, {});
    EXPECT_EQ(GameState::GetChapterScoreTotal(0, 3), 165);
    EXPECT_EQ(GameState::GetChapterScoreTotal(2, 1), 0);
    EXPECT_EQ(RaisedName([] { GameState::GetChapterScoreTotal(3, 0); }), "System.IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([] { GameState::GetChapterScoreTotal(0, 99); }), "System.IndexOutOfRangeException");
}

// Drives RecordBattleResult, which turns the eight numbers of a battle and the records in the
// profile into leaderboard values, achievement progress and reports.
class BattleResultTest : public LeaderboardTest
{
protected:
    // Battle records that a mode-2 battle must not read.
    static void FillProfile()
    {
        Ref<Game::PlayerProfile> p = S().profile;
        // The health is neither 0 nor 100, so it can be told apart from the 100 that stands for no
        // close call.
        p->health = 80.0f;
        // These five records have different values, so a record folded into the wrong achievement
        // shows up as a wrong number.
        p->battleCounterD = 4;
        p->bestHitStreak = 7;
        p->battleRecordA = 3;
        p->battleRecordB = 2;
        p->bestRunValue = 6;
        // All slots start empty and without defeats, so a case sees weapon progress only if it
        // equips something itself.
        for (int32_t slot = 0; slot < 4; ++slot)
            p->equippedItems[slot] = -1;
        for (int32_t slot = 0; slot < 3; ++slot)
            p->defeatsBySlot[slot] = 0;
    }
};

TEST_F(BattleResultTest, ABattleFeedsTheLeaderboardsAndTheProgressOfItsMode)
{
    using Profile = Game::PlayerProfile;
    struct Case
    {
        const char* name;
        int32_t mode, chapter;
        // By position: 0 feeds value 0, 1 the hits, 2 value 1, 4 the shots, 5 is 1 for a won
        // battle, 6 feeds progress 13 and 7 progress 16. Mode 2 uses only positions 0 and 6 of
        // these.
        std::vector<int32_t> stats;
        std::function<void()> arrange;
        // Only what the battle itself changes, since the snapshot is taken after arrange.
        Changes boards;
        Changes progress;
        std::function<Strings()> reports;
    };
    // Records of FillProfile that modes 0 and 1 fold in over zero progress.
    const Changes records = {{4, 4}, {8, 7}, {18, 3}, {20, 2}, {69, 6}};
    // Lays a case's own progress over the common records. On the same key the case wins, as when
    // {4, 10} replaces the plain 4.
    auto with = [&](Changes changes) {
        Changes all = records;
        for (auto [k, v] : changes)
            all[k] = v;
        return all;
    };
    // Progress 10 is 100 only for a won battle in which every shot hit, and falls back to 0
    // otherwise, even from an earlier 100. Progress 11 is the whole health left after a win, 37
    // for 37.9, and 100 after a loss.
    const Case cases[] = {
        {"a mode-2 battle feeds play time, its chapter, the sum and the currency", 2, 1, {30, 5, 6, 0, 9, 1, 40, 3},
         [] { SetStages(2, 1, {{3, 100}, {2, 50}}); }, {{0, 30}, {20, 150}, {4, 150}}, {{13, 40}},
         [] { return Strings{"banners", Score(0, 30), Score(20, 150), Score(4, 150)}; }},
        {"a lost battle is no perfect battle and no close call", 0, 0, {10, 3, 2, 0, 4, 0, 25, 2},
         [] { Progress(10) = 100; }, {{0, 10}, {1, 2}, {2, 4}, {3, 3}},
         with({{10, 0}, {11, 100}, {13, 25}, {16, 2}}),
         [] { return Strings{"banners", Score(0, 10), Score(1, 2), Score(2, 4), Score(3, 0), AllAccuracy(0)}; }},
        {"every one of 12 shots hit", 0, 0, {0, 12, 0, 0, 12, 1, 0, 0}, [] { S().profile->health = 100.0f; },
         {{2, 12}, {3, 12}}, with({{10, 100}, {11, 100}}),
         [] { return Strings{"banners", Score(2, 12), Score(3, 0), AllAccuracy(0)}; }},
        {"11 of 12 shots hit, 37.9 health left", 1, 0, {0, 11, 0, 0, 12, 1, 0, 0},
         [] { S().profile->health = 37.9f; }, {{2, 12}, {3, 11}}, with({{10, 0}, {11, 37}}),
         [] { return Strings{"banners", Score(2, 12), Score(3, 0), AllAccuracy(0)}; }},
        {"no shots", 0, 0, {0, 0, 0, 0, 0, 1, 0, 0}, [] { S().profile->health = 100.0f; }, {},
         with({{10, 0}, {11, 100}}), [] { return Strings{"banners"}; }},
        {"bests keep the larger value, counters add", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
         [] {
             // Progress 8 keeps 9 against a streak of 5, and 18 rises from 1 to the record 3, but
             // 4 is a counter: 6 + 4 = 10.
             Progress(8) = 9;
             Progress(4) = 6;
             Progress(18) = 1;
             S().profile->bestHitStreak = 5;
         },
         {}, with({{4, 10}, {8, 9}, {11, 100}}), [] { return Strings{"banners"}; }},
        {"empty and unmapped weapon slots and the armour are skipped", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
         [] {
             Ref<Profile> p = S().profile;
             p->equippedItems[0] = 0; // counted by achievement 30
             p->equippedItems[2] = 2; // maps to none
             p->equippedItems[3] = 5;
             // Only slot 0 counts: 1 + 7 = 8 on achievement 30. Slot 1 is empty, so its 8 defeats
             // are dropped, and so are the 9 of slot 2, whose item has no achievement.
             p->defeatsBySlot[0] = 7;
             p->defeatsBySlot[1] = 8;
             p->defeatsBySlot[2] = 9;
             Progress(30) = 1;
         },
         {}, with({{11, 100}, {30, 8}}), [] { return Strings{"banners"}; }},
        {"mode 1's eighth chapter feeds the last leaderboard and the sum", 1, 7, {0, 0, 0, 0, 0, 0, 0, 0},
         [] {
             // The sum is made from the stored chapter values, so the 100 already at index 5 joins
             // the new 70 to give 170.
             SetStages(1, 7, {{2, 70}});
             Board(5) = 100;
         },
         {{22, 70}, {4, 170}}, with({{11, 100}}),
         [] { return Strings{"banners", Score(22, 70), Score(4, 170)}; }},
        {"a chapter total of 0 reports no chapter but the sum", 0, 2, {0, 0, 0, 0, 0, 0, 0, 0},
         [] {
             // The chapter itself totals 0 and is left out, but the sum is still renewed from the
             // stored 40 + 15 = 55.
             SetStages(0, 2, {{1, 0}, {0, 0}});
             Board(6) = 40;
             Board(7) = 15;
         },
         {{4, 55}}, with({{11, 100}}), [] { return Strings{"banners", Score(4, 55)}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The order matters: restart, common profile, mode and chapter, and arrange last, so that
        // a case can override each of these defaults.
        Restart();
        FillProfile();
        S().currentMode = c.mode;
        S().chapterByMode[c.mode] = c.chapter;
        SetStages(c.mode, c.chapter, {}); // its default records hold scores
        c.arrange();
        // Anything reported during the preparation is dropped, leaving only what the battle sends.
        Reports().clear();
        const std::vector<int32_t> boards = Values(S().leaderboardValues);
        std::vector<int32_t> states = Values(S().achievementStates);
        GameState::RecordBattleResult(IntsOf(c.stats));
        ExpectBoards(boards, c.boards);
        // Progress k sits at position 2 * k + 1 of the flat state array, so progress 13 is at 27.
        for (auto [k, value] : c.progress)
            states[size_t(2 * k + 1)] = value;
        EXPECT_EQ(Values(S().achievementStates), states);
        EXPECT_EQ(Reports(), c.reports());
        // The new progress stays in memory: RecordBattleResult does not save it to the store.
        EXPECT_FALSE(InStore("achievementStates"));
    }
}

TEST_F(BattleResultTest, WithoutAServiceComponentTheBattleIsStillRecorded)
{
    FillProfile();
    S().gameCenterManager = nullptr;
    S().currentMode = 0;
    // The battle is won with the 80 health of FillProfile, hence progress 11 at 80.
    GameState::RecordBattleResult(IntsOf({12, 3, 5, 0, 6, 1, 30, 0}));
    EXPECT_EQ(Board(0), 12);
    EXPECT_EQ(Board(1), 5);
    EXPECT_EQ(Progress(13), 30);
    EXPECT_EQ(Progress(11), 80);
    // The missing component does not hide a short list: with two numbers the battle still raises.
    EXPECT_EQ(RaisedName([] { GameState::RecordBattleResult(IntsOf({1, 2})); }),
              "System.IndexOutOfRangeException");
}
