// GameState's small checks and counters for the screens: whether the save
// file is there, the date gates, the prompt count, the daily uses and the
// video offers.
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/System/DateTime.h"
#include "Platform/Aotrun/System/IO/File.h"

namespace Game
{
using KeltoEngine::Debug;
using System::DateTime;
using System::String;

namespace
{
// Appended to the folder as it is, so it carries its own separator.
constexpr const char* kSaveFileName = "/gamesave12.sav";

// Days from 10:10:10 local time on the date {year, month, day} to now, with
// fractions; above 0 only once now is strictly later.
double DaysPast(Ref<Array<int32_t>> date)
{
    const DateTime now = DateTime::get_Now();
    const DateTime moment = DateTime::Make(date[0], date[1], date[2], 10, 10, 10, 0, System::DateTimeKind::Local);
    return (now - moment).get_TotalDays();
}

bool IsPast(Ref<Array<int32_t>> date)
{
    const double days = DaysPast(date);
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: days past the date "_s + days);
    return days > 0;
}
} // namespace

bool GameState::SaveFileExists()
{
    Ref<String> path = KeltoEngine::Application::get_persistentDataPath() + String::New(kSaveFileName);
    const bool exists = System::IO::File::Exists(path);
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: save file "_s + path + " exists "_s + exists);
    return exists;
}

bool GameState::IsPastDateA() { return IsPast(Statics().dateGateA); }

bool GameState::ShouldShowPrompt()
{
    const StaticFields& s = Statics();
    const double days = DaysPast(s.promptStartDate);
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: days past the prompt date "_s + days + ", prompts left "_s + s.promptsLeft);
    return days > 0 && s.promptsLeft > 0;
}

bool GameState::IsPastDateC() { return IsPast(Statics().dateGateC); }

void GameState::UpdatePromptsLeft(bool stopAsking)
{
    StaticFields& s = Statics();
    s.promptsLeft = stopAsking ? 0 : s.promptsLeft - 1;
    if (s.promptsLeft < 0)
        s.promptsLeft = 0;
    SyncSection(14, true);
    FlushSaveStore();
}

void GameState::RefillUsesLeft()
{
    StaticFields& s = Statics();
    s.dailyUsesLeft = s.dailyUsesDefault;
    SyncSection(10, true);
}

void GameState::AddVideoOffers(int32_t count)
{
    StaticFields& s = Statics();
    s.videoOffersLeft = KeltoEngine::Mathf::Min(s.videoOffersLeft + count, s.videoOffersMax);
    if (Debug::get_isDebugBuild())
        Debug::LogWarning("GameState: video offers left "_s + s.videoOffersLeft);
}
} // namespace Game
