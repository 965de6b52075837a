// The achievement side of the leaderboard service: descriptions with their
// images, the player's achievements, progress reports through a cache of the
// service's percentages, and resets.
#include "Runtime/IPhone/GameCenter_Local.h"

#include "Runtime/Scripting/Bindings/SocialPlatformBindings.h"
#include "ScriptingApi/Social/GcRecords.h"

#include "Platform/Services/GameService.h"

#include "Runtime/Core/Log/Log.h"

#include <map>
#include <memory>

using KeltoEngine::SocialPlatforms::GameCenter::GcAchievementData;
using KeltoEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData;

namespace
{
// The percentage the service holds per achievement, as far as this process
// knows it: built by the first load or report, replaced by each successful
// load, raised by reports and cleared by a successful reset. Main thread.
std::map<std::string, double> s_AchievementCache;
// Tells a cache that was built but is empty from one that was never built. Reports load the
// achievements first only while this is false.
bool s_AchievementCacheExists = false;
// Asked by scripts for achievements that reports create; the service shows
// no banners, so it is only kept.
bool s_ShowCompletionBanner = false;

// The answer goes through the queue even on the main thread, so the script's callback does not run
// inside the report call that caused it.
void QueueProgressAnswer(bool success) { QueueGameCenterCallback("ProgressCallbackWrapper", success ? 1 : 0); }

// Clearing first drops achievements the new list no longer holds; if an id comes twice, the later
// entry wins. An empty list still counts as a built cache.
void RebuildAchievementCache(const std::vector<Services::GameAchievement>& achievements)
{
    s_AchievementCache.clear();
    for (const Services::GameAchievement& achievement : achievements)
        s_AchievementCache[achievement.id] = achievement.percentComplete;
    s_AchievementCacheExists = true;
}

// Sends a report only when it raises the known percentage. With 40 cached, a report of 60 stores
// 60 and goes out; a following 60 or 50 is answered false without asking the service, as is any
// report once 100 is cached. An id not in the cache is sent whatever its percentage, even 0.
void ReportProgressWithCache(Services::GameService* service, const std::string& id, double percent)
{
    auto cached = s_AchievementCache.find(id);
    if (cached != s_AchievementCache.end())
    {
        if (cached->second >= 100.0 || cached->second >= percent)
        {
            QueueProgressAnswer(false);
            return;
        }
        // Raised before the service answers, so a second report made in the meantime is compared
        // with this value and not with the old one.
        cached->second = percent;
    }
    else
        s_AchievementCache[id] = percent;
    // An empty error text means success. The completion touches nothing but the locked queue, so
    // it needs no hop to the main thread.
    service->ReportAchievement(id, percent, [](const std::string& error) { QueueProgressAnswer(error.empty()); });
}

// One report, one answer: with the cache it is reported from the cache;
// without, the achievements are loaded first to build it (a failed load
// answers false).
void ReportGameCenterProgress(const std::string& id, double percent)
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
    {
        QueueProgressAnswer(false);
        return;
    }
    if (s_AchievementCacheExists)
    {
        ReportProgressWithCache(service, id, percent);
        return;
    }
    service->LoadAchievements([service, id, percent](const std::vector<Services::GameAchievement>& achievements,
                                                     const std::string& error) {
        // The cache belongs to the main thread, so the check and the report move there. The list
        // and the error are captured by value because the work may run after the completion has
        // returned.
        PostGameCenterWork([service, id, percent, achievements, error] {
            if (!error.empty())
            {
                QueueProgressAnswer(false);
                return;
            }
            // Several reports can each start a load before the first one returns. The first to
            // arrive builds the cache, and the later ones must keep it: a rebuild would drop the
            // percentages raised since. If reports of 50 and then 30 for one id both wait, the
            // first stores 50 and the second is answered false.
            if (!s_AchievementCacheExists)
                RebuildAchievementCache(achievements);
            ReportProgressWithCache(service, id, percent);
        });
    });
}

void LoadGameCenterAchievements()
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
        return;
    service->LoadAchievements([](const std::vector<Services::GameAchievement>& achievements,
                                 const std::string& error) {
        PostGameCenterWork([achievements, error] {
            using Records = Aotrun::Array<GcAchievementData>;
            // Starts as an empty array, so a failed load still reaches the script callback, with
            // no records in it.
            Aotrun::Ref<Records> records = Records::New(0);
            if (!error.empty())
                ConsolePrintf("Failed to load achievements %s\n", error.c_str());
            else
            {
                records = Records::New(static_cast<int32_t>(achievements.size()));
                RebuildAchievementCache(achievements);
                for (size_t i = 0; i < achievements.size(); ++i)
                {
                    const Services::GameAchievement& achievement = achievements[i];
                    ConsolePrintf("Nr %d: %s - %d - %lld\n", static_cast<int>(i), achievement.id.c_str(),
                                  achievement.completed ? 1 : 0, static_cast<long long>(achievement.lastReportedDate));
                    // The reference points into the array, so the record is filled in place and
                    // needs no store afterwards.
                    GcAchievementData& record = records[static_cast<int32_t>(i)];
                    record.identifier = GameCenterText(achievement.id);
                    record.percentCompleted = achievement.percentComplete;
                    record.completed = achievement.completed ? 1 : 0;
                    record.hidden = achievement.hidden ? 1 : 0;
                    record.lastReportedDate = static_cast<int32_t>(achievement.lastReportedDate);
                }
            }
            CallGameCenterPlatform("AchievementCallbackWrapper", records.Get());
        });
    });
}

void LoadGameCenterAchievementDescriptions()
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
        return;
    service->LoadAchievementDescriptions([service](const std::vector<Services::GameAchievementDescription>& list,
                                                   const std::string& error) {
        if (!error.empty())
        {
            ConsolePrintf("Failed to load achievement descriptions %s\n", error.c_str());
            // Each queued callback ends one delivery pass, so the clear arrives in one
            // ProcessGameCenterCallbacks call and the trigger in a later one, in this order.
            QueueGameCenterCallback("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        const int32_t count = static_cast<int32_t>(list.size());
        PostGameCenterWork([list, count] {
            // The clear comes first and carries the count; the descriptions then follow by index.
            // These indexes are the ones the image loads use later, so both loops must walk the
            // same list in the same order.
            CallGameCenterPlatform("ClearAchievementDescriptions", count);
            for (int32_t i = 0; i < count; ++i)
            {
                const Services::GameAchievementDescription& description = list[i];
                GcAchievementDescriptionData record{};
                record.identifier = GameCenterText(description.id);
                record.title = GameCenterText(description.title);
                record.achievedDescription = GameCenterText(description.achievedDescription);
                record.unachievedDescription = GameCenterText(description.unachievedDescription);
                record.hidden = description.hidden ? 1 : 0;
                record.points = description.maximumPoints;
                CallGameCenterPlatform("SetAchievementDescription", &record, i);
            }
        });
        // The trigger normally comes from the last finished image. With no descriptions there are
        // no image loads, so it has to be queued here or the script would wait for it in vain.
        if (count == 0)
        {
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
        }
        // The batch's own count of finished image loads.
        auto imagesDone = std::make_shared<int32_t>(0);
        for (int32_t i = 0; i < count; ++i)
        {
            service->LoadDescriptionImage(list[i].id, [imagesDone, count, i](const std::string& png,
                                                                            const std::string& imageError) {
                // The counter is a plain integer shared by the whole batch. Counting inside the
                // posted work keeps it on the main thread, so it needs no lock.
                PostGameCenterWork([imagesDone, count, i, png, imageError] {
                    if (imageError.empty())
                        CallGameCenterPlatform("SetAchievementDescriptionImage", TextureFromPng(png), i);
                    // Failed images are counted as well, otherwise one failure would hold the
                    // callback back for good. With three descriptions and one failed image, two
                    // textures are set and the third completion queues the trigger.
                    if (++*imagesDone == count)
                        QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                });
            });
        }
    });
}

void ResetGameCenterAchievementsRequest()
{
    Services::GameService* service = GameCenterBackend();
    if (!service)
    {
        QueueGameCenterCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    service->ResetAchievements([](const std::string& error) {
        const bool success = error.empty();
        // Posted ahead of the callback below, so the cache is already empty when the script hears
        // of the reset. The cache still counts as built: an achievement that stood at 100 can be
        // reported at 10 straight away, without a new load.
        PostGameCenterWork([success] {
            // The service forgot the percentages: so does the cache.
            if (success)
                s_AchievementCache.clear();
        });
        QueueGameCenterCallback("TriggerResetAchievementCallback", success ? 1 : 0);
    });
}

void SetGameCenterCompletionBanner(bool value) { s_ShowCompletionBanner = value; }

// The system's achievement screen does not exist here: asking for it is
// logged and nothing is shown.
void ShowGameCenterAchievements() { ConsolePrintf("The achievement screen is not available on this system.\n"); }
} // namespace

// Sets the achievement entries alone; the rest of the table is left to the other fill functions.
void FillGameCenterAchievementCalls(SocialPlatformCalls& calls)
{
    calls.loadAchievementDescriptions = &LoadGameCenterAchievementDescriptions;
    calls.loadAchievements = &LoadGameCenterAchievements;
    calls.reportProgress = &ReportGameCenterProgress;
    calls.resetAllAchievements = &ResetGameCenterAchievementsRequest;
    calls.showDefaultAchievementBanner = &SetGameCenterCompletionBanner;
    calls.showAchievementsUI = &ShowGameCenterAchievements;
}

void ResetGameCenterAchievements()
{
    // The map and its flag must go together. An empty map with the flag still set would pass for a
    // loaded one, and the next report would skip the load that fetches the real percentages.
    s_AchievementCache.clear();
    s_AchievementCacheExists = false;
    s_ShowCompletionBanner = false;
}
