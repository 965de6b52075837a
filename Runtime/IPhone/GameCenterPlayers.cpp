// The local player and player lists of the leaderboard service.
#include "Runtime/IPhone/GameCenter_Local.h"

#include "Runtime/Scripting/Bindings/SocialPlatformBindings.h"
#include "ScriptingApi/Social/GcRecords.h"

#include "Platform/Aotrun/Handle.h"
#include "Platform/Services/GameService.h"

#include <memory>
#include <vector>

using KeltoEngine::SocialPlatforms::GameCenter::GcUserProfileData;

namespace
{
// The local player's picture; empty until made. Never destroyed: no handle
// is freed while the process exits.
Aotrun::Handle<System::Object>& GameCenterUserImageHandle()
{
    static auto* s_Handle = new Aotrun::Handle<System::Object>();
    return *s_Handle;
}

// False for a missing service, an unsupported one and a player not signed in. The null test comes
// first, and the getters below rely on a true answer to use GameCenterBackend() without testing it
// again.
bool GameCenterPlayerAuthenticated()
{
    Services::GameService* service = GameCenterBackend();
    return service && service->IsSupported() && service->IsAuthenticated();
}

void AuthenticateGameCenterPlayer()
{
    Services::GameService* service = GameCenterBackend();
    if (!service || !service->IsSupported())
    {
        // This path answers before authenticate returns. The paths through the service's
        // completions queue their answer instead, since they run on its worker thread.
        CallGameCenterPlatform("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (service->IsAuthenticated())
    {
        CallGameCenterPlatform("AuthenticateCallbackWrapper", 1);
        return;
    }
    service->Authenticate([service](bool authenticated) {
        if (!authenticated)
        {
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
            return;
        }
        // Success is reported only after the photo request has answered. A failed photo does not
        // turn the sign-in into a failure: the argument stays 1 and ImageFromPhotoResult gives the
        // placeholder.
        service->LoadPhoto(service->GetLocalPlayer().id, [](const std::string& png, const std::string& error) {
            // Posted before the callback below, so the first-in first-out queue stores the picture
            // before scripts hear of the sign-in. The strings are copied because the work outlives
            // this completion. The texture is made inside the work, on the main thread.
            PostGameCenterWork([png, error] {
                GameCenterUserImageHandle() = Aotrun::Handle<System::Object>(ImageFromPhotoResult(png, error));
            });
            QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        });
    });
}

// Empty when no player is signed in; the same holds for the ID below.
std::string GameCenterUserName()
{
    return GameCenterPlayerAuthenticated() ? GameCenterBackend()->GetLocalPlayer().alias : "";
}

std::string GameCenterUserID()
{
    return GameCenterPlayerAuthenticated() ? GameCenterBackend()->GetLocalPlayer().id : "";
}

bool GameCenterUnderage() { return GameCenterPlayerAuthenticated() && GameCenterBackend()->GetLocalPlayer().underage; }

ScriptingObjectPtr GameCenterUserImage()
{
    // A stored picture is used only while the player is signed in. Otherwise a new placeholder
    // replaces whatever the handle held, so each call before sign-in makes another texture, while
    // a signed-in player without a picture gets one placeholder that later calls return.
    if (GameCenterPlayerAuthenticated() && !GameCenterUserImageHandle().IsEmpty())
        return GameCenterUserImageHandle().Get().Get();
    GameCenterUserImageHandle() = Aotrun::Handle<System::Object>(CreatePlaceholderUserImage());
    return GameCenterUserImageHandle().Get().Get();
}

void TriggerGameCenterPlayers(bool friends)
{
    // The friends method is queued with the argument 1, the users method with none.
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// One batch of players: its records, then each photo as it arrives; the
// batch ends after its last photo. The count is the batch's own, so batches
// in flight together do not end each other.
void ProcessGameCenterPlayers(Services::GameService* service, const std::vector<Services::GamePlayer>& players,
                              bool friends)
{
    const int32_t count = static_cast<int32_t>(players.size());
    // With no players no photo would ever answer, and the count below would never reach its end,
    // so the batch is ended here.
    if (count == 0)
    {
        TriggerGameCenterPlayers(friends);
        return;
    }
    // Posted before the first photo is requested, so the clear and all records stand ahead of the
    // pictures, which refer to records by index. The list is captured by copy because the
    // reference belongs to the service's completion.
    PostGameCenterWork([players, friends, count] {
        CallGameCenterPlatform(friends ? "ClearFriends" : "ClearUsers", count);
        for (int32_t i = 0; i < count; ++i)
        {
            GcUserProfileData record{};
            record.userName = GameCenterText(players[i].alias);
            record.userID = GameCenterText(players[i].id);
            record.isFriend = players[i].isFriend ? 1 : 0;
            CallGameCenterPlatform(friends ? "SetFriends" : "SetUser", &record, i);
        }
    });
    // Shared by the photo completions of this batch. It is changed only inside posted work, thus
    // on the main thread, and needs no lock.
    auto photosDone = std::make_shared<int32_t>(0);
    for (int32_t i = 0; i < count; ++i)
    {
        service->LoadPhoto(players[i].id, [photosDone, friends, count, i](const std::string& png,
                                                                          const std::string& error) {
            PostGameCenterWork([photosDone, friends, count, i, png, error] {
                CallGameCenterPlatform(friends ? "SetFriendImage" : "SetUserImage", ImageFromPhotoResult(png, error),
                                       i);
                // Counts answers, not successes: a failed photo counts too, or the batch would
                // never end. With three players the third answer, in whatever order they arrive,
                // makes the count 3 and queues the end.
                if (++*photosDone == count)
                    TriggerGameCenterPlayers(friends);
            });
        });
    }
}

void LoadGameCenterUsers(Services::GameService* service, const std::vector<std::string>& ids, bool friends)
{
    // Nothing to look up still has to end the operation, or the script would wait for its
    // callback.
    if (ids.empty() || !service)
    {
        TriggerGameCenterPlayers(friends);
        return;
    }
    service->LoadPlayers(ids, [service, friends](const std::vector<Services::GamePlayer>& players,
                                                 const std::string& error) {
        if (!error.empty())
            TriggerGameCenterPlayers(friends);
        else
            ProcessGameCenterPlayers(service, players, friends);
    });
}

void LoadGameCenterFriends()
{
    if (!GameCenterPlayerAuthenticated())
    {
        // Without a signed-in player the request fails at once through a different method than the
        // one that ends a batch.
        CallGameCenterPlatform("FriendsCallbackWrapper", 0);
        return;
    }
    Services::GameService* service = GameCenterBackend();
    // The error text is not looked at; an empty list, whatever its cause, ends the operation in
    // LoadGameCenterUsers.
    service->LoadFriends([service](const std::vector<std::string>& ids, const std::string&) {
        LoadGameCenterUsers(service, ids, true);
    });
}

void LoadGameCenterOtherUsers(const std::vector<std::string>& ids)
{
    // Sign-in is not checked here. The backend may be null, which LoadGameCenterUsers handles.
    LoadGameCenterUsers(GameCenterBackend(), ids, false);
}
} // namespace

void FillGameCenterPlayerCalls(SocialPlatformCalls& calls)
{
    calls.authenticate = &AuthenticateGameCenterPlayer;
    calls.authenticated = &GameCenterPlayerAuthenticated;
    calls.userName = &GameCenterUserName;
    calls.userID = &GameCenterUserID;
    calls.underage = &GameCenterUnderage;
    calls.userImage = &GameCenterUserImage;
    calls.loadFriends = &LoadGameCenterFriends;
    calls.loadUsers = &LoadGameCenterOtherUsers;
}

// The handle becomes empty, so the next request for the picture makes a placeholder again.
void ResetGameCenterPlayers() { GameCenterUserImageHandle().Reset(); }
