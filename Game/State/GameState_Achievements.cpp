// GameState's achievement rules: unlocking and reporting one achievement,
// the counter, set and chapter tests the passes apply, the re-sends, and
// marking achievements by the texts outside events name them by.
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
using StateReports::Target;

constexpr int32_t kEmptySetPlace = -1;
constexpr int32_t kRatingElement = 1;
constexpr int32_t kPerfectRating = 3;

// Each achievement owns two neighbouring elements, the flag at 2 * k and the progress at 2 * k +
// 1, so achievement 10 uses elements 20 and 21.
int32_t OwnProgress(int32_t k) { return GameState::Statics().achievementStates[2 * k + 1]; }
// A flag other than 0 and 1 (only a save file can hold one) is neither.
bool IsLocked(int32_t k) { return Flag(k) == 0; }
bool IsUnlocked(int32_t k) { return Flag(k) == 1; }

void LogCounter(const char* what, int32_t k)
{
    LogInDevelopment(System::String::New(std::string(what) + " achievement " + std::to_string(k) + ": target " +
                                         std::to_string(Target(k)) + ", progress " +
                                         std::to_string(OwnProgress(k))));
}
} // namespace

void GameState::ReportAchievement(int32_t k)
{
    StateReports::Achievement(StateReports::WithLanguage(GameData::Statics().achievementServiceIds[k]));
}

// Sets the flag without testing it, so callers filter first; for one already unlocked it just
// reports again. The change stays in memory here, and EvaluateAchievements saves the section once
// after its whole pass.
void GameState::UnlockAchievement(int32_t k)
{
    ReportAchievement(k);
    Statics().achievementStates[2 * k] = 1;
}

void GameState::CheckCounterAchievement(int32_t k)
{
    const bool met = IsLocked(k) && Target(k) <= OwnProgress(k);
    LogCounter("Checked", k);
    if (met)
        UnlockAchievement(k);
}

void GameState::CheckCollectionAchievement(int32_t k)
{
    // The lock test comes first, so a finished set is not counted again. The pass runs the sets
    // after achievements 22-40, so members unlocked there moments earlier already count.
    if (IsLocked(k) && IsCollectionComplete(k))
        UnlockAchievement(k);
}

void GameState::CheckChapterAchievement(int32_t mode, int32_t chapter, int32_t k)
{
    if (IsLocked(k) && IsChapterPerfect(mode, chapter))
        UnlockAchievement(k);
}

void GameState::ResendCounterAchievement(int32_t k)
{
    LogCounter("Re-sending", k);
    if (IsUnlocked(k))
        ReportAchievement(k);
}

void GameState::ResendCollectionAchievement(int32_t k)
{
    if (IsUnlocked(k))
        ReportAchievement(k);
}

// Mode and chapter go unused; they make the signature fit ChapterStep, so one row walk can take
// this or CheckChapterAchievement. The stored flag alone decides, whatever the stage ratings are
// now.
void GameState::ResendChapterAchievement(int32_t, int32_t, int32_t k)
{
    if (IsUnlocked(k))
        ReportAchievement(k);
}

bool GameState::IsCollectionComplete(int32_t k)
{
    LogInDevelopment(System::String::New("Counting set achievement " + std::to_string(k)));
    const GameData::StaticFields& data = GameData::Statics();
    Ref<Array<int32_t>> members = data.achievementSets[k - data.achievementId41];
    int32_t count = 0;
    for (int32_t place = 0; place < members->Length(); ++place)
    {
        const int32_t member = members[place];
        // The empty place is ruled out first, so -1 is not used as an achievement number.
        if (member != kEmptySetPlace && IsUnlocked(member))
            ++count;
    }
    LogInDevelopment(System::String::New("Set achievement " + std::to_string(k) + ": " + std::to_string(count) +
                                         " unlocked"));
    // The target decides, not the set's length: with target 3, five places holding one -1 and
    // three unlocked members are enough.
    return count >= Target(k);
}

bool GameState::IsChapterPerfect(int32_t mode, int32_t chapter)
{
    Ref<Array<Array<int32_t>>> stages = Statics().stageRecords[mode][chapter];
    bool perfect = true;
    // Stops at the first stage not rated 3: ratings 3, 2, 3 end the loop after the second stage. A
    // chapter without stages counts as perfect.
    for (int32_t stage = 0; stage < stages->Length() && perfect; ++stage)
        perfect = stages[stage][kRatingElement] == kPerfectRating;
    LogInDevelopment(System::String::New("Chapter " + std::to_string(mode) + "/" + std::to_string(chapter) +
                                         (perfect ? " is perfect" : " is not perfect")));
    return perfect;
}

void GameState::MarkAchievementByServiceId(Ref<System::String> text)
{
    Ref<Array<System::String>> texts = GameData::Statics().achievementMatchTexts;
    // There is no early exit: every entry equal to the text is marked and saved, and a text
    // without a match changes nothing. The flag is set directly, so no report goes out from here.
    for (int32_t k = 0; k < texts->Length(); ++k)
    {
        Ref<System::String> entry = texts[k];
        if (!System::String::Equals(entry.Get(), text.Get()))
            continue;
        Statics().achievementStates[2 * k] = 1;
        LogInDevelopment(System::String::New("Marked achievement " + std::to_string(k)));
        SyncSection(StateReports::kAchievementSection, true);
    }
}
} // namespace Game
