/*
 * Answers the C entries of the ad, video, analytics and leaderboard plugins from one PluginSet and
 * reports results as text messages to named script callback objects. Each entry reaches its
 * service through Set(), which reads the configuration and builds the set when there is none.
 * Banner and interstitial loads are answered within the call, from the configured errors; the
 * video service moves on with the player loop's time update, and the leaderboard service answers
 * through callbacks. The set lives until it is configured anew or reset, and references taken from
 * it end there.
 */
#include "Classes/Plugins/ServicePlugins.h"

#include "Classes/Plugins/PluginServices.h"

#include "Platform/Services/AdBannerView.h"
#include "Platform/Services/AnalyticsService.h"
#include "Platform/Services/GameService.h"
#include "Platform/Services/InterstitialAd.h"

#include "Runtime/PlatformServices/NativePluginMessages.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>
#include <utility>

namespace Plugins
{
namespace
{
const char kConfigFile[] = "services.json";
const char kAnalyticsFile[] = "analytics.jsonl";

// Entries may pass null, from which a std::string must not be built.
std::string Text(const char* text) { return text ? text : ""; }

void Send(const char* object, const char* method, const std::string& text)
{
    KeltoSendMessage(object, method, text.c_str());
}

// Leaves the buffer alone when it is null or has no room; otherwise the result is cut to fit and
// ends with a zero byte.
void CopyOut(const std::string& text, char* out, int size)
{
    if (!out || size <= 0)
        return;
    // One byte is kept for the terminator: "G:123" into 4 bytes gives "G:1". The size check above
    // has to come first, as a negative size would turn into a huge size_t.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Both ad kinds report to the one callbacks object, as the SDK's glue does.
struct AdEvents final : Services::AdBannerViewDelegate, Services::InterstitialAdDelegate
{
    bool BannerViewActionShouldBegin(Services::AdBannerView&, bool) override { return true; }
    void BannerViewActionDidFinish(Services::AdBannerView&) override {}
    void BannerViewDidLoadAd(Services::AdBannerView&) override
    {
        Send(KELTO_AD_BANNER_CALLBACKS, "OnBannerReceived", "");
    }
    void BannerViewDidFailToReceiveAd(Services::AdBannerView&, const std::string& error) override
    {
        Send(KELTO_AD_BANNER_CALLBACKS, "OnBannerFailed", error);
    }
    void InterstitialAdDidLoad(Services::InterstitialAd&) override
    {
        Send(KELTO_AD_BANNER_CALLBACKS, "OnInterstitialReceived", "");
    }
    void InterstitialAdDidFail(Services::InterstitialAd&, const std::string& error) override
    {
        Send(KELTO_AD_BANNER_CALLBACKS, "OnInterstitialFailed", error);
    }
    void InterstitialAdDidUnload(Services::InterstitialAd&) override {}
    void InterstitialAdActionDidFinish(Services::InterstitialAd&) override {}
    bool InterstitialAdActionShouldBegin(Services::InterstitialAd&, bool) override { return true; }
};

// Everything one configuration brings to life. It is made on the heap and never moved, because the
// ads hold a pointer to its adEvents member.
struct PluginSet
{
    explicit PluginSet(const PluginConfig& c) : config(c), videoAds(c.videoAds), analytics(c.analyticsLogPath) {}

    // Its worker thread starts with the first leaderboard call.
    Services::GameService& Leaderboard()
    {
        if (!leaderboard)
            leaderboard = std::make_unique<Services::GameService>(config.leaderboard);
        return *leaderboard;
    }

    // A copy, since it is read long after construction: the ad errors at each load, the
    // leaderboard part at the first leaderboard call.
    PluginConfig config;
    // Declared before banner and interstitial, so that it is destroyed after the ads that report
    // to it.
    AdEvents adEvents;
    std::shared_ptr<Services::AdBannerView> banner;
    std::unique_ptr<Services::InterstitialAd> interstitial;
    BannerState bannerState;
    Services::VideoAdService videoAds;
    Services::AnalyticsService analytics;
    std::unique_ptr<Services::GameService> leaderboard;
    // Indexed by the view number itself, 1 to 3; element 0 stays 0.
    int views[4] = {};
};

// Made on the first call; the runtime's clean-up frees it, which stops and
// joins the leaderboard worker before the process ends.
PluginSet* s_Set = nullptr;
// Atomic because the count may be read from any thread, unlike the set.
std::atomic<int> s_Calls{0};

// The way in for the entries and the service getters. After a reset the next call builds a new
// set, so a reference kept from before must not be used again.
PluginSet& Set()
{
    ++s_Calls;
    if (!s_Set)
        ConfigurePluginServices(ReadPluginConfig(GetPersistentDataPath()));
    return *s_Set;
}

// Stays harmless without a set, since AdvancePluginFrame can call it at any time.
void AfterTimeUpdate()
{
    if (s_Set)
        s_Set->videoAds.AdvanceFrame();
}

// One line per score, with player, value and rank parted by tabs: "G:1", 50 and 1 give
// "G:1\t50\t1\n". No scores give an empty text.
std::string ScoreLines(const Services::GameLeaderboardResult& result)
{
    std::string lines;
    for (const Services::GameScore& score : result.scores)
        lines += score.playerId + "\t" + std::to_string(score.value) + "\t" + std::to_string(score.rank) + "\n";
    return lines;
}
} // namespace

// Fills in the defaults first and lets the file replace single values, so each early return hands
// back a usable configuration.
PluginConfig ReadPluginConfig(const std::string& home)
{
    PluginConfig config;
    config.leaderboard.localPlayer.id = "G:1";
    config.leaderboard.localPlayer.alias = "Player";
    if (home.empty())
        return config;
    // Both paths depend on the home alone; no key of the file changes them.
    config.analyticsLogPath = home + "/" + kAnalyticsFile;
    config.leaderboard.storageFolder = home + "/LeaderboardPlugin";
    std::ifstream file(home + "/" + kConfigFile);
    // A missing file is an ordinary case and is not logged, unlike one that does not parse.
    if (!file)
        return config;
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions turned off a syntax error gives a discarded value, which is no object. The
    // one check below therefore covers broken text as well as a valid array or number at the top.
    const nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object())
    {
        ErrorString(std::string("Service plugins: ") + kConfigFile + " is not a JSON object; the defaults answer");
        return config;
    }
    // A value of the wrong kind keeps its default.
    auto read = [](const nlohmann::json& area, const char* key, auto& value) {
        using T = std::decay_t<decltype(value)>;
        // The [] of a const object must not be asked for a missing key, and an area may itself be
        // of the wrong kind, such as "adBanner": 5.
        if (!area.is_object() || !area.contains(key))
            return;
        const nlohmann::json& v = area[key];
        // The type of the target field picks the test: "supported": 1 is no boolean and is
        // ignored, and so is 2.5 for an integer field.
        if constexpr (std::is_same_v<T, bool>)
        {
            if (v.is_boolean())
                value = v.get<bool>();
        }
        else if constexpr (std::is_same_v<T, std::string>)
        {
            if (v.is_string())
                value = v.get<std::string>();
        }
        else if (v.is_number_integer())
            value = static_cast<T>(v.get<int64_t>());
    };
    // A named object of the same type as the parsed areas, so the references below bind to it or
    // to the file's data without a copy.
    const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& ads = json.contains("adBanner") ? json["adBanner"] : empty;
    read(ads, "bannerError", config.bannerError);
    read(ads, "interstitialError", config.interstitialError);
    const nlohmann::json& video = json.contains("videoAds") ? json["videoAds"] : empty;
    read(video, "supported", config.videoAds.supported);
    read(video, "readyAfterFrames", config.videoAds.readyAfterFrames);
    read(video, "showFrames", config.videoAds.showFrames);
    read(video, "showError", config.videoAds.showError);
    // A list does not fit the read helper. Elements that are not integers are left out one by one:
    // [1, "x", 2] adds 1 and 2.
    if (video.is_object() && video.contains("results") && video["results"].is_array())
    {
        for (const nlohmann::json& result : video["results"])
        {
            if (result.is_number_integer())
                config.videoAds.results.push_back(static_cast<int32_t>(result.get<int64_t>()));
        }
    }
    const nlohmann::json& board = json.contains("leaderboard") ? json["leaderboard"] : empty;
    read(board, "playerId", config.leaderboard.localPlayer.id);
    read(board, "alias", config.leaderboard.localPlayer.alias);
    read(board, "acceptAuthentication", config.leaderboard.acceptAuthentication);
    return config;
}

void ConfigurePluginServices(const PluginConfig& config)
{
    // The pointer is cleared before the old set is destroyed, and the old set is gone before the
    // new one is built, so two sets never hold the same log and storage folder at once.
    delete std::exchange(s_Set, nullptr);
    s_Set = new PluginSet(config);
    s_Calls = 0;
    // Installed only once the set exists; from here on the player loop drives the video service.
    GetPlayerLoopCallbacks().AfterTimeUpdate = &AfterTimeUpdate;
}

void ResetPluginServices()
{
    delete std::exchange(s_Set, nullptr);
    s_Calls = 0;
    // Cleared only while it is still this file's function, so that a callback installed by other
    // code stays.
    if (GetPlayerLoopCallbacks().AfterTimeUpdate == &AfterTimeUpdate)
        GetPlayerLoopCallbacks().AfterTimeUpdate = nullptr;
}

// Registered during static initialisation. There is no start-up function, as the set is made on
// demand.
const InitCleanupRegistration s_PluginCleanup(nullptr, &ResetPluginServices);

// Returns a copy, and like the view count below never makes a set: without one it gives the
// defaults. The three service getters do make one.
BannerState GetBannerState() { return s_Set ? s_Set->bannerState : BannerState(); }
Services::VideoAdService& GetVideoAdService() { return Set().videoAds; }
Services::AnalyticsService& GetAnalyticsService() { return Set().analytics; }
Services::GameService& GetLeaderboardService() { return Set().Leaderboard(); }
// The range check comes before the array access, so an unknown view reads as 0.
int GetLeaderboardViewCount(int view) { return s_Set && view >= 1 && view <= 3 ? s_Set->views[view] : 0; }
int GetPluginCallCount() { return s_Calls; }
void AdvancePluginFrame() { AfterTimeUpdate(); }
} // namespace Plugins

using Plugins::Set;
using Plugins::Text;

// Replaces the current banner, records what was asked for and answers the load at once, with an
// error if one is configured.
extern "C" void KeltoAdCreateBanner(const char* adUnitId, int size, int position)
{
    Plugins::PluginSet& set = Set();
    set.banner.reset();
    // Only size 3 passes 1, every other size 0; the state below keeps the size as asked.
    set.banner = std::make_shared<Services::AdBannerView>(size == 3 ? 1 : 0);
    // Set before the load is answered, or the result would have no receiver.
    set.banner->delegate = &set.adEvents;
    Plugins::BannerState& state = set.bannerState;
    // The state is complete before the message goes out, and shown stays true when the load fails.
    state.shown = true;
    state.adUnitId = Text(adUnitId);
    state.size = size;
    state.position = position;
    ++state.creates;
    if (set.config.bannerError.empty())
        set.banner->DeliverAd();
    else
        set.banner->FailToReceiveAd(set.config.bannerError);
}

extern "C" void KeltoAdDestroyBanner(void)
{
    Plugins::PluginSet& set = Set();
    ++set.bannerState.destroys;
    // Does nothing when there is no banner. The state keeps the last ad unit, size and position;
    // only shown changes.
    set.banner.reset();
    set.bannerState.shown = false;
}

extern "C" void KeltoAdSetTestDevices(const char* ids)
{
    Plugins::PluginSet& set = Set();
    set.bannerState.testDevices.clear();
    std::stringstream lines(Text(ids));
    // One id per line, replacing the earlier list: "a\nb\n" gives two ids, null or an empty text
    // none. An empty line between two others counts as an empty id.
    for (std::string id; std::getline(lines, id);)
        set.bannerState.testDevices.push_back(id);
}

extern "C" void KeltoAdRequestInterstitial(const char* adUnitId)
{
    Plugins::PluginSet& set = Set();
    // An earlier interstitial is dropped, whether it was shown or not.
    set.interstitial = std::make_unique<Services::InterstitialAd>();
    set.interstitial->delegate = &set.adEvents;
    set.bannerState.interstitialAdUnitId = Text(adUnitId);
    if (set.config.interstitialError.empty())
        set.interstitial->DeliverAd();
    else
        set.interstitial->Fail(set.config.interstitialError);
}

extern "C" int KeltoAdIsInterstitialReady(void)
{
    Plugins::PluginSet& set = Set();
    // Gives 0 before the first request and after a show, because showing releases the object.
    return set.interstitial && set.interstitial->IsLoaded();
}

extern "C" void KeltoAdShowInterstitial(void)
{
    Plugins::PluginSet& set = Set();
    // Shown and closed at once: the fake has nothing to cover the game with.
    if (set.interstitial && set.interstitial->IsLoaded())
    {
        ++set.bannerState.interstitialsShown;
        // One request allows one show; another show does nothing until a new interstitial is
        // requested and loaded.
        set.interstitial.reset();
    }
}

extern "C" int KeltoVideoAdsIsSupported(void) { return Set().videoAds.IsSupported(); }

extern "C" void KeltoVideoAdsInitialize(const char* gameId, int testMode)
{
    Set().videoAds.Initialize(Text(gameId), testMode != 0);
}

extern "C" int KeltoVideoAdsIsShowing(void) { return Set().videoAds.IsShowing(); }
extern "C" int KeltoVideoAdsIsReady(const char* placementId) { return Set().videoAds.IsReady(Text(placementId)); }

// Returns 1 when the video was accepted. Otherwise it returns 0 and the reason is in error, cut to
// errorSize.
extern "C" int KeltoVideoAdsShow(const char* placementId, int token, char* error, int errorSize)
{
    // The token is captured by value because the result can arrive after this call has returned.
    // It lets the script match the result to its request: token 7 with result 2 is sent as "7 2".
    const std::string refused = Set().videoAds.Show(Text(placementId), [token](int32_t result) {
        Plugins::Send(KELTO_VIDEO_ADS_CALLBACKS, "OnShowResult", std::to_string(token) + " " + std::to_string(result));
    });
    // Copied on success too, so the caller's buffer then holds an empty string instead of old
    // content.
    Plugins::CopyOut(refused, error, errorSize);
    return refused.empty();
}

extern "C" void KeltoAnalyticsStartSession(const char* applicationKey, int crashReporting)
{
    Set().analytics.StartSession(Text(applicationKey), crashReporting != 0);
}

extern "C" void KeltoAnalyticsLogEvent(const char* eventName, const char* const* keys, const char* const* values,
                                       int count, int timed)
{
    Services::AnalyticsService::Parameters parameters;
    // A null array or a count of 0 or less logs the event without parameters; a single null key or
    // value becomes an empty string.
    for (int i = 0; keys && values && i < count; ++i)
        parameters.emplace_back(Text(keys[i]), Text(values[i]));
    Set().analytics.LogEvent(Text(eventName), parameters, timed != 0);
}

extern "C" void KeltoAnalyticsSessionReportsOnClose(int value) { Set().analytics.SetSessionReportsOnClose(value != 0); }
extern "C" void KeltoAnalyticsSessionReportsOnPause(int value) { Set().analytics.SetSessionReportsOnPause(value != 0); }

extern "C" void KeltoLeaderboardAuthenticate(void)
{
    Services::GameService& service = Set().Leaderboard();
    // The callback refers to the service, which the set owns, so the reference is good only as
    // long as this set.
    service.Authenticate([&service](bool authenticated) {
        if (authenticated)
            Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnPlayerAuthenticated", service.GetLocalPlayer().id);
        else
            Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnPlayerNotAuthenticated", "The player was not authenticated.");
    });
}

extern "C" int KeltoLeaderboardIsAuthenticated(void) { return Set().Leaderboard().IsAuthenticated(); }

extern "C" void KeltoLeaderboardLocalPlayerId(char* id, int idSize)
{
    Plugins::CopyOut(Set().Leaderboard().GetLocalPlayer().id, id, idSize);
}

extern "C" void KeltoLeaderboardReportScore(const char* leaderboardId, long long score, int)
{
    // Copied out of the caller's pointer, which need not be valid any more when the answer comes.
    const std::string id = Text(leaderboardId);
    Set().Leaderboard().ReportScore(id, score, [id](const std::string& error) {
        // The id alone means success; a second line carries the error, as in "board\nerror text".
        Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnScoreReported", error.empty() ? id : id + "\n" + error);
    });
}

extern "C" void KeltoLeaderboardReportAchievement(const char* achievementId, double percent)
{
    const std::string id = Text(achievementId);
    Set().Leaderboard().ReportAchievement(id, percent, [id](const std::string& error) {
        // Same form as a score report: the id, then a line with the error if there is one.
        Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnAchievementReported", error.empty() ? id : id + "\n" + error);
    });
}

extern "C" void KeltoLeaderboardShowView(int view, int)
{
    Plugins::PluginSet& set = Set();
    // Nothing is displayed, only counted. The check keeps other view numbers from writing outside
    // the array.
    if (view >= 1 && view <= 3)
        ++set.views[view];
}

extern "C" void KeltoLeaderboardRetrieveScores(const char* playerId, const char* leaderboardId)
{
    Services::GameLeaderboardQuery query;
    query.leaderboardId = Text(leaderboardId);
    // Null and empty both mean no particular player.
    if (playerId && *playerId)
        query.playerIds.push_back(playerId);
    // The query's kind decides which script method gets the answer. The pointer refers to a string
    // literal, so the callback can keep it.
    const char* method = query.playerIds.empty() ? "OnScoresLoaded" : "OnPlayerScoresLoaded";
    Set().Leaderboard().LoadScores(query, [method](const Services::GameLeaderboardResult& result,
                                                 const std::string& error) {
        // A failure sends an empty text, which the script cannot tell from a result without
        // scores.
        Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, method, error.empty() ? Plugins::ScoreLines(result) : "");
    });
}

extern "C" void KeltoLeaderboardRetrieveFriends(int, int)
{
    Services::GameService& service = Set().Leaderboard();
    // Two steps: the friends' ids first, then the players behind them. A failed or empty first
    // step answers at once with an empty list and skips the second.
    service.LoadFriends([&service](const std::vector<std::string>& ids, const std::string& error) {
        if (!error.empty() || ids.empty())
        {
            Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnFriendsLoaded", "");
            return;
        }
        // The error of this step is not looked at; the message lists the players that came.
        service.LoadPlayers(ids, [](const std::vector<Services::GamePlayer>& players, const std::string&) {
            std::string lines;
            for (const Services::GamePlayer& player : players)
                lines += player.id + "\t" + player.alias + "\n";
            Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnFriendsLoaded", lines);
        });
    });
}

extern "C" void KeltoLeaderboardLoadPhoto(void)
{
    Services::GameService& service = Set().Leaderboard();
    service.LoadPhoto(service.GetLocalPlayer().id, [](const std::string& png, const std::string& error) {
        // Only the size of the image in bytes is sent, not its data: 2048 bytes give "2048", a
        // failure gives "0" and the error on the next line.
        Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnPhotoLoaded",
                      error.empty() ? std::to_string(png.size()) : "0\n" + error);
    });
}

extern "C" void KeltoLeaderboardLoadTitles(void)
{
    Plugins::PluginSet& set = Set();
    std::string lines;
    // Taken straight from the configuration, so this neither starts the leaderboard service nor
    // waits for it.
    for (const auto& [id, title] : set.config.leaderboard.leaderboardTitles)
        lines += id + "\t" + title + "\n";
    Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnLeaderboardTitlesLoaded", lines);
}

extern "C" void KeltoLeaderboardLoadAchievementMetadata(void)
{
    // The error is ignored here: a failure without descriptions is sent as an empty list.
    Set().Leaderboard().LoadAchievementDescriptions(
        [](const std::vector<Services::GameAchievementDescription>& descriptions, const std::string&) {
            std::string lines;
            for (const Services::GameAchievementDescription& description : descriptions)
                lines += description.id + "\t" + description.title + "\n";
            Plugins::Send(KELTO_LEADERBOARD_CALLBACKS, "OnAchievementMetadataLoaded", lines);
        });
}
