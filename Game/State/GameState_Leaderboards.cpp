// GameState's leaderboard values: totals and replaced values, the accuracy
// reported for the hits, and the chapter score totals the battle results
// feed in.
#include "Game/State/GameState.h"
#include "Game/State/GameState_Reports.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"

#include "Platform/Aotrun/Arithmetic.h"

#include <string>

namespace Game
{
namespace
{
// Indices below this accumulate over battles; the others are replaced.
constexpr int32_t kFirstReplacedLeaderboard = 4;
// The accuracy counts only once this many shots were fired.
constexpr int32_t kAccuracyMinShots = 1000;
// Element 2 of a stage record is its best score.
constexpr int32_t kBestScoreElement = 2;

void LogStat(const char* what, int32_t index, int32_t value)
{
    LogInDevelopment(System::String::New(std::string(what) + " leaderboard " + std::to_string(index) + ": " +
                                         std::to_string(value)));
}

// The hits are reported as the accuracy, to their own leaderboard and to
// the one of all languages; every other value as stored.
void ReportValue(int32_t index, int32_t stored)
{
    const GameData::StaticFields& data = GameData::Statics();
    const bool hits = index == data.leaderboardId3;
    const int32_t reported = hits ? StateReports::Accuracy() : stored;
    StateReports::Score(reported, StateReports::WithLanguage(data.leaderboardServiceIds[index]));
    if (hits)
        StateReports::Score(reported, StateReports::WithLanguage(System::String::New(StateReports::kAccuracyAllId)));
}
} // namespace

namespace StateReports
{
int32_t Accuracy()
{
    const GameData::StaticFields& data = GameData::Statics();
    const Ref<Array<int32_t>>& values = GameState::Statics().leaderboardValues;
    const int32_t shots = values[data.leaderboardId2];
    return shots > kAccuracyMinShots ? Div(values[data.leaderboardId3] * 100, shots) : 0;
}

Ref<System::String> WithLanguage(Ref<System::String> id)
{
    Ref<System::String> code = GameState::GetLanguageCode();
    return System::String::Concat(id.Get(), code.Get());
}

void Score(int32_t score, Ref<System::String> id)
{
    if (Ref<GameCenterManager> manager = GameState::Statics().gameCenterManager; manager.Get() != nullptr)
        manager->ReportScore(score, id);
}

void Achievement(Ref<System::String> id)
{
    if (Ref<GameCenterManager> manager = GameState::Statics().gameCenterManager; manager.Get() != nullptr)
        manager->ReportAchievement(id);
}
} // namespace StateReports

void GameState::RecordStat(int32_t index, int32_t value)
{
    if (value == 0)
        return;
    Ref<Array<int32_t>> values = Statics().leaderboardValues;
    values[index] = index < kFirstReplacedLeaderboard ? values[index] + value : value;
    LogStat("Recorded", index, values[index]);
    ReportValue(index, values[index]);
}

int32_t GameState::GetChapterScoreTotal(int32_t mode, int32_t chapter)
{
    Ref<Array<Array<int32_t>>> stages = Statics().stageRecords[mode][chapter];
    int32_t total = 0;
    for (int32_t stage = 0; stage < stages->Length(); ++stage)
        total += stages[stage][kBestScoreElement];
    LogInDevelopment(System::String::New("Chapter " + std::to_string(chapter) + " score total: " +
                                         std::to_string(total)));
    return total;
}

void GameState::ReportStat(int32_t index)
{
    const int32_t stored = Statics().leaderboardValues[index];
    if (stored == 0)
        return;
    LogStat("Reporting", index, stored);
    ReportValue(index, stored);
}

int32_t GameState::ReportAllStats()
{
    const int32_t count = Statics().leaderboardValues->Length();
    for (int32_t index = 0; index < count; ++index)
        ReportStat(index);
    return count;
}

void GameState::KeepBestStat(int32_t index, int32_t value)
{
    if (value == 0)
        return;
    Ref<Array<int32_t>> values = Statics().leaderboardValues;
    const GameData::StaticFields& data = GameData::Statics();
    if (index < data.leaderboardId3)
    {
        if (value > values[index])
            values[index] = value;
    }
    else if (index == data.leaderboardId3)
    {
        const int32_t best = Div(values[data.leaderboardId2], value);
        if (best > values[data.leaderboardId3])
            values[data.leaderboardId3] = best;
    }
}
} // namespace Game
