// GameState's two walks over all achievements in one fixed order: the
// evaluation after every battle result, which unlocks what is met and saves
// section 6, and the re-send once the player is signed in, which reports
// every unlocked achievement again.
#include "Game/State/GameState.h"
#include "Game/State/GameState_Reports.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"

#include <string>

namespace Game
{
namespace
{
using StateReports::Flag;
using StateReports::IsMainMode;
using StateReports::Target;

using Data = GameData::StaticFields;
using Step = void (*)(int32_t k);
using ChapterStep = void (*)(int32_t mode, int32_t chapter, int32_t k);

const Ref<Array<int32_t>>& States() { return GameState::Statics().achievementStates; }

// A tier row shares one value: the defeats leaderboard for the first row,
// the first tier's own progress for the others.
struct Tiers
{
    int32_t Data::* first;
    int32_t size;
    // The value must stay at or below the target instead of reaching it.
    bool atMost = false;
    bool fromDefeats = false;
};

// Evaluation rows 1-3, 5-9 and 19.
constexpr Tiers kDefeatTiers{&Data::achievementId0, 4, false, true};
constexpr Tiers kSpecialTiers{&Data::achievementId4, 4};
constexpr Tiers kStreakTiers{&Data::achievementId8, 2};
constexpr Tiers kCloseCallTiers{&Data::achievementId11, 2, true};
constexpr Tiers kCurrencyTiers{&Data::achievementId13, 3};
constexpr Tiers kPickupTiers{&Data::achievementId16, 2};
constexpr Tiers kRecordATiers{&Data::achievementId18, 2};
constexpr Tiers kRecordBTiers{&Data::achievementId20, 2};
constexpr Tiers kRunTiers{&Data::achievementId69, 2};

int32_t SharedValue(const Tiers& row)
{
    const Data& data = GameData::Statics();
    if (row.fromDefeats)
        return GameState::Statics().leaderboardValues[data.leaderboardId1];
    return States()[2 * (data.*row.first) + 1];
}

void LogShared(const Tiers& row)
{
    LogInDevelopment(System::String::New("Achievements from " + std::to_string(GameData::Statics().*row.first) +
                                         ": " + std::to_string(SharedValue(row))));
}

void EvaluateTiers(const Tiers& row)
{
    const int32_t first = GameData::Statics().*row.first;
    for (int32_t k = first; k < first + row.size; ++k)
    {
        const int32_t value = SharedValue(row);
        const bool met = row.atMost ? value <= Target(k) : Target(k) <= value;
        if (Flag(k) == 0 && met)
            GameState::UnlockAchievement(k);
    }
    LogShared(row);
}

// Re-send: report each unlocked tier, or unlock it again (which reports it
// the same way and leaves the flag at 1).
void ResendTiers(const Tiers& row, bool unlockAgain)
{
    const int32_t first = GameData::Statics().*row.first;
    for (int32_t k = first; k < first + row.size; ++k)
    {
        if (Flag(k) != 1)
            continue;
        if (unlockAgain)
            GameState::UnlockAchievement(k);
        else
            GameState::ReportAchievement(k);
    }
    LogShared(row);
}

void EachOf(int32_t first, int32_t size, Step step)
{
    for (int32_t k = first; k < first + size; ++k)
        step(k);
}

// Chapter achievements first..first+size-1 stand for chapters 0.. of a mode.
void EachChapter(int32_t mode, int32_t first, int32_t size, ChapterStep step)
{
    for (int32_t k = first; k < first + size; ++k)
        step(mode, k - first, k);
}

// The single achievements 22-40, the sets, mode 0's chapters 0-5, 54-55
// and mode 0's chapter 6.
void Rows10To14(Step counter, Step set, ChapterStep chapter)
{
    const Data& d = GameData::Statics();
    EachOf(d.achievementId22, 19, counter);
    EachOf(d.achievementId41, 7, set);
    EachChapter(0, d.achievementId48, 6, chapter);
    EachOf(d.achievementId54, 2, counter);
    chapter(0, 6, d.achievementId56);
}

void Row15(ChapterStep chapter) { chapter(0, 7, GameData::Statics().achievementId64); }
void Row16(ChapterStep chapter) { EachChapter(1, GameData::Statics().achievementId57, 7, chapter); }
void Row17(ChapterStep chapter) { chapter(1, 7, GameData::Statics().achievementId65); }

void Row18(Step counter)
{
    const Data& d = GameData::Statics();
    counter(d.achievementId66);
    counter(d.achievementId67);
    counter(d.achievementId68);
}

} // namespace

void GameState::EvaluateAchievements()
{
    const Data& d = GameData::Statics();
    const int32_t mode = Statics().currentMode;
    if (IsMainMode(mode))
    {
        EvaluateTiers(kDefeatTiers);
        EvaluateTiers(kSpecialTiers);
        EvaluateTiers(kStreakTiers);
        CheckCounterAchievement(d.achievementId10);
        EvaluateTiers(kCloseCallTiers);
    }
    EvaluateTiers(kCurrencyTiers);
    if (IsMainMode(mode))
    {
        EvaluateTiers(kPickupTiers);
        EvaluateTiers(kRecordATiers);
        EvaluateTiers(kRecordBTiers);
        // Mode 1 battles also count mode 0's perfect chapters.
        Rows10To14(&CheckCounterAchievement, &CheckCollectionAchievement, &CheckChapterAchievement);
        Row15(&CheckChapterAchievement);
    }
    if (mode == 1)
    {
        Row16(&CheckChapterAchievement);
        Row17(&CheckChapterAchievement);
    }
    if (IsMainMode(mode))
    {
        Row18(&CheckCounterAchievement);
        EvaluateTiers(kRunTiers);
        EachOf(d.achievementId71, 6, &CheckCounterAchievement);
    }
    SyncSection(StateReports::kAchievementSection, true);
}

void GameState::ResendAchievements()
{
    const Data& d = GameData::Statics();
    ResendTiers(kDefeatTiers, false);
    ResendTiers(kSpecialTiers, false);
    ResendTiers(kStreakTiers, false);
    ResendCounterAchievement(d.achievementId10);
    ResendTiers(kCloseCallTiers, false);
    ResendTiers(kCurrencyTiers, false);
    ResendTiers(kPickupTiers, true);
    ResendTiers(kRecordATiers, true);
    ResendTiers(kRecordBTiers, true);
    Rows10To14(&ResendCounterAchievement, &ResendCollectionAchievement, &ResendChapterAchievement);
    Row16(&ResendChapterAchievement);
    Row15(&ResendChapterAchievement);
    Row17(&ResendChapterAchievement);
    Row18(&ResendCounterAchievement);
    // The run tiers are not logged here.
    const int32_t firstRun = d.achievementId69;
    for (int32_t k = firstRun; k < firstRun + kRunTiers.size; ++k)
        if (Flag(k) == 1)
            UnlockAchievement(k);
    ResendCounterAchievement(d.achievementId71);
    ResendCounterAchievement(d.achievementId72);
    // 73-76 take their test instead: a met one unlocks (and reports) here,
    // an unlocked one is not reported again.
    EachOf(d.achievementId73, 4, &CheckCounterAchievement);
}
} // namespace Game
