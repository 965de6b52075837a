/*
 * Holds the fixed texts and helpers that the social objects share, the player profile and the
 * local user that scripts read, and the registration of the social interfaces and types with the
 * managed runtime. A profile starts from the default texts, after which each setter replaces one
 * field and the getters hand back whatever is stored. The text form reads the getters and passes
 * its parts through the shared join, which builds one managed array and concatenates it. The
 * registration blocks at the end tie the C++ types to their managed names and interfaces.
 */
#include "ScriptingApi/Social/SocialUserProfile.h"

#include "ScriptingApi/Social/SocialLeaderboard.h"
#include "ScriptingApi/Social/Social_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Boolean.h"

namespace KeltoEngine::SocialPlatforms
{
using namespace Aotrun;

Ref<System::String> SocialDefaultUserName() { return "Uninitialized"_s; }
Ref<System::String> SocialDefaultUserID() { return "0"_s; }
Ref<System::String> SocialDefaultAchievementID() { return "unknown"_s; }
Ref<System::String> SocialLeaderboardPlaceholder() { return "Invalid"_s; }
Ref<System::String> SocialSeparator() { return " - "_s; }

Ref<System::String> SocialJoin(std::initializer_list<Ref<System::String>> parts)
{
    // The array is sized from the part count, so the index below ends exactly at its length.
    Ref<Array<System::String>> texts = Array<System::String>::New(static_cast<int32_t>(parts.size()));
    int32_t i = 0;
    for (const Ref<System::String>& part : parts)
        texts[i++] = part;
    return System::String::Concat(texts.Get());
}

System::DateTime SocialDateFromSeconds(int32_t seconds)
{
    // Widening to double is exact for every int32_t. For example, 86400 gives 1970-01-02 00:00:00.
    return System::DateTime::Make(1970, 1, 1).AddSeconds(static_cast<double>(seconds));
}

// The image is not assigned here, so a default profile has none until SetImage.
void SocialUserProfile::ctor()
{
    m_UserName = SocialDefaultUserName();
    m_ID = SocialDefaultUserID();
    m_IsFriend = false;
    m_State = UserState::Offline;
}

// The arguments are stored as given. A null name or ID is not replaced by the default text.
void SocialUserProfile::ctor(Ref<System::String> name, Ref<System::String> id, bool friendFlag, UserState state,
                             Ref<KeltoEngine::Object> image)
{
    m_UserName = name;
    m_ID = id;
    m_IsFriend = friendFlag;
    m_State = state;
    m_Image = image;
}

Ref<System::String> SocialUserProfile::get_userName() { return m_UserName; }
Ref<System::String> SocialUserProfile::get_id() { return m_ID; }
bool SocialUserProfile::get_isFriend() { return m_IsFriend; }
UserState SocialUserProfile::get_state() { return m_State; }
Ref<KeltoEngine::Object> SocialUserProfile::get_image() { return m_Image; }
void SocialUserProfile::SetUserName(Ref<System::String> name) { m_UserName = name; }
void SocialUserProfile::SetUserID(Ref<System::String> id) { m_ID = id; }
void SocialUserProfile::SetImage(Ref<KeltoEngine::Object> image) { m_Image = image; }

Ref<System::String> SocialUserProfile::ToString()
{
    // A default profile reads "0 - Uninitialized - False - Offline". The state is boxed because
    // its text comes from the managed enum's ToString.
    return SocialJoin({get_id(), SocialSeparator(), get_userName(), SocialSeparator(),
                       System::Boolean::ToString(get_isFriend()), SocialSeparator(),
                       BoxValue(get_state())->ToString()});
}

void SocialLocalUser::ctor()
{
    // An empty array rather than null lets a script loop over the friends before SetFriends has
    // run.
    m_Friends = Array<SocialUserProfile>::New(0);
    m_Authenticated = false;
    m_Underage = false;
}

bool SocialLocalUser::get_authenticated() { return m_Authenticated; }
bool SocialLocalUser::get_underage() { return m_Underage; }
Ref<Array<SocialUserProfile>> SocialLocalUser::get_friends() { return m_Friends; }
// The array reference itself is kept, not a copy of the elements, so later changes to the caller's
// array show through get_friends. A null replaces the empty array.
void SocialLocalUser::SetFriends(Ref<Array<SocialUserProfile>> friends) { m_Friends = friends; }
void SocialLocalUser::SetAuthenticated(bool value) { m_Authenticated = value; }
void SocialLocalUser::SetUnderage(bool value) { m_Underage = value; }
} // namespace KeltoEngine::SocialPlatforms

KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::IUserProfile, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "IUserProfile")
{
}
KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::ILocalUser, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "ILocalUser")
{
}
KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::IAchievement, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "IAchievement")
{
}
KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::IAchievementDescription, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "IAchievementDescription")
{
}
KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::IScore, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "IScore")
{
}
// This interface is declared in SocialLeaderboard.h, so that include is needed here.
KELTO_REGISTER_INTERFACE(KeltoEngine::SocialPlatforms::ILeaderboard, "KeltoEngine",
                         "KeltoEngine.SocialPlatforms", "ILeaderboard")
{
}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::SocialPlatforms::UserState, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                          "UserState")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialUserProfile, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                     "SocialUserProfile")
{
    // Listing the interface is what lets managed code treat a profile as an IUserProfile.
    c.Implements<KeltoEngine::SocialPlatforms::IUserProfile>();
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialLocalUser, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                     "SocialLocalUser")
{
    // Only the added interface is listed here; IUserProfile is declared on the base class.
    c.Implements<KeltoEngine::SocialPlatforms::ILocalUser>();
}
