#pragma once
// KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social
// platform of the scripting API over the platform layer's leaderboard
// service. A script-facing operation checks its preconditions, keeps the
// caller's callback and starts the request through an internal call; the
// platform layer answers later by calling the named static methods below,
// always on the main thread, and those hand the data objects to the callback.
//
// Callbacks are kept per request, oldest first, one queue per kind of
// request: each answer goes to the request it belongs to (the service
// answers the requests of one kind in the order they were made), never to a
// newer caller. A null callback is kept too and simply not invoked.
//
// Thread: main thread.

#include "ScriptingApi/Social/GcRecords.h"

#include "Platform/Aotrun/System/Action.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms::GameCenter
{
class GcLeaderboard;

using BoolCallback = System::Action<bool>;
using ProfilesCallback = System::Action<Aotrun::Ref<Aotrun::Array<SocialUserProfile>>>;
using DescriptionsCallback = System::Action<Aotrun::Ref<Aotrun::Array<SocialAchievementDescription>>>;
using AchievementsCallback = System::Action<Aotrun::Ref<Aotrun::Array<SocialAchievement>>>;
using ScoresCallback = System::Action<Aotrun::Ref<Aotrun::Array<SocialScore>>>;

class GameCenterPlatform : public System::Object
{
    KELTO_MANAGED_CLASS(GameCenterPlatform, System::Object)

    // --- Script-facing operations. Not authenticated: the notice is logged
    // and the callback answers at once with false or an empty array
    // (Authenticate, LoadFriends and ResetAllAchievements ask the service
    // regardless).
    KELTO_METHOD(public, void, Authenticate, (Aotrun::Ref<SocialLocalUser> user, Aotrun::Ref<BoolCallback> callback));
    KELTO_METHOD(public, void, LoadFriends, (Aotrun::Ref<SocialLocalUser> user, Aotrun::Ref<BoolCallback> callback));
    // Made on first use; refreshed from the service while it still has the
    // default ID and the service reports an authenticated player.
    KELTO_METHOD(public_static, Aotrun::Ref<SocialLocalUser>, GetLocalUser, ());
    KELTO_METHOD(public, void, LoadUsers,
                 (Aotrun::Ref<Aotrun::Array<System::String>> userIDs, Aotrun::Ref<ProfilesCallback> callback));
    KELTO_METHOD(public, void, ReportProgress,
                 (Aotrun::Ref<System::String> achievementID, double progress, Aotrun::Ref<BoolCallback> callback));
    KELTO_METHOD(public, void, LoadAchievementDescriptions, (Aotrun::Ref<DescriptionsCallback> callback));
    KELTO_METHOD(public, void, LoadAchievements, (Aotrun::Ref<AchievementsCallback> callback));
    KELTO_METHOD(public, Aotrun::Ref<SocialAchievement>, NewAchievement, ());
    KELTO_METHOD(public, void, ReportScore,
                 (int64_t score, Aotrun::Ref<System::String> leaderboardID, Aotrun::Ref<BoolCallback> callback));
    KELTO_METHOD(public, void, LoadScores,
                 (Aotrun::Ref<System::String> leaderboardID, Aotrun::Ref<ScoresCallback> callback));
    KELTO_METHOD(public, Aotrun::Ref<SocialLeaderboard>, NewLeaderboard, ());
    KELTO_METHOD(public, void, ShowAchievementsUI, ());
    KELTO_METHOD(public, void, ShowLeaderboardUI, ());
    // A leaderboard query load: the board must be a SocialLeaderboard
    // (InvalidCastException otherwise, after the callback is kept).
    KELTO_METHOD(public, void, LoadScores, (Aotrun::Ref<ILeaderboard> board, Aotrun::Ref<BoolCallback> callback));
    // Whether the oldest load of the board is still running.
    KELTO_METHOD(public, bool, IsLeaderboardLoading, (Aotrun::Ref<ILeaderboard> board));
    KELTO_METHOD(public_static, void, ResetAllAchievements, (Aotrun::Ref<BoolCallback> callback));
    KELTO_METHOD(public_static, void, ShowDefaultAchievementBanner, (bool value));
    KELTO_METHOD(public_static, void, ShowSpecificLeaderboardUI,
                 (Aotrun::Ref<System::String> leaderboardID, TimeScope timeScope));

    // --- Called by the platform layer by name.
    KELTO_METHOD(private_static, void, AuthenticateCallbackWrapper, (int32_t result));
    KELTO_METHOD(private_static, void, ClearFriends, (int32_t size));
    KELTO_METHOD(private_static, void, SetFriends, (GcUserProfileData data, int32_t index));
    KELTO_METHOD(private_static, void, SetFriendImage, (Aotrun::Ref<KeltoEngine::Object> texture, int32_t index));
    KELTO_METHOD(private_static, void, TriggerFriendsCallbackWrapper, (int32_t result));
    KELTO_METHOD(private_static, void, FriendsCallbackWrapper, (int32_t result));
    KELTO_METHOD(private_static, void, ClearUsers, (int32_t size));
    KELTO_METHOD(private_static, void, SetUser, (GcUserProfileData data, int32_t index));
    KELTO_METHOD(private_static, void, SetUserImage, (Aotrun::Ref<KeltoEngine::Object> texture, int32_t index));
    KELTO_METHOD(private_static, void, TriggerUsersCallbackWrapper, ());
    KELTO_METHOD(private_static, void, ClearAchievementDescriptions, (int32_t size));
    KELTO_METHOD(private_static, void, SetAchievementDescription, (GcAchievementDescriptionData data, int32_t index));
    KELTO_METHOD(private_static, void, SetAchievementDescriptionImage,
                 (Aotrun::Ref<KeltoEngine::Object> texture, int32_t index));
    KELTO_METHOD(private_static, void, TriggerAchievementDescriptionCallback, ());
    KELTO_METHOD(private_static, void, AchievementCallbackWrapper,
                 (Aotrun::Ref<Aotrun::Array<GcAchievementData>> result));
    KELTO_METHOD(private_static, void, ProgressCallbackWrapper, (bool success));
    KELTO_METHOD(private_static, void, ScoreCallbackWrapper, (bool success));
    KELTO_METHOD(private_static, void, ScoreLoaderCallbackWrapper, (Aotrun::Ref<Aotrun::Array<GcScoreData>> result));
    KELTO_METHOD(private_static, void, LeaderboardCallbackWrapper, (bool success));
    KELTO_METHOD(private_static, void, TriggerResetAchievementCallback, (bool result));

public:
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_AuthenticateCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_FriendsCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<DescriptionsCallback>>,
                    s_DescriptionsCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<AchievementsCallback>>,
                    s_AchievementsCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_ProgressCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_ScoreCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<ScoresCallback>>, s_ScoresCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_LeaderboardCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<ProfilesCallback>>, s_UsersCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<BoolCallback>>, s_ResetCallbacks);
        KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<SocialAchievementDescription>>,
                    s_AchievementDescriptions);
        KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<SocialUserProfile>>, s_Friends);
        KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<SocialUserProfile>>, s_Users);
        KELTO_FIELD(internal, Aotrun::Ref<SocialLocalUser>, m_LocalUser);
        KELTO_FIELD(internal, Aotrun::Ref<System::Collections::Generic::List<GcLeaderboard>>, m_GcBoards);
    };
    KELTO_STATICS(StaticFields)
    static void cctor();

    // Tests: forgets every kept callback, array, the local user and the
    // leaderboard requests, as a fresh process would start.
    static void ResetForTests();

private:
    static bool RequireAuthentication();
    static void RefreshLocalUser();
    static void EnsureArrayLength(Aotrun::Ref<Aotrun::Array<SocialUserProfile>>& array, int32_t size);
    static void StoreProfileImage(Aotrun::Ref<Aotrun::Array<SocialUserProfile>> array,
                                  Aotrun::Ref<KeltoEngine::Object> image, int32_t index);
    static void DeliverFriends(int32_t result);
};
} // namespace KeltoEngine::SocialPlatforms::GameCenter
