/*
 * Turns the platform layer's plain records into the managed social objects that scripts see. Each
 * conversion builds a new object and leaves the record unchanged, mapping integer flags to bool
 * and seconds to dates on the way. GcLeaderboard uses the score conversion for both the score list
 * and the local score.
 */
#include "ScriptingApi/Social/GcRecords.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Social/Social_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace KeltoEngine::SocialPlatforms::GameCenter
{
using namespace Aotrun;

Ref<SocialUserProfile> GcUserProfileData::ToUserProfile() const
{
    // Only exactly 1 means friend, whereas the hidden and completed flags below accept any nonzero
    // value. The record carries no presence, so the state starts as Offline.
    return New<SocialUserProfile>(userName, userID, isFriend == 1, UserState::Offline, image);
}

void GcUserProfileData::AddToArray(Ref<Array<SocialUserProfile>> array, int32_t index) const
{
    // A null array takes the same logging path as a bad index. For an array of length 3, indexes 0
    // to 2 are stored, while -1 and 3 are only logged.
    if (array && index >= 0 && index < array->get_Length())
        array[index] = ToUserProfile();
    else
        KeltoEngine::Debug::Log("Failed to store a user profile: its index lies outside the array."_s);
}

Ref<SocialAchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    // Four of these arguments are strings, so the compiler would not notice the achieved and
    // unachieved texts being swapped.
    return New<SocialAchievementDescription>(identifier, title, image, achievedDescription, unachievedDescription,
                                             hidden != 0, points);
}

Ref<SocialAchievement> GcAchievementData::ToAchievement() const
{
    return New<SocialAchievement>(identifier, percentCompleted, completed != 0, hidden != 0,
                                  SocialDateFromSeconds(lastReportedDate));
}

int64_t GcScoreData::Value() const
{
    // Both halves go through uint32_t so that a negative low half does not spread its sign into
    // the high bits. High 1 and low -1 give 0x1FFFFFFFF, that is 8589934591; high -1 and low -1
    // give -1. Widening before the shift matters, as shifting a 32-bit value by 32 is undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(valueHigh)) << 32) |
                                static_cast<uint32_t>(valueLow));
}

Ref<SocialScore> GcScoreData::ToScore() const
{
    // The constructor takes the player before the date and the formatted text, which is not the
    // record's field order.
    return New<SocialScore>(category, Value(), playerID, SocialDateFromSeconds(date), formattedValue, rank);
}
} // namespace KeltoEngine::SocialPlatforms::GameCenter

KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GcUserProfileData, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GcUserProfileData")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GcAchievementDescriptionData, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GcAchievementData, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GcAchievementData")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::GameCenter::GcScoreData, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms.GameCenter", "GcScoreData")
{
}
