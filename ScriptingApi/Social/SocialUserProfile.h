#pragma once
// KeltoEngine.SocialPlatforms.SocialUserProfile and SocialLocalUser: a player
// of the social platform as scripts read it, and the local player with its
// friends and flags. The platform fills them through the non-virtual setters.
//
// Thread: main thread.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Social/SocialInterfaces.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms
{
// The profile's online state; every profile made here carries Offline (3).
KELTO_ENUM(UserState, int32_t, Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3, Playing = 4)

class SocialUserProfile : public System::Object
{
    KELTO_MANAGED_CLASS(SocialUserProfile, System::Object)

    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_UserName);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_ID);
    KELTO_FIELD(internal, bool, m_IsFriend);
    KELTO_FIELD(internal, UserState, m_State);
    // The image is an engine texture; typed by the engine-object root.
    KELTO_FIELD(internal, Aotrun::Ref<KeltoEngine::Object>, m_Image);

    KELTO_CTOR(public, (Aotrun::Ref<System::String> name, Aotrun::Ref<System::String> id, bool friendFlag,
                        UserState state, Aotrun::Ref<KeltoEngine::Object> image));
    // Default name and ID, no friend, Offline, no image.
    void ctor();

    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_userName, ());
    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_id, ());
    KELTO_METHOD(public_virtual, bool, get_isFriend, ());
    KELTO_METHOD(public_virtual, UserState, get_state, ());
    KELTO_METHOD(public, Aotrun::Ref<KeltoEngine::Object>, get_image, ());
    KELTO_METHOD(public, void, SetUserName, (Aotrun::Ref<System::String> name));
    KELTO_METHOD(public, void, SetUserID, (Aotrun::Ref<System::String> id));
    KELTO_METHOD(public, void, SetImage, (Aotrun::Ref<KeltoEngine::Object> image));

    // "id - name - friend - state".
    Aotrun::Ref<System::String> ToString() override;
};

class SocialLocalUser : public SocialUserProfile
{
    KELTO_MANAGED_CLASS(SocialLocalUser, SocialUserProfile)

    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<SocialUserProfile>>, m_Friends);
    KELTO_FIELD(internal, bool, m_Authenticated);
    KELTO_FIELD(internal, bool, m_Underage);

    // The default profile, no friends, not authenticated, not underage.
    void ctor();

    KELTO_METHOD(public_virtual, bool, get_authenticated, ());
    KELTO_METHOD(public, bool, get_underage, ());
    KELTO_METHOD(public, Aotrun::Ref<Aotrun::Array<SocialUserProfile>>, get_friends, ());
    KELTO_METHOD(public, void, SetFriends, (Aotrun::Ref<Aotrun::Array<SocialUserProfile>> friends));
    KELTO_METHOD(public, void, SetAuthenticated, (bool value));
    KELTO_METHOD(public, void, SetUnderage, (bool value));
};
} // namespace KeltoEngine::SocialPlatforms
KELTO_VALUE_TYPE(KeltoEngine::SocialPlatforms::UserState)
