// Each internal call is resolved once, by full signature.
#include "ScriptingApi/Social/GameCenterPlatform.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Social/GcLeaderboard.h"
#include "ScriptingApi/Social/Social_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine::SocialPlatforms::GameCenter
{
using namespace Aotrun;

namespace
{
// Adjacent string literals are joined, so name has to be a literal. "Internal_UserName()" becomes
// the full signature ending in GameCenterPlatform::Internal_UserName().
#define KELTO_GAMECENTER_ICALL(Type, name) \
    KELTO_ICALL(Type, "KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name)

// The oldest kept callback of a kind, taken off its queue; null when none is
// kept (an answer nobody asked for) or the request kept null.
template<class D>
Ref<D> TakeOldestCallback(Ref<System::Collections::Generic::List<D>> callbacks)
{
    // A missing list is treated like an empty one.
    if (!callbacks || callbacks->get_Count() == 0)
        return nullptr;
    // The entry leaves the queue before the caller invokes it, so a callback that starts another
    // request of the same kind appends behind the remaining ones. With [A, B] kept, the first
    // answer takes A and leaves [B].
    Ref<D> oldest = callbacks[0];
    callbacks->RemoveAt(0);
    return oldest;
}

// Asks the service itself, unlike the flag cached in the local user.
bool GameCenterAuthenticated() { return KELTO_GAMECENTER_ICALL(bool (*)(), "Internal_Authenticated()")(); }
} // namespace

// Builds the whole static state. ResetForTests runs it again, so a new static field must be
// assigned here too or its old value would survive a reset.
void GameCenterPlatform::cctor()
{
    StaticFields& statics = Statics();
    statics.s_AuthenticateCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    statics.s_FriendsCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    statics.s_DescriptionsCallbacks = New<System::Collections::Generic::List<DescriptionsCallback>>();
    statics.s_AchievementsCallbacks = New<System::Collections::Generic::List<AchievementsCallback>>();
    statics.s_ProgressCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    statics.s_ScoreCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    statics.s_ScoresCallbacks = New<System::Collections::Generic::List<ScoresCallback>>();
    statics.s_LeaderboardCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    statics.s_UsersCallbacks = New<System::Collections::Generic::List<ProfilesCallback>>();
    statics.s_ResetCallbacks = New<System::Collections::Generic::List<BoolCallback>>();
    // Empty arrays rather than null, so an answer that arrives before any array was sized still
    // has something to deliver.
    statics.s_AchievementDescriptions = Array<SocialAchievementDescription>::New(0);
    statics.s_Friends = Array<SocialUserProfile>::New(0);
    statics.s_Users = Array<SocialUserProfile>::New(0);
    // Left null on purpose: GetLocalUser, RefreshLocalUser and DeliverFriends each create the user
    // when they first need it.
    statics.m_LocalUser = nullptr;
    statics.m_GcBoards = New<System::Collections::Generic::List<GcLeaderboard>>();
}

void GameCenterPlatform::ResetForTests()
{
    // The requests are disposed while the old list is still reachable; cctor then replaces the
    // list. A null list skips the loop.
    Ref<System::Collections::Generic::List<GcLeaderboard>> boards = Statics().m_GcBoards;
    for (int32_t i = 0; boards && i < boards->get_Count(); ++i)
        boards[i]->Dispose();
    cctor();
}

// ---- helpers ----

Ref<SocialLocalUser> GameCenterPlatform::GetLocalUser()
{
    StaticFields& statics = Statics();
    if (!statics.m_LocalUser)
        statics.m_LocalUser = New<SocialLocalUser>();
    // The default ID marks a user that has not been filled yet. Once a real ID is stored, this
    // getter stops querying the user's details, and later changes arrive through
    // AuthenticateCallbackWrapper.
    if (GameCenterAuthenticated() && statics.m_LocalUser->get_id() == SocialDefaultUserID())
        RefreshLocalUser();
    return statics.m_LocalUser;
}

bool GameCenterPlatform::RequireAuthentication()
{
    // Tests the flag stored in the local user, but goes through GetLocalUser, which may refresh a
    // still unfilled user first. A player the service already knows therefore passes without a
    // call to Authenticate.
    if (GetLocalUser()->get_authenticated())
        return true;
    KeltoEngine::Debug::Log("Not authenticated with the leaderboard service; authenticate the local user first."_s);
    return false;
}

void GameCenterPlatform::RefreshLocalUser()
{
    StaticFields& statics = Statics();
    // An answer that comes before any script read the local user fills a new one.
    if (!statics.m_LocalUser)
        statics.m_LocalUser = New<SocialLocalUser>();
    // The existing object is updated in place, so scripts that already hold the local user see the
    // new values.
    Ref<SocialLocalUser> user = statics.m_LocalUser;
    // The state is read from the service, not from the result code of the answer that led here.
    user->SetAuthenticated(GameCenterAuthenticated());
    user->SetUserName(KELTO_GAMECENTER_ICALL(System::String* (*)(), "Internal_UserName()")());
    user->SetUserID(KELTO_GAMECENTER_ICALL(System::String* (*)(), "Internal_UserID()")());
    user->SetUnderage(KELTO_GAMECENTER_ICALL(bool (*)(), "Internal_Underage()")());
    // The image arrives as a plain object pointer and is cast to the engine object type that
    // SetImage takes.
    user->SetImage(Cast<KeltoEngine::Object>(
        Ref<System::Object>(KELTO_GAMECENTER_ICALL(System::Object* (*)(), "Internal_UserImage()")())));
}

void GameCenterPlatform::EnsureArrayLength(Ref<Array<SocialUserProfile>>& array, int32_t size)
{
    // The array is taken by reference because the static field itself has to be replaced. An array
    // that already has the wanted length is kept together with its entries: size 3 after size 3
    // keeps the same array, size 4 makes a new one.
    if (!array || array->get_Length() != size)
        array = Array<SocialUserProfile>::New(size);
}

void GameCenterPlatform::StoreProfileImage(Ref<Array<SocialUserProfile>> array, Ref<KeltoEngine::Object> image,
                                           int32_t index)
{
    // Covers a missing array as well as an index outside 0 to length - 1. The image is then
    // dropped and only the log tells of it.
    if (!array || index < 0 || index >= array->get_Length())
    {
        KeltoEngine::Debug::Log("Failed to store a profile image: its index lies outside the profile array."_s);
        KeltoEngine::Debug::Log("The profile array and the image answers do not match."_s);
        return;
    }
    // An empty slot is skipped silently, so a profile has to be stored at an index before its
    // image arrives.
    if (array[index])
        array[index]->SetImage(image);
}

// ---- script-facing operations ----

void GameCenterPlatform::Authenticate(Ref<SocialLocalUser>, Ref<BoolCallback> callback)
{
    // The user argument is ignored. The callback is queued before the request starts, so that an
    // answer can find it however soon it comes.
    Statics().s_AuthenticateCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(), "Internal_Authenticate()")();
}

void GameCenterPlatform::LoadFriends(Ref<SocialLocalUser>, Ref<BoolCallback> callback)
{
    // Starts without the authentication check, so the answer may well report failure.
    Statics().s_FriendsCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(), "Internal_LoadFriends()")();
}

void GameCenterPlatform::LoadUsers(Ref<Array<System::String>> userIDs, Ref<ProfilesCallback> callback)
{
    // A refused request must return before its callback is queued. No answer will come for it, and
    // a stray entry would make each later answer of this kind reach the wrong caller.
    if (!RequireAuthentication())
    {
        callback->Invoke(Array<SocialUserProfile>::New(0));
        return;
    }
    Statics().s_UsersCallbacks->Add(callback);
    // The managed array goes to the platform layer as a raw pointer.
    KELTO_GAMECENTER_ICALL(void (*)(System::Array*), "Internal_LoadUsers(System.String[])")(userIDs.Get());
}

void GameCenterPlatform::ReportProgress(Ref<System::String> achievementID, double progress, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        // The refusal is reported synchronously, before ReportProgress returns to the script.
        callback->Invoke(false);
        return;
    }
    Statics().s_ProgressCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(System::String*, double), "Internal_ReportProgress(System.String,System.Double)")(
        achievementID.Get(), progress);
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<DescriptionsCallback> callback)
{
    if (!RequireAuthentication())
    {
        // A zero-length array rather than null lets the script loop over the result without a
        // special case.
        callback->Invoke(Array<SocialAchievementDescription>::New(0));
        return;
    }
    Statics().s_DescriptionsCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(), "Internal_LoadAchievementDescriptions()")();
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (!RequireAuthentication())
    {
        callback->Invoke(Array<SocialAchievement>::New(0));
        return;
    }
    // Waits for AchievementCallbackWrapper, which gets the data as one array instead of slot by
    // slot as the descriptions do.
    Statics().s_AchievementsCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(), "Internal_LoadAchievements()")();
}

// Purely local: no authentication is needed and the service is not told.
Ref<SocialAchievement> GameCenterPlatform::NewAchievement() { return New<SocialAchievement>(); }

void GameCenterPlatform::ReportScore(int64_t score, Ref<System::String> leaderboardID, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    // s_ScoreCallbacks belongs to reported scores, while s_ScoresCallbacks, one letter apart,
    // belongs to scores loaded by leaderboard ID. Mixing them up would pair answers with the wrong
    // requests.
    Statics().s_ScoreCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(int64_t, System::String*), "Internal_ReportScore(System.Int64,System.String)")(
        score, leaderboardID.Get());
}

void GameCenterPlatform::LoadScores(Ref<System::String> leaderboardID, Ref<ScoresCallback> callback)
{
    if (!RequireAuthentication())
    {
        callback->Invoke(Array<SocialScore>::New(0));
        return;
    }
    Statics().s_ScoresCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(System::String*), "Internal_LoadScores(System.String)")(leaderboardID.Get());
}

// The object made here has the type that the board overload of LoadScores casts to.
Ref<SocialLeaderboard> GameCenterPlatform::NewLeaderboard() { return New<SocialLeaderboard>(); }

void GameCenterPlatform::ShowAchievementsUI() { KELTO_GAMECENTER_ICALL(void (*)(), "Internal_ShowAchievementsUI()")(); }

void GameCenterPlatform::ShowLeaderboardUI() { KELTO_GAMECENTER_ICALL(void (*)(), "Internal_ShowLeaderboardUI()")(); }

void GameCenterPlatform::LoadScores(Ref<ILeaderboard> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        callback->Invoke(false);
        return;
    }
    StaticFields& statics = Statics();
    statics.s_LeaderboardCallbacks->Add(callback);
    Ref<SocialLeaderboard> query = Cast<SocialLeaderboard>(board);
    // The request object is tied to the query, which is how IsLeaderboardLoading later recognises
    // it through RefersTo.
    Ref<GcLeaderboard> request = New<GcLeaderboard>(query);
    statics.m_GcBoards->Add(request);
    // A filter with at least one user takes precedence: the range and the user scope are then not
    // sent. A null or empty filter selects the general load below.
    Ref<Array<System::String>> filter = query->GetUserFilter();
    if (filter && filter->get_Length() > 0)
        request->Internal_LoadScoresWithUsers(board->get_id(), static_cast<int32_t>(board->get_timeScope()), filter);
    else
    {
        // The range is a start and a count, not two ends: from 1 with count 10 asks for ten
        // scores.
        const Range range = board->get_range();
        request->Internal_LoadScores(board->get_id(), range.from, range.count,
                                     static_cast<int32_t>(board->get_userScope()),
                                     static_cast<int32_t>(board->get_timeScope()));
    }
}

bool GameCenterPlatform::IsLeaderboardLoading(Ref<ILeaderboard> board)
{
    if (!RequireAuthentication())
        return false;
    Ref<SocialLeaderboard> query = As<SocialLeaderboard>(board);
    Ref<System::Collections::Generic::List<GcLeaderboard>> boards = Statics().m_GcBoards;
    // Requests are searched in the order they were added, and the first match decides. If a board
    // was loaded twice, the newer load is not consulted.
    for (int32_t i = 0; i < boards->get_Count(); ++i)
    {
        if (boards[i]->RefersTo(query))
            return boards[i]->Loading();
    }
    // A board for which no load was started counts as not loading.
    return false;
}

void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    Statics().s_ResetCallbacks->Add(callback);
    KELTO_GAMECENTER_ICALL(void (*)(), "Internal_ResetAllAchievements()")();
}

void GameCenterPlatform::ShowDefaultAchievementBanner(bool value)
{
    KELTO_GAMECENTER_ICALL(void (*)(bool), "Internal_ShowDefaultAchievementBanner(System.Boolean)")(value);
}

void GameCenterPlatform::ShowSpecificLeaderboardUI(Ref<System::String> leaderboardID, TimeScope timeScope)
{
    // The time scope crosses as its integer value, matching System.Int32 in the signature.
    KELTO_GAMECENTER_ICALL(void (*)(System::String*, int32_t),
                           "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)")(
        leaderboardID.Get(), static_cast<int32_t>(timeScope));
}

// ---- answers of the platform layer ----

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    Ref<BoolCallback> callback = TakeOldestCallback(Statics().s_AuthenticateCallbacks);
    // Refreshed before the callback runs, so a script that reads the local user inside it sees the
    // new name, ID and state. It also happens when nobody is waiting.
    RefreshLocalUser();
    if (callback)
        callback->Invoke(result == 1);
}

// First step of a friends answer: the array is sized, then SetFriends and SetFriendImage fill it
// by index, and one of the two callback wrappers delivers it.
void GameCenterPlatform::ClearFriends(int32_t size) { EnsureArrayLength(Statics().s_Friends, size); }

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    data.AddToArray(Statics().s_Friends, index);
}

void GameCenterPlatform::SetFriendImage(Ref<KeltoEngine::Object> texture, int32_t index)
{
    StoreProfileImage(Statics().s_Friends, texture, index);
}

void GameCenterPlatform::DeliverFriends(int32_t result)
{
    StaticFields& statics = Statics();
    Ref<BoolCallback> callback = TakeOldestCallback(statics.s_FriendsCallbacks);
    // The friends are handed to the local user before the callback runs, and whatever the result
    // code says. An answer can precede the first read of the local user, hence the creation here.
    if (statics.s_Friends)
    {
        if (!statics.m_LocalUser)
            statics.m_LocalUser = New<SocialLocalUser>();
        statics.m_LocalUser->SetFriends(statics.s_Friends);
    }
    // Only the code 1 means success; any other value reaches the script as false.
    if (callback)
        callback->Invoke(result == 1);
}

// Two entry points with the same effect. Each call takes one callback off the queue, so one answer
// must use just one of them.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result) { DeliverFriends(result); }

void GameCenterPlatform::FriendsCallbackWrapper(int32_t result) { DeliverFriends(result); }

// The users follow the same steps as the friends, in an array of their own, so the two kinds of
// answer don't overwrite each other.
void GameCenterPlatform::ClearUsers(int32_t size) { EnsureArrayLength(Statics().s_Users, size); }

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index) { data.AddToArray(Statics().s_Users, index); }

void GameCenterPlatform::SetUserImage(Ref<KeltoEngine::Object> texture, int32_t index)
{
    StoreProfileImage(Statics().s_Users, texture, index);
}

void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    StaticFields& statics = Statics();
    // There is no result code; the script gets the array as it stands. After ClearUsers(2) and
    // SetUser at 0 and 1, it receives those two profiles.
    Ref<ProfilesCallback> callback = TakeOldestCallback(statics.s_UsersCallbacks);
    if (callback)
        callback->Invoke(statics.s_Users);
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    // The same keep-or-replace rule as EnsureArrayLength, repeated because that helper accepts
    // only profile arrays.
    StaticFields& statics = Statics();
    if (!statics.s_AchievementDescriptions || statics.s_AchievementDescriptions->get_Length() != size)
        statics.s_AchievementDescriptions = Array<SocialAchievementDescription>::New(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    // The index isn't checked here, so ClearAchievementDescriptions must already have been called
    // with a size above it.
    Statics().s_AchievementDescriptions[index] = data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Ref<KeltoEngine::Object> texture, int32_t index)
{
    Ref<Array<SocialAchievementDescription>> descriptions = Statics().s_AchievementDescriptions;
    // The order of the tests matters: the element is read only once the array and the index are
    // known to be valid. An empty slot ends in the log branch as well.
    if (descriptions && index >= 0 && index < descriptions->get_Length() && descriptions[index])
        descriptions[index]->SetImage(texture);
    else
        KeltoEngine::Debug::Log("Failed to store an achievement image: its index lies outside the descriptions."_s);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    StaticFields& statics = Statics();
    // Taken off the queue before any early return, so this answer uses up its request even when
    // nothing is delivered.
    Ref<DescriptionsCallback> callback = TakeOldestCallback(statics.s_DescriptionsCallbacks);
    if (!callback || !statics.s_AchievementDescriptions)
        return;
    // An empty result is logged but still delivered, so the waiting script learns that its request
    // has ended.
    if (statics.s_AchievementDescriptions->get_Length() == 0)
        KeltoEngine::Debug::Log("No achievement descriptions returned"_s);
    callback->Invoke(statics.s_AchievementDescriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(Ref<Array<GcAchievementData>> result)
{
    Ref<AchievementsCallback> callback = TakeOldestCallback(Statics().s_AchievementsCallbacks);
    if (!callback)
        return;
    // A null array from the platform layer counts as no achievements, and the script still gets an
    // empty array rather than null.
    const int32_t count = result ? result->get_Length() : 0;
    if (count == 0)
        KeltoEngine::Debug::Log("No achievements returned"_s);
    // Each answer gets a fresh array, converted record by record, so results handed out earlier
    // are not touched.
    Ref<Array<SocialAchievement>> achievements = Array<SocialAchievement>::New(count);
    for (int32_t i = 0; i < count; ++i)
        achievements[i] = result[i].ToAchievement();
    callback->Invoke(achievements);
}

void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    // A null callback is skipped by the condition, but its queue entry is gone by then, which
    // keeps the next answer paired with the next request.
    if (Ref<BoolCallback> callback = TakeOldestCallback(Statics().s_ProgressCallbacks))
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    if (Ref<BoolCallback> callback = TakeOldestCallback(Statics().s_ScoreCallbacks))
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<Array<GcScoreData>> result)
{
    Ref<ScoresCallback> callback = TakeOldestCallback(Statics().s_ScoresCallbacks);
    if (!callback)
        return;
    // Null is treated as empty here too, though without the log line that the achievements have.
    const int32_t count = result ? result->get_Length() : 0;
    Ref<Array<SocialScore>> scores = Array<SocialScore>::New(count);
    for (int32_t i = 0; i < count; ++i)
        scores[i] = result[i].ToScore();
    callback->Invoke(scores);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    // Only the success flag passes through here; no scores are handed over, unlike in
    // ScoreLoaderCallbackWrapper.
    if (Ref<BoolCallback> callback = TakeOldestCallback(Statics().s_LeaderboardCallbacks))
        callback->Invoke(success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    // Answers ResetAllAchievements; the flag already arrives as a bool, so no code has to be
    // compared.
    if (Ref<BoolCallback> callback = TakeOldestCallback(Statics().s_ResetCallbacks))
        callback->Invoke(result);
}
} // namespace KeltoEngine::SocialPlatforms::GameCenter

KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GameCenterPlatform, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GameCenterPlatform")
{
}
