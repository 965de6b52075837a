/*
 * Holds the state of an achievement and of its description, and formats both as one line of text.
 * The constructors fill the fields, partly through the setters, and the accessors hand them out
 * unchanged. Nothing is validated or derived here: percentage and completed flag are stored
 * independently. The registrations at the end attach the interface through which each class can be
 * read without naming it.
 */
#include "ScriptingApi/Social/SocialAchievement.h"

#include "ScriptingApi/Social/Social_Local.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Boolean.h"
#include "Platform/Aotrun/System/Double.h"
#include "Platform/Aotrun/System/Int32.h"

namespace KeltoEngine::SocialPlatforms
{
using namespace Aotrun;

// Takes every value from the caller; GcAchievementData::ToAchievement builds its result this way.
// ID and percentage go through their setters, while the other three have none in this class and
// are written directly.
void SocialAchievement::ctor(Ref<System::String> id, double percentCompleted, bool completed, bool hidden,
                             System::DateTime lastReportedDate)
{
    set_id(id);
    set_percentCompleted(percentCompleted);
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

void SocialAchievement::ctor(Ref<System::String> id, double percentCompleted)
{
    set_id(id);
    set_percentCompleted(percentCompleted);
    m_Completed = false;
    m_Hidden = false;
    // Tick 0 is 1 January of year 1, so an achievement that was never reported differs from one
    // reported at second 0 of 1970.
    m_LastReportedDate = System::DateTime::FromTicks(0);
}

// Delegates to the two-argument constructor, which also sets the flags and the date.
void SocialAchievement::ctor() { ctor(SocialDefaultAchievementID(), 0.0); }

Ref<System::String> SocialAchievement::get_id() { return m_ID; }
void SocialAchievement::set_id(Ref<System::String> value) { m_ID = value; }
double SocialAchievement::get_percentCompleted() { return m_PercentCompleted; }
// Stores the number as given, with no clamping to 0 to 100. It does not touch m_Completed either:
// setting 100.0 on a new achievement leaves get_completed false.
void SocialAchievement::set_percentCompleted(double value) { m_PercentCompleted = value; }
bool SocialAchievement::get_completed() { return m_Completed; }
bool SocialAchievement::get_hidden() { return m_Hidden; }
System::DateTime SocialAchievement::get_lastReportedDate() { return m_LastReportedDate; }

// Reads through the accessors and joins five values with four separators: ID, percentage,
// completed, hidden and date, in that order.
Ref<System::String> SocialAchievement::ToString()
{
    return SocialJoin({get_id(), SocialSeparator(), System::Double::ToString(get_percentCompleted()), SocialSeparator(),
                       System::Boolean::ToString(get_completed()), SocialSeparator(),
                       System::Boolean::ToString(get_hidden()), SocialSeparator(), get_lastReportedDate().ToString()});
}

// The image may be null here, since the platform's records arrive without one; SetImage supplies
// it later.
void SocialAchievementDescription::ctor(Ref<System::String> id, Ref<System::String> title,
                                        Ref<KeltoEngine::Object> image, Ref<System::String> achievedDescription,
                                        Ref<System::String> unachievedDescription, bool hidden, int32_t points)
{
    set_id(id);
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

Ref<System::String> SocialAchievementDescription::get_id() { return m_ID; }
void SocialAchievementDescription::set_id(Ref<System::String> value) { m_ID = value; }
Ref<System::String> SocialAchievementDescription::get_title() { return m_Title; }
Ref<System::String> SocialAchievementDescription::get_achievedDescription() { return m_AchievedDescription; }
Ref<System::String> SocialAchievementDescription::get_unachievedDescription() { return m_UnachievedDescription; }
bool SocialAchievementDescription::get_hidden() { return m_Hidden; }
int32_t SocialAchievementDescription::get_points() { return m_Points; }
Ref<KeltoEngine::Object> SocialAchievementDescription::get_image() { return m_Image; }
// Replaces the image alone, so a description already handed to scripts shows the new one at the
// next get_image.
void SocialAchievementDescription::SetImage(Ref<KeltoEngine::Object> image) { m_Image = image; }

// The image is the one field left out of the text.
Ref<System::String> SocialAchievementDescription::ToString()
{
    return SocialJoin({get_id(), SocialSeparator(), get_title(), SocialSeparator(), get_achievedDescription(),
                       SocialSeparator(), get_unachievedDescription(), SocialSeparator(),
                       System::Int32::ToString(get_points()), SocialSeparator(),
                       System::Boolean::ToString(get_hidden())});
}
} // namespace KeltoEngine::SocialPlatforms

KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialAchievement, "KeltoEngine", "KeltoEngine.SocialPlatforms",
                     "SocialAchievement")
{
    // IAchievement covers ID, percentage and completed. The hidden flag and the report date can be
    // read only through the class itself.
    c.Implements<KeltoEngine::SocialPlatforms::IAchievement>();
}
KELTO_REGISTER_CLASS(KeltoEngine::SocialPlatforms::SocialAchievementDescription, "KeltoEngine",
                     "KeltoEngine.SocialPlatforms", "SocialAchievementDescription")
{
    // Through IAchievementDescription only ID, title and points are reachable; texts, hidden flag
    // and image need the class.
    c.Implements<KeltoEngine::SocialPlatforms::IAchievementDescription>();
}
