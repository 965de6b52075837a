#pragma once
// The platform-neutral interfaces of the social objects, one per kind: the
// accessors scripts and the platform read them through. The leaderboard's
// interface is with its value types (SocialLeaderboard.h).

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/DateTime.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms
{
struct IUserProfile : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IUserProfile)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_userName, (), ());
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_id, (), ());
    KELTO_INTERFACE_METHOD(bool, get_isFriend, (), ());
};

struct ILocalUser : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(ILocalUser)
    KELTO_INTERFACE_METHOD(bool, get_authenticated, (), ());
};

struct IAchievement : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IAchievement)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_id, (), ());
    KELTO_INTERFACE_METHOD(double, get_percentCompleted, (), ());
    KELTO_INTERFACE_METHOD(bool, get_completed, (), ());
};

struct IAchievementDescription : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IAchievementDescription)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_id, (), ());
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_title, (), ());
    KELTO_INTERFACE_METHOD(int32_t, get_points, (), ());
};

struct IScore : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IScore)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_leaderboardID, (), ());
    KELTO_INTERFACE_METHOD(int64_t, get_value, (), ());
};
} // namespace KeltoEngine::SocialPlatforms
