#pragma once
// KeltoEngine.SocialPlatforms.SocialScore and SocialLeaderboard: one score on
// a leaderboard, and a leaderboard query (its ID, scopes and range) that the
// platform fills with scores, the local player's score, the number of scores
// and the title.
//
// Thread: main thread.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "ScriptingApi/Social/SocialInterfaces.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms
{
// Passed unchanged to the service: 0 all players, 1 friends only.
KELTO_ENUM(UserScope, int32_t, Global = 0, FriendsOnly = 1)
// Passed unchanged to the service: 0 today, 1 this week, 2 all time.
KELTO_ENUM(TimeScope, int32_t, Today = 0, Week = 1, AllTime = 2)

struct Range
{
    KELTO_VALUE_STRUCT(Range)
    KELTO_FIELD(public, int32_t, from);
    KELTO_FIELD(public, int32_t, count);

public:
    static Range Make(int32_t fromValue, int32_t countValue) { return Range{fromValue, countValue}; }
};

// What the platform reads of a leaderboard query, in this order.
struct ILeaderboard : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(ILeaderboard)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<System::String>, get_id, (), ());
    KELTO_INTERFACE_METHOD(UserScope, get_userScope, (), ());
    KELTO_INTERFACE_METHOD(Range, get_range, (), ());
    KELTO_INTERFACE_METHOD(TimeScope, get_timeScope, (), ());
};

class SocialScore : public System::Object
{
    KELTO_MANAGED_CLASS(SocialScore, System::Object)

    KELTO_FIELD(internal, System::DateTime, m_Date);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_FormattedValue);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_UserID);
    KELTO_FIELD(internal, int32_t, m_Rank);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_LeaderboardID);
    KELTO_FIELD(internal, int64_t, m_Value);

    KELTO_CTOR(public, (Aotrun::Ref<System::String> leaderboardID, int64_t value, Aotrun::Ref<System::String> userID,
                        System::DateTime date, Aotrun::Ref<System::String> formattedValue, int32_t rank));
    // The default user, now, no formatted value, rank -1.
    KELTO_CTOR(public, (Aotrun::Ref<System::String> leaderboardID, int64_t value));

    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_leaderboardID, ());
    KELTO_METHOD(public_virtual, void, set_leaderboardID, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_virtual, int64_t, get_value, ());
    KELTO_METHOD(public_virtual, void, set_value, (int64_t value));
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_userID, ());
    KELTO_METHOD(public, System::DateTime, get_date, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_formattedValue, ());
    KELTO_METHOD(public, int32_t, get_rank, ());

    Aotrun::Ref<System::String> ToString() override;
};

class SocialLeaderboard : public System::Object
{
    KELTO_MANAGED_CLASS(SocialLeaderboard, System::Object)

    KELTO_FIELD(internal, bool, m_Loading);
    KELTO_FIELD(internal, Aotrun::Ref<SocialScore>, m_LocalUserScore);
    KELTO_FIELD(internal, uint32_t, m_MaxRange);
    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<SocialScore>>, m_Scores);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_Title);
    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<System::String>>, m_UserIDs);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_ID);
    KELTO_FIELD(internal, UserScope, m_UserScope);
    KELTO_FIELD(internal, Range, m_Range);
    KELTO_FIELD(internal, TimeScope, m_TimeScope);

    // The placeholder ID and title, range (1, 10), all players, all time.
    void ctor();

    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_id, ());
    KELTO_METHOD(public_virtual, UserScope, get_userScope, ());
    KELTO_METHOD(public_virtual, Range, get_range, ());
    KELTO_METHOD(public_virtual, TimeScope, get_timeScope, ());
    KELTO_METHOD(public_virtual, void, set_id, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_virtual, void, set_userScope, (UserScope value));
    KELTO_METHOD(public_virtual, void, set_range, (Range value));
    KELTO_METHOD(public_virtual, void, set_timeScope, (TimeScope value));
    KELTO_METHOD(public, bool, get_loading, ());
    KELTO_METHOD(public, Aotrun::Ref<SocialScore>, get_localUserScore, ());
    KELTO_METHOD(public, uint32_t, get_maxRange, ());
    KELTO_METHOD(public, Aotrun::Ref<Aotrun::Array<SocialScore>>, get_scores, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, get_title, ());

    KELTO_METHOD(public, void, SetLocalUserScore, (Aotrun::Ref<SocialScore> score));
    KELTO_METHOD(public, void, SetMaxRange, (uint32_t maxRange));
    KELTO_METHOD(public, void, SetScores, (Aotrun::Ref<Aotrun::Array<SocialScore>> scores));
    KELTO_METHOD(public, void, SetTitle, (Aotrun::Ref<System::String> title));
    KELTO_METHOD(public, Aotrun::Ref<Aotrun::Array<System::String>>, GetUserFilter, ());
    // Tests and scripts that ask for certain players only.
    KELTO_METHOD(public, void, SetUserFilter, (Aotrun::Ref<Aotrun::Array<System::String>> userIDs));

    // Twenty parts: counts of scores and of user-filter entries, not their
    // contents.
    Aotrun::Ref<System::String> ToString() override;
};
} // namespace KeltoEngine::SocialPlatforms
KELTO_VALUE_TYPE(KeltoEngine::SocialPlatforms::UserScope)
KELTO_VALUE_TYPE(KeltoEngine::SocialPlatforms::TimeScope)
