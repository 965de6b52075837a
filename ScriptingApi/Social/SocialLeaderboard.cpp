/*
 * Holds single scores and the leaderboard query that collects them. A script sets the query's ID,
 * range, scopes and user filter; the platform side then fills in scores, local score, title and
 * maximum range through the Set methods, as GcLeaderboard does. Query and results share one
 * object, so changing the query leaves the old results in place until new ones are set. The
 * setters store what they get without checks.
 */
#include "ScriptingApi/Social/SocialLeaderboard.h"

#include "ScriptingApi/Social/Social_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Int32.h"
#include "Platform/Aotrun/System/Int64.h"

namespace KeltoEngine::SocialPlatforms
{
using namespace Aotrun;

// Full form, used for scores from the platform. Leaderboard ID and value go through setters
// because they stay editable; the rest is written directly.
void SocialScore::ctor(Ref<System::String> leaderboardID, int64_t value, Ref<System::String> userID,
                       System::DateTime date, Ref<System::String> formattedValue, int32_t rank)
{
    set_leaderboardID(leaderboardID);
    set_value(value);
    m_UserID = userID;
    m_Date = date;
    m_FormattedValue = formattedValue;
    m_Rank = rank;
}

// For a score made locally: it belongs to the default user, is stamped with the current time, has
// an empty formatted text and carries rank -1.
void SocialScore::ctor(Ref<System::String> leaderboardID, int64_t value)
{
    ctor(leaderboardID, value, SocialDefaultUserID(), System::DateTime::get_Now(), ""_s, -1);
}

Ref<System::String> SocialScore::get_leaderboardID() { return m_LeaderboardID; }
void SocialScore::set_leaderboardID(Ref<System::String> value) { m_LeaderboardID = value; }
int64_t SocialScore::get_value() { return m_Value; }
// Changes the number only. m_FormattedValue keeps its earlier text, so the two can differ after
// this call.
void SocialScore::set_value(int64_t value) { m_Value = value; }
Ref<System::String> SocialScore::get_userID() { return m_UserID; }
System::DateTime SocialScore::get_date() { return m_Date; }
Ref<System::String> SocialScore::get_formattedValue() { return m_FormattedValue; }
int32_t SocialScore::get_rank() { return m_Rank; }

// The formatted value is left out; the raw number is printed instead. Each literal closes the
// quote of one value and opens the next, so rank 3 with value 1500 begins Rank: '3' Value: '1500'.
Ref<System::String> SocialScore::ToString()
{
    return SocialJoin({"Rank: '"_s, System::Int32::ToString(m_Rank), "' Value: '"_s, System::Int64::ToString(m_Value),
                       "' Category: '"_s, m_LeaderboardID, "' PlayerID: '"_s, m_UserID, "' Date: '"_s,
                       m_Date.ToString()});
}

// Gives every field a usable value before any load: placeholder texts, a zero score and empty
// arrays rather than null, so scripts can read the results straight away.
void SocialLeaderboard::ctor()
{
    set_id(SocialLeaderboardPlaceholder());
    // Starts at 1, not 0, and asks for ten entries.
    set_range(Range::Make(1, 10));
    set_userScope(UserScope::Global);
    set_timeScope(TimeScope::AllTime);
    m_Loading = false;
    m_LocalUserScore = New<SocialScore>(SocialLeaderboardPlaceholder(), int64_t{0});
    m_MaxRange = 0;
    m_Scores = Array<SocialScore>::New(0);
    m_Title = SocialLeaderboardPlaceholder();
    m_UserIDs = Array<System::String>::New(0);
}

Ref<System::String> SocialLeaderboard::get_id() { return m_ID; }
UserScope SocialLeaderboard::get_userScope() { return m_UserScope; }
Range SocialLeaderboard::get_range() { return m_Range; }
TimeScope SocialLeaderboard::get_timeScope() { return m_TimeScope; }
void SocialLeaderboard::set_id(Ref<System::String> value) { m_ID = value; }
void SocialLeaderboard::set_userScope(UserScope value) { m_UserScope = value; }
void SocialLeaderboard::set_range(Range value) { m_Range = value; }
void SocialLeaderboard::set_timeScope(TimeScope value) { m_TimeScope = value; }
bool SocialLeaderboard::get_loading() { return m_Loading; }
Ref<SocialScore> SocialLeaderboard::get_localUserScore() { return m_LocalUserScore; }
uint32_t SocialLeaderboard::get_maxRange() { return m_MaxRange; }
Ref<Array<SocialScore>> SocialLeaderboard::get_scores() { return m_Scores; }
Ref<System::String> SocialLeaderboard::get_title() { return m_Title; }
// Replaces the score object; a script that fetched the earlier one keeps seeing its old values.
void SocialLeaderboard::SetLocalUserScore(Ref<SocialScore> score) { m_LocalUserScore = score; }
void SocialLeaderboard::SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
// Swaps the whole array, without merging or sorting. A null is stored as it is and would be
// returned by get_scores, whereas GcLeaderboard passes an empty array when there are no results.
void SocialLeaderboard::SetScores(Ref<Array<SocialScore>> scores) { m_Scores = scores; }
void SocialLeaderboard::SetTitle(Ref<System::String> title) { m_Title = title; }
Ref<Array<System::String>> SocialLeaderboard::GetUserFilter() { return m_UserIDs; }
// Stores the IDs for the next request and starts no load. The scores already held are not filtered
// by it.
void SocialLeaderboard::SetUserFilter(Ref<Array<System::String>> userIDs) { m_UserIDs = userIDs; }

// Prints the sizes of the score and filter arrays, not their contents, and counts a null array as
// 0. The range appears as start and count, so the default reads [1,10]; a start of 11 with count
// 10 would mean entries 11 to 20.
Ref<System::String> SocialLeaderboard::ToString()
{
    // The maximum range is widened to 64 bits because it is unsigned: 4294967295 would print as -1
    // through Int32. The two scopes are boxed to reach their managed ToString.
    return SocialJoin({"ID: '"_s, m_ID, "' Title: '"_s, m_Title, "' Loading: '"_s, System::Boolean::ToString(m_Loading),
                       "' Range: ["_s, System::Int32::ToString(m_Range.from), ","_s,
                       System::Int32::ToString(m_Range.count), "] MaxRange: '"_s,
                       System::Int64::ToString(static_cast<int64_t>(m_MaxRange)), "' Scores: '"_s,
                       System::Int32::ToString(m_Scores ? m_Scores->get_Length() : 0), "' UserScope: '"_s,
                       BoxValue(m_UserScope)->ToString(), "' TimeScope: '"_s, BoxValue(m_TimeScope)->ToString(),
                       "' UserFilter: '"_s, System::Int32::ToString(m_UserIDs ? m_UserIDs->get_Length() : 0)});
}
} // namespace KeltoEngine::SocialPlatforms

KELTO_REGISTER_VALUE_TYPE(KeltoEngine::SocialPlatforms::UserScope, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                          "UserScope")
{
}
KELTO_REGISTER_VALUE_TYPE(KeltoEngine::SocialPlatforms::TimeScope, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                          "TimeScope")
{
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::Range, "KeltoEngine", "KeltoEngine.SocialPlatforms", "Range") {}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialScore, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                     "SocialScore")
{
    // IScore exposes leaderboard ID and value; user, date, rank and formatted text are available
    // only on the class.
    c.Implements<KeltoEngine::SocialPlatforms::IScore>();
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialLeaderboard, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                     "SocialLeaderboard")
{
    // Lets code hold the leaderboard as ILeaderboard, the interface declared beside the value
    // types.
    c.Implements<KeltoEngine::SocialPlatforms::ILeaderboard>();
}
