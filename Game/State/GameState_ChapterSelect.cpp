// GameState's helpers of the chapter select screen: the once-a-run opening
// of chapters by total rating, the daily draw's period test, and the banner.
#include "Game/State/GameState.h"

#include "Game/Data/GameData.h"
#include "Game/SceneUtilities/Ads/BannerAdController.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/System/DateTime.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;
using System::DateTime;
using System::String;

namespace
{
using Ints = Array<int32_t>;

constexpr int32_t kSelectOpen = 1;
constexpr int32_t kSelectFlagsSection = 1;
constexpr int32_t kSelectRecordsSection = 2;
constexpr int32_t kTaken = 1;

// Opens every closed chapter of the mode the total meets; whether one opened.
bool OpenRatedChapters(int32_t mode, const Ref<Ints>& requiredRatings, int32_t total)
{
    GameState::StaticFields& s = GameState::Statics();
    Ref<Ints> flags = s.chapterUnlocksByMode[mode];
    bool changed = false;
    for (int32_t chapter = 0; chapter < flags->Length(); ++chapter)
    {
        if (flags[chapter] != 0 || requiredRatings[chapter] > total)
            continue;
        flags[chapter] = kSelectOpen;
        s.stageRecords[mode][chapter][0][0] = kSelectOpen;
        changed = true;
    }
    return changed;
}

bool IsNewPeriod(DateTime now, DateTime last, double days, int32_t resetHour)
{
    // A moment this far ahead can only come from a clock set back: waiting
    // for the clock to pass it would block the draw for days.
    if (days < -1)
        return true;
    if (days >= 1)
        return true;
    if (days <= 0)
        return false;
    if (now.get_Day() == last.get_Day())
        return last.get_Hour() <= resetHour && now.get_Hour() > resetHour;
    if (last.get_Hour() > resetHour)
        return now.get_Hour() > resetHour;
    return now.get_Hour() + 24 > resetHour;
}

Ref<BannerAdController> FindBannerController()
{
    Ref<GameObject> banner = GameObject::Find(String::New(BannerAdController::kObjectName));
    return banner ? banner->GetComponent<BannerAdController>() : nullptr;
}
} // namespace

int32_t GameState::UnlockChaptersByStars()
{
    StaticFields& s = Statics();
    const int32_t total = GetTotalRating();
    if (s.ratingUnlockPassDone)
        return total;
    const bool opened0 = OpenRatedChapters(0, GameData::Statics().mode0UnlockRatings, total);
    const bool opened2 = OpenRatedChapters(2, GameData::Statics().mode2UnlockRatings, total);
    if (opened0 || opened2)
    {
        // The chapter flags live in section 1: saving only the stage table
        // would close the chapter again after a restart.
        SyncSection(kSelectFlagsSection, true);
        SyncSection(kSelectRecordsSection, true);
        FlushSaveStore();
    }
    s.ratingUnlockPassDone = true;
    return total;
}

bool GameState::ClaimDailyDraw()
{
    StaticFields& s = Statics();
    const DateTime now = DateTime::get_Now();
    Ref<Ints> t = s.dailyUseTime;
    const DateTime last = DateTime::Make(t[0], t[1], t[2], t[3], t[4], t[5], 0, System::DateTimeKind::Local);
    const double days = (now - last).get_TotalDays();
    const bool newPeriod = IsNewPeriod(now, last, days, s.dailyResetHour);
    if (newPeriod)
    {
        s.dailyUseReady = 0;
        s.dailyUseTime = Ints::New({now.get_Year(), now.get_Month(), now.get_Day(), now.get_Hour(), now.get_Minute(),
                                    now.get_Second()});
    }
    if (Debug::get_isDebugBuild())
        Debug::Log("GameState: daily draw last "_s + last.ToString() + ", now "_s + now.ToString() + ", days "_s + days +
                   ", new period "_s + newPeriod);
    if (s.dailyUseReady == 0 && s.dailyUsesLeft > 0)
    {
        s.dailyUseReady = kTaken;
        s.dailyUsesLeft -= 1;
        return true;
    }
    return false;
}

void GameState::ShowBanner()
{
    Ref<BannerAdController> controller = FindBannerController();
    if (controller)
        controller->ShowBanner();
}

void GameState::HideBanner()
{
    if (FindBannerController())
        BannerAdController::HideBanner();
}
} // namespace Game
