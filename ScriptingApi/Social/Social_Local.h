#pragma once
// What the social objects share: their fixed texts, the joining of text
// forms and the dates of the service's records.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/DateTime.h"

#include <cstdint>
#include <initializer_list>

namespace KeltoEngine::SocialPlatforms
{
Aotrun::Ref<System::String> SocialDefaultUserName();
Aotrun::Ref<System::String> SocialDefaultUserID();
Aotrun::Ref<System::String> SocialDefaultAchievementID();
Aotrun::Ref<System::String> SocialLeaderboardPlaceholder();
Aotrun::Ref<System::String> SocialSeparator();
// The parts concatenated; a null part adds nothing.
Aotrun::Ref<System::String> SocialJoin(std::initializer_list<Aotrun::Ref<System::String>> parts);
// 1970-01-01 00:00:00 of unspecified kind plus seconds (negative: earlier).
System::DateTime SocialDateFromSeconds(int32_t seconds);
} // namespace KeltoEngine::SocialPlatforms
