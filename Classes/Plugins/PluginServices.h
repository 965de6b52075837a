#pragma once
// The services behind the native plugin entries (ServicePlugins.h): one set
// per process, made on the first entry called, from "services.json" in the
// player's home. Tests replace the set with one of their own configuration
// and read what the fakes were asked.
//
// Thread: main thread, unless noted.

#include "Platform/Services/GameServiceTypes.h"
#include "Platform/Services/VideoAdService.h"

#include <string>
#include <vector>

namespace Services
{
class AnalyticsService;
class GameService;
} // namespace Services

namespace Plugins
{
struct PluginConfig
{
    // Non-empty: every banner (interstitial) load fails with this error.
    std::string bannerError;
    std::string interstitialError;
    Services::VideoAdConfig videoAds;
    Services::GameServiceConfig leaderboard;
    // Empty: analytics lines stay in memory.
    std::string analyticsLogPath;
};

// The configuration read from home's "services.json" (defaults for what it
// lacks; a file that does not parse is logged and the defaults answer).
PluginConfig ReadPluginConfig(const std::string& home);

// The services made from config; the previous set is stopped first.
void ConfigurePluginServices(const PluginConfig& config);
// The set is dropped (its leaderboard worker stopped and joined); the next
// entry reads the home again. The runtime's clean-up callbacks call it.
void ResetPluginServices();

struct BannerState
{
    bool shown = false;
    std::string adUnitId;
    int size = -1;
    int position = -1;
    int creates = 0;
    // Destroy calls, with or without a banner shown.
    int destroys = 0;
    std::vector<std::string> testDevices;
    std::string interstitialAdUnitId;
    int interstitialsShown = 0;
};
BannerState GetBannerState();
Services::VideoAdService& GetVideoAdService();
Services::AnalyticsService& GetAnalyticsService();
Services::GameService& GetLeaderboardService();
// How often each leaderboard view (1-3) was asked for.
int GetLeaderboardViewCount(int view);
// Every native entry called since the set was made. Any thread.
int GetPluginCallCount();

// A frame passes for the video service; the player loop calls it after its
// time update once the set is made.
void AdvancePluginFrame();
} // namespace Plugins
