/*
 * Reports the game state makes through S().gameCenterManager end up as text lines in one file-wide
 * list, and the fixture's helpers build the lines a test expects to find there. The list and the
 * failure switch live outside the recorder object, so replacing the recorder does not clear them;
 * Restart does that, and SetUp runs it before each test. The expected lines read ids from GameData
 * at call time.
 */
#include "Game/State/Tests/ReportRecorder.h"

#include "Game/Data/GameData.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace StateTest
{
using namespace Aotrun;
using Game::GameData;

namespace
{
std::vector<std::string> s_Reports;
bool s_ReportsFail = false;

// Read anew at each call, so an expected line must be built while the language it was reported in
// is still set.
std::string Code() { return DataIOTest::Text(Game::GameState::GetLanguageCode()); }
} // namespace

void ReportRecorder::ReportScore(int32_t score, Ref<System::String> leaderboardId)
{
    s_Reports.push_back("score " + DataIOTest::Text(leaderboardId) + " " + std::to_string(score));
}

void ReportRecorder::ReportAchievement(Ref<System::String> achievementId)
{
    // Raising comes before the push, so a failed report leaves no line in the list.
    if (s_ReportsFail)
        Raise<System::InvalidOperationException>("the service is gone");
    s_Reports.push_back("achievement " + DataIOTest::Text(achievementId));
}

void ReportRecorder::ShowCompletionBanners() { s_Reports.push_back("banners"); }

void ReportingStateTest::SetUp()
{
    StateStoreTest::SetUp();
    Restart();
}

void ReportingStateTest::Restart()
{
    ResetState();
    s_Reports.clear();
    s_ReportsFail = false;
    S().gameCenterManager = New<ReportRecorder>();
    S().languageIndex = 0;
}

std::vector<std::string>& ReportingStateTest::Reports() { return s_Reports; }

void ReportingStateTest::SetReportsFail(bool fail) { s_ReportsFail = fail; }

std::string ReportingStateTest::Score(int32_t board, int32_t value)
{
    return "score " + DataIOTest::Text(GameData::Statics().leaderboardServiceIds[board]) + Code() + " " +
           std::to_string(value);
}

std::string ReportingStateTest::AllAccuracy(int32_t value)
{
    return "score org.kelto.shooter.leaderboard.accuracy.all" + Code() + " " + std::to_string(value);
}

std::string ReportingStateTest::Achievement(int32_t k)
{
    return "achievement " + DataIOTest::Text(GameData::Statics().achievementServiceIds[k]) + Code();
}

// Replaces the whole chapter: {{3, 700}, {0, 5}} gives two stages, {1, 3, 700} and {1, 0, 5}.
void ReportingStateTest::SetStages(int32_t mode, int32_t chapter,
                                   std::initializer_list<std::pair<int32_t, int32_t>> ratingScores)
{
    Ref<Array<Array<int32_t>>> stages = Array<Array<int32_t>>::New(int32_t(ratingScores.size()));
    int32_t stage = 0;
    for (auto [rating, score] : ratingScores)
    {
        Ref<Array<int32_t>> record = Array<int32_t>::New(3);
        record[0] = 1;
        record[1] = rating;
        record[2] = score;
        stages[stage++] = record;
    }
    S().stageRecords[mode][chapter] = stages;
}

// Two neighbouring ints belong to each achievement: k = 3 has its flag at 6 and its progress at 7.
int32_t& ReportingStateTest::Flag(int32_t k) { return S().achievementStates[2 * k]; }

int32_t& ReportingStateTest::Progress(int32_t k) { return S().achievementStates[2 * k + 1]; }

int32_t ReportingStateTest::Target(int32_t k) { return GameData::Statics().achievementTargets[k]; }
} // namespace StateTest

KELTO_REGISTER_CLASS(StateTest::ReportRecorder, "Assembly-CSharp", "Game.Tests", "ReportRecorder") {}
