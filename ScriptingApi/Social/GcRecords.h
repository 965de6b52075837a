#pragma once
// The records the platform layer's leaderboard service hands to
// KeltoEngine.SocialPlatforms.GameCenter.GameCenterPlatform, one value type
// per kind of result. Their field order and widths are shared with the
// platform layer, which fills them field for field; texts are null when the
// service gives none, images null (they follow separately).
//
// Thread: main thread.

#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Social/SocialAchievement.h"
#include "ScriptingApi/Social/SocialLeaderboard.h"
#include "ScriptingApi/Social/SocialUserProfile.h"

#include <cstddef>
#include <cstdint>

namespace KeltoEngine::SocialPlatforms::GameCenter
{
struct GcUserProfileData
{
    KELTO_VALUE_STRUCT(GcUserProfileData)
    KELTO_FIELD(public, Aotrun::Ref<System::String>, userName);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, userID);
    KELTO_FIELD(public, int32_t, isFriend);
    KELTO_FIELD(public, Aotrun::Ref<KeltoEngine::Object>, image);

public:
    Aotrun::Ref<SocialUserProfile> ToUserProfile() const;
    // Stores the profile at index; outside the array a notice is logged and
    // nothing is stored.
    void AddToArray(Aotrun::Ref<Aotrun::Array<SocialUserProfile>> array, int32_t index) const;
};

struct GcAchievementDescriptionData
{
    KELTO_VALUE_STRUCT(GcAchievementDescriptionData)
    KELTO_FIELD(public, Aotrun::Ref<System::String>, identifier);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, title);
    KELTO_FIELD(public, Aotrun::Ref<KeltoEngine::Object>, image);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, achievedDescription);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, unachievedDescription);
    KELTO_FIELD(public, int32_t, hidden);
    KELTO_FIELD(public, int32_t, points);

public:
    Aotrun::Ref<SocialAchievementDescription> ToAchievementDescription() const;
};

struct GcAchievementData
{
    KELTO_VALUE_STRUCT(GcAchievementData)
    KELTO_FIELD(public, Aotrun::Ref<System::String>, identifier);
    KELTO_FIELD(public, double, percentCompleted);
    KELTO_FIELD(public, int32_t, completed);
    KELTO_FIELD(public, int32_t, hidden);
    // Whole seconds since 1970-01-01 00:00:00.
    KELTO_FIELD(public, int32_t, lastReportedDate);

public:
    Aotrun::Ref<SocialAchievement> ToAchievement() const;
};

struct GcScoreData
{
    KELTO_VALUE_STRUCT(GcScoreData)
    KELTO_FIELD(public, Aotrun::Ref<System::String>, category);
    // The 64-bit value's low and high halves.
    KELTO_FIELD(public, int32_t, valueLow);
    KELTO_FIELD(public, int32_t, valueHigh);
    KELTO_FIELD(public, int32_t, date);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, formattedValue);
    KELTO_FIELD(public, Aotrun::Ref<System::String>, playerID);
    KELTO_FIELD(public, int32_t, rank);

public:
    int64_t Value() const;
    Aotrun::Ref<SocialScore> ToScore() const;
};

static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, image) == 24);
static_assert(sizeof(GcAchievementDescriptionData) == 48 && offsetof(GcAchievementDescriptionData, hidden) == 40);
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, lastReportedDate) == 24);
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, formattedValue) == 24 &&
              offsetof(GcScoreData, rank) == 40);
} // namespace KeltoEngine::SocialPlatforms::GameCenter
