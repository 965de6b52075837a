// GameState's stage ratings: the rating of a run against the current
// stage's thresholds, the best rating and score kept in its record, the
// reward per rating point, and the totals over every stage.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"

#include "ScriptingApi/Core/Debug.h"

namespace Game
{
using KeltoEngine::Debug;
using System::String;

namespace
{
using Ints = Array<int32_t>;

// Elements of a stage record and of a threshold entry.
constexpr int32_t kBestRating = 1;
constexpr int32_t kBestScore = 2;
constexpr int32_t kTopRating = 3;
constexpr int32_t kRewardPerPoint = 3;
constexpr int32_t kModes = 3;
constexpr int32_t kStageRecordsSection = 2;

Ref<Ints> CurrentRecord()
{
    const GameState::StaticFields& s = GameState::Statics();
    return s.stageRecords[s.currentMode][s.chapterByMode[s.currentMode]][s.currentStage];
}

Ref<Ints> CurrentThresholds()
{
    const GameState::StaticFields& s = GameState::Statics();
    return GameData::Statics().stageRatingThresholds[s.currentMode][s.chapterByMode[s.currentMode]][s.currentStage];
}
} // namespace

Ref<String> GameState::GetCurrentStageLabel()
{
    const StaticFields& s = Statics();
    const int32_t mode = s.currentMode;
    if (mode < 0 || mode >= kModes)
        return nullptr;
    return FormatStageLabel(mode, s.chapterByMode[mode], s.currentStage);
}

int32_t GameState::RateStageResult(int32_t score)
{
    Ref<Ints> thresholds = CurrentThresholds();
    // From the top: the thresholds need not rise.
    int32_t rating = 0;
    for (int32_t k = kTopRating; k >= 1 && rating == 0; --k)
        if (score > thresholds[k - 1])
            rating = k;
    Ref<Ints> record = CurrentRecord();
    if (rating > record[kBestRating])
    {
        record[kBestRating] = rating;
        SyncSection(kStageRecordsSection, true);
    }
    return rating;
}

int32_t GameState::RecordBestScore(int32_t score)
{
    Ref<Ints> record = CurrentRecord();
    if (score > record[kBestScore])
    {
        record[kBestScore] = score;
        SyncSection(kStageRecordsSection, true);
    }
    return record[kBestScore];
}

int32_t GameState::GetRewardPerRatingPoint() { return CurrentThresholds()[kRewardPerPoint]; }

int32_t GameState::GetTotalRating()
{
    const StaticFields& s = Statics();
    int32_t total = 0;
    for (int32_t mode = 0; mode < kModes; ++mode)
        for (Ref<Array<Ints>> chapter : *s.stageRecords[mode])
            for (Ref<Ints> record : *chapter)
                total += record[kBestRating];
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: total rating "_s + total);
    return total;
}

bool GameState::HasMode0RatingOfTwo()
{
    for (Ref<Array<Ints>> chapter : *Statics().stageRecords[0])
        for (Ref<Ints> record : *chapter)
            if (record[kBestRating] >= 2)
                return true;
    return false;
}
} // namespace Game
