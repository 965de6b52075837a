#ifndef KELTO_SERVICE_PLUGINS_H
#define KELTO_SERVICE_PLUGINS_H
/* The native entries of the service plugins (ad banner, video ads,
 * analytics, leaderboard), called by the game's plugin bindings. They stand
 * on the in-process service fakes; the fakes' answers come from
 * "services.json" in the player's home (the persistent data folder,
 * Application.persistentDataPath), read on the first call:
 *
 *   {"adBanner": {"bannerError": "", "interstitialError": ""},
 *    "videoAds": {"supported": true, "readyAfterFrames": 0, "showFrames": 0,
 *                 "results": [2], "showError": ""},
 *    "leaderboard": {"playerId": "G:1", "alias": "Player",
 *                    "acceptAuthentication": true}}
 *
 * Analytics lines go to "analytics.jsonl" in the home.
 *
 * Results come back as native-plugin messages (KeltoSendMessage) to the
 * game objects named below, delivered on the main thread; a message's text
 * is given with each entry. Texts are NUL-terminated UTF-8; null reads as
 * "". Main thread, unless noted. */

#ifdef __cplusplus
extern "C" {
#endif

/* The objects the results are sent to. */
#define KELTO_AD_BANNER_CALLBACKS "KeltoAdBannerCallbacks"
#define KELTO_VIDEO_ADS_CALLBACKS "KeltoVideoAdsCallbacks"
#define KELTO_LEADERBOARD_CALLBACKS "KeltoLeaderboardCallbacks"

/* Ad banner. size: 0 320x50, 1 728x90, 2 468x60, 3 300x250, 4 and 5 adaptive
 * full width (portrait, landscape). position: 0 top left, 1 top centre, 2 top
 * right, 3 centre, 4 bottom left, 5 bottom centre, 6 bottom right. Creating
 * removes the banner shown; the new one's load is told to the callbacks
 * object: "OnBannerReceived" (""), or "OnBannerFailed" (the error). */
void KeltoAdCreateBanner(const char* adUnitId, int size, int position);
/* Nothing happens when no banner is shown. */
void KeltoAdDestroyBanner(void);
/* ids: device identifiers separated by '\n'. */
void KeltoAdSetTestDevices(const char* ids);
/* "OnInterstitialReceived" ("") or "OnInterstitialFailed" (the error). */
void KeltoAdRequestInterstitial(const char* adUnitId);
int KeltoAdIsInterstitialReady(void);
void KeltoAdShowInterstitial(void);

/* Video ads. */
int KeltoVideoAdsIsSupported(void);
void KeltoVideoAdsInitialize(const char* gameId, int testMode);
int KeltoVideoAdsIsShowing(void);
int KeltoVideoAdsIsReady(const char* placementId);
/* Starts a video: 1, and later "OnShowResult" with "<token> <result>"
 * (0 not shown, 1 left early, 2 watched to the end). 0 when the service
 * refuses: its error is copied into error (errorSize bytes, NUL included)
 * and no result follows. */
int KeltoVideoAdsShow(const char* placementId, int token, char* error, int errorSize);

/* Analytics. keys and values: count texts each. */
void KeltoAnalyticsStartSession(const char* applicationKey, int crashReporting);
void KeltoAnalyticsLogEvent(const char* eventName, const char* const* keys, const char* const* values, int count,
                            int timed);
void KeltoAnalyticsSessionReportsOnClose(int value);
void KeltoAnalyticsSessionReportsOnPause(int value);

/* Leaderboard. Results are sent from the service's worker thread:
 * "OnPlayerAuthenticated" (the player id) or "OnPlayerNotAuthenticated"
 * (the error); "OnScoreReported" / "OnAchievementReported" (the id, or
 * "<id>\n<error>" on failure); "OnScoresLoaded" and, for one player's
 * scores, "OnPlayerScoresLoaded" (one line per score:
 * "<player>\t<value>\t<rank>"); "OnFriendsLoaded" (one line per friend:
 * "<player>\t<alias>"); "OnLeaderboardTitlesLoaded" and
 * "OnAchievementMetadataLoaded" (one line each: "<id>\t<title>");
 * "OnPhotoLoaded" (the PNG's size in bytes, or "0" and the error after
 * '\n'). */
void KeltoLeaderboardAuthenticate(void);
int KeltoLeaderboardIsAuthenticated(void);
/* Copies the local player's id (empty until authenticated). */
void KeltoLeaderboardLocalPlayerId(char* id, int idSize);
void KeltoLeaderboardReportScore(const char* leaderboardId, long long score, int context);
void KeltoLeaderboardReportAchievement(const char* achievementId, double percent);
/* The service's views: 1 leaderboard (with timeScope), 2 achievements,
 * 3 completion banners. A view shows nothing here; its call is counted. */
void KeltoLeaderboardShowView(int view, int timeScope);
void KeltoLeaderboardRetrieveScores(const char* playerId, const char* leaderboardId);
void KeltoLeaderboardRetrieveFriends(int profileImages, int largeImages);
void KeltoLeaderboardLoadPhoto(void);
void KeltoLeaderboardLoadTitles(void);
void KeltoLeaderboardLoadAchievementMetadata(void);

#ifdef __cplusplus
}
#endif

#endif
