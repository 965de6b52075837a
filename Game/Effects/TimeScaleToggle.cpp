/*
 * Compares real time with a stored due time in each Update and flips the time scale through the
 * toggleRequested flag.
 */
#include "Game/Effects/TimeScaleToggle.h"

#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;

void TimeScaleToggle::SetTargetEnabled(bool on) { target->set_enabled(on); }

void TimeScaleToggle::Start() { nextToggleTime = Time::get_realtimeSinceStartup() + interval; }

void TimeScaleToggle::Update()
{
    const float now = Time::get_realtimeSinceStartup();
    if (nextToggleTime < now)
    {
        // Counted from now, not from the missed due time, so a long stall gives one flip, not
        // several.
        nextToggleTime = now + interval;
        toggleRequested = true;
    }
    if (toggleRequested)
    {
        Time::set_timeScale(Time::get_timeScale() == 0 ? 1.0f : 0.0f);
        toggleRequested = false;
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TimeScaleToggle, "Assembly-CSharp", "Game", "TimeScaleToggle") {}
