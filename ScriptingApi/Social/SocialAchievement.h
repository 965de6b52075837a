/*
 * Declares two independent data objects that are linked only by carrying the same kind of ID;
 * neither holds a reference to the other. Progress can be edited through its ID and percentage
 * setters, while a description lets callers change its ID and image. Everything else is set at
 * construction.
 */
#pragma once
// KeltoEngine.SocialPlatforms.SocialAchievement and
// SocialAchievementDescription: the player's progress on one achievement, and
// the achievement's description as the service lists it.
//
// Thread: main thread.

#include "Platform/Aotrun/Managed.h"
#include "Platform/Aotrun/System/DateTime.h"
#include "ScriptingApi/Core/Object.h"
#include "ScriptingApi/Social/SocialInterfaces.h"

#include <cstdint>

namespace KeltoEngine::SocialPlatforms
{
// Mutable progress record. Completed, hidden and the date have no setters, so code outside the
// assembly can supply them only through the five-argument constructor.
class SocialAchievement : public System::Object
{
    KELTO_MANAGED_CLASS(SocialAchievement, System::Object)

    KELTO_FIELD(internal, bool, m_Completed);
    KELTO_FIELD(internal, bool, m_Hidden);
    // Tick 0 when no report date was given.
    KELTO_FIELD(internal, System::DateTime, m_LastReportedDate);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_ID);
    // A percentage, so half done is 50.0 and not 0.5; the range is not enforced.
    KELTO_FIELD(internal, double, m_PercentCompleted);

    // Percentage and completed flag are accepted as given, even if they disagree.
    KELTO_CTOR(public, (Aotrun::Ref<System::String> id, double percentCompleted, bool completed, bool hidden,
                        System::DateTime lastReportedDate));
    // Not completed, not hidden, the minimum date.
    KELTO_CTOR(public, (Aotrun::Ref<System::String> id, double percentCompleted));
    // The default achievement ID at 0 percent.
    void ctor();

    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_id, ());
    KELTO_METHOD(public_virtual, void, set_id, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_virtual, double, get_percentCompleted, ());
    KELTO_METHOD(public_virtual, void, set_percentCompleted, (double value));
    // Returns the stored flag and does not compute it from the percentage.
    KELTO_METHOD(public_virtual, bool, get_completed, ());
    KELTO_METHOD(public_virtual, bool, get_hidden, ());
    KELTO_METHOD(public_virtual, System::DateTime, get_lastReportedDate, ());

    Aotrun::Ref<System::String> ToString() override;
};

// Carries the display data for an achievement: a title, one text for the achieved state, one for
// the unachieved state, and the points. It does not know which state the player is in, so the
// caller chooses the text.
class SocialAchievementDescription : public System::Object
{
    KELTO_MANAGED_CLASS(SocialAchievementDescription, System::Object)

    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_Title);
    // Null until an image has been delivered; readers must allow for that.
    KELTO_FIELD(internal, Aotrun::Ref<KeltoEngine::Object>, m_Image);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_AchievedDescription);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_UnachievedDescription);
    KELTO_FIELD(internal, bool, m_Hidden);
    KELTO_FIELD(internal, int32_t, m_Points);
    KELTO_FIELD(internal, Aotrun::Ref<System::String>, m_ID);

    // Leaves the image optional: pass null and call SetImage once it has arrived.
    KELTO_CTOR(public, (Aotrun::Ref<System::String> id, Aotrun::Ref<System::String> title,
                        Aotrun::Ref<KeltoEngine::Object> image, Aotrun::Ref<System::String> achievedDescription,
                        Aotrun::Ref<System::String> unachievedDescription, bool hidden, int32_t points));

    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_id, ());
    KELTO_METHOD(public_virtual, void, set_id, (Aotrun::Ref<System::String> value));
    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_title, ());
    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_achievedDescription, ());
    KELTO_METHOD(public_virtual, Aotrun::Ref<System::String>, get_unachievedDescription, ());
    KELTO_METHOD(public_virtual, bool, get_hidden, ());
    KELTO_METHOD(public_virtual, int32_t, get_points, ());
    // Not part of IAchievementDescription, so it needs a reference to the class.
    KELTO_METHOD(public, Aotrun::Ref<KeltoEngine::Object>, get_image, ());
    KELTO_METHOD(public, void, SetImage, (Aotrun::Ref<KeltoEngine::Object> image));

    // Points come before the hidden flag, the reverse of the field order.
    Aotrun::Ref<System::String> ToString() override;
};
} // namespace KeltoEngine::SocialPlatforms
