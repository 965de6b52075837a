// GameState's bookkeeping at a battle's end: the statistics and the
// profile's battle records folded into the leaderboards and the achievement
// progress values, which the evaluation pass then compares.
#include "Game/State/GameState.h"
#include "Game/State/GameState_Reports.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/Arithmetic.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
using StateReports::IsMainMode;

// Elements of the battle statistics.
constexpr int32_t kStatSeconds = 0;
constexpr int32_t kStatHits = 1;
constexpr int32_t kStatDefeats = 2;
constexpr int32_t kStatShots = 4;
constexpr int32_t kStatCleared = 5;
constexpr int32_t kStatCurrency = 6;
constexpr int32_t kStatPickups = 7;
// Chapters 0-6 of modes 0 and 1 have a run of leaderboards; chapter 7 came later.
constexpr int32_t kLastRunChapter = 6;
// Chapter 7 has a leaderboard id of its own in each of the two modes, so it cannot be reached by
// adding the chapter to the first id of the run.
constexpr int32_t kLateChapter = 7;
constexpr int32_t kMode2Chapters = 2;
constexpr int32_t kWeaponSlots = 3;
constexpr int32_t kEmptySlot = -1;
constexpr int32_t kNoAchievement = -1;
// A perfect battle's accuracy progress; a lost one counts as full health.
constexpr int32_t kFullPercent = 100;

// The leaderboard of a mode's chapter total, or -1.
int32_t ChapterLeaderboard(int32_t mode, int32_t chapter)
{
    const GameData::StaticFields& data = GameData::Statics();
    if (mode == 0 && chapter >= 0 && chapter <= kLastRunChapter)
        return data.leaderboardId5 + chapter;
    if (mode == 0 && chapter == kLateChapter)
        return data.leaderboardId21;
    if (mode == 1 && chapter >= 0 && chapter <= kLastRunChapter)
        return data.leaderboardId12 + chapter;
    if (mode == 1 && chapter == kLateChapter)
        return data.leaderboardId22;
    // Mode 2 has chapters 0 and 1 only, so chapter 1 gives leaderboardId19 + 1 and chapter 2 falls
    // through to -1.
    if (mode == 2 && chapter >= 0 && chapter < kMode2Chapters)
        return data.leaderboardId19 + chapter;
    return -1;
}

// Returns a reference into the array, so callers can add to the progress, raise it or overwrite it
// in place.
int32_t& Progress(const Ref<Array<int32_t>>& states, int32_t k) { return states[2 * k + 1]; }

// For values that are a best and not a sum: a stored 12 stays 12 after a battle with 9 and becomes
// 15 after one with 15.
void KeepLarger(const Ref<Array<int32_t>>& states, int32_t k, int32_t value)
{
    int32_t& progress = Progress(states, k);
    progress = std::max(progress, value);
}

void LogProgress(const Ref<Array<int32_t>>& states, int32_t k)
{
    LogInDevelopment(System::String::New("Achievement " + std::to_string(k) + ": " + std::to_string(states[2 * k]) +
                                         ", " + std::to_string(states[2 * k + 1])));
}
} // namespace

void GameState::RecordBattleResult(Ref<Array<int32_t>> stats)
{
    StaticFields& s = Statics();
    const GameData::StaticFields& data = GameData::Statics();
    if (Ref<GameCenterManager> manager = s.gameCenterManager; manager.Get() != nullptr)
        manager->ShowCompletionBanners();
    const int32_t mode = s.currentMode;
    RecordStat(data.leaderboardId0, stats[kStatSeconds]);
    if (IsMainMode(mode))
    {
        RecordStat(data.leaderboardId1, stats[kStatDefeats]);
        // Shots before hits: the hits are reported as a share of the new shot total.
        RecordStat(data.leaderboardId2, stats[kStatShots]);
        RecordStat(data.leaderboardId3, stats[kStatHits]);
    }
    const int32_t chapter = s.chapterByMode[mode];
    const int32_t chapterBoard = ChapterLeaderboard(mode, chapter);
    if (chapterBoard >= 0)
        RecordStat(chapterBoard, GetChapterScoreTotal(mode, chapter));
    // Added up after the chapter total is recorded, so the sum reads that board as the call left
    // it. Both ends are included; leaderboardId4, which takes the result, lies outside the range.
    int32_t sum = 0;
    for (int32_t board = data.leaderboardId5; board <= data.leaderboardId22; ++board)
        sum += s.leaderboardValues[board];
    RecordStat(data.leaderboardId4, sum);

    Ref<Array<int32_t>> states = s.achievementStates;
    // Added before the main mode test because EvaluateAchievements checks the currency tiers in
    // every mode. Only the first tier's progress is written, as the other tiers read that same
    // value.
    Progress(states, data.achievementId13) += stats[kStatCurrency];
    if (!IsMainMode(mode))
        return;
    Ref<PlayerProfile> profile = s.profile;
    // These totals grow by the battle's whole count, so a second call for the same battle would
    // count it twice; the KeepLarger lines below would not change again.
    Progress(states, data.achievementId4) += profile->battleCounterD;
    Progress(states, data.achievementId16) += stats[kStatPickups];
    KeepLarger(states, data.achievementId8, profile->bestHitStreak);
    KeepLarger(states, data.achievementId18, profile->battleRecordA);
    KeepLarger(states, data.achievementId20, profile->battleRecordB);
    KeepLarger(states, data.achievementId69, profile->bestRunValue);
    const bool cleared = stats[kStatCleared] == 1;
    const int32_t hits = stats[kStatHits];
    // Overwritten each time, so only the latest battle counts: 40 hits from 40 shots give 100, 39
    // from 40 give 0. Requiring a hit keeps a battle without shots, 0 of 0, from passing as
    // perfect.
    Progress(states, data.achievementId10) = cleared && hits > 0 && hits == stats[kStatShots] ? kFullPercent : 0;
    // The remaining health in percent: 45 of 180 gives 25. The tiers reading this are met at or
    // below their target, so a lost battle must store a high value; its low health would otherwise
    // meet them.
    Progress(states, data.achievementId11) =
        cleared ? ToInt32(profile->health * 100.0f / PlayerProfile::Statics().maxHealth) : kFullPercent;
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot)
    {
        const int32_t item = profile->equippedItems[slot];
        // Both -1 tests guard an index: an empty slot has no column in the map, and an item
        // without an achievement has no progress element.
        if (item == kEmptySlot)
            continue;
        const int32_t k = data.weaponAchievementMap[slot][item];
        if (k == kNoAchievement)
            continue;
        // The defeats are kept per slot, so each weapon's achievement grows only by its own slot's
        // count; two slots mapped to one achievement both add to it.
        Progress(states, k) += profile->defeatsBySlot[slot];
    }
    LogProgress(states, data.achievementId10);
    LogProgress(states, data.achievementId11);
    LogProgress(states, data.achievementId13);
}
} // namespace Game
