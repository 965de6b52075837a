// Internal calls of KeltoEngine.Time: the time manager's clocks as scripts see
// them, double-precision times converted to floats. Without a time manager
// (before the global managers load) every value reads 0 and the setters do
// nothing.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Core/Time/MonotonicClock.h"

#include <cstdint>

namespace
{
// Holds the check for a missing manager in one place for the getters below. The read function runs
// only when a manager exists, so the lambdas can take it by reference. The manager is fetched anew
// on each call and not kept, so a getter starts to work as soon as there is one.
template<class Read>
float ReadTime(Read&& read)
{
    const TimeManager* manager = GetTimeManager();
    // Narrowing to float costs precision as a clock grows. From 131072 seconds on, about 36 hours,
    // neighbouring floats are 1/64 second apart, close to a whole frame at 60 frames per second.
    // Differences of such times are better taken before the cast.
    return manager ? static_cast<float>(read(*manager)) : 0.0f;
}

float Time_Get_Custom_PropTime()
{
    return ReadTime([](const TimeManager& time) { return time.GetCurTime(); });
}

float Time_Get_Custom_PropTimeSinceLevelLoad()
{
    return ReadTime([](const TimeManager& time) { return time.GetTimeSinceLevelLoad(); });
}

// The fixed step while a fixed step runs.
float Time_Get_Custom_PropDeltaTime()
{
    return ReadTime([](const TimeManager& time) { return time.GetDeltaTime(); });
}

// Hands out the manager's unscaled clock, a separate reading from the one behind get_time, through
// the same narrowing to float.
float Time_Get_Custom_PropUnscaledTime()
{
    return ReadTime([](const TimeManager& time) { return time.GetUnscaledTime(); });
}

float Time_Get_Custom_PropUnscaledDeltaTime()
{
    return ReadTime([](const TimeManager& time) { return time.GetUnscaledDeltaTime(); });
}

float Time_Get_Custom_PropFixedDeltaTime()
{
    return ReadTime([](const TimeManager& time) { return time.GetFixedDeltaTime(); });
}

// The setters need a manager they can change, so they fetch it themselves and do not go through
// ReadTime, which hands out a const one. The value is passed on unchecked; any limits are the
// manager's.
void Time_Set_Custom_PropFixedDeltaTime(float value)
{
    if (TimeManager* manager = GetTimeManager())
        manager->SetFixedDeltaTime(value);
}

float Time_Get_Custom_PropTimeScale()
{
    return ReadTime([](const TimeManager& time) { return time.GetTimeScale(); });
}

// Passed on as given, zero and negative values included, so what is accepted is decided in
// SetTimeScale.
void Time_Set_Custom_PropTimeScale(float value)
{
    if (TimeManager* manager = GetTimeManager())
        manager->SetTimeScale(value);
}

// Does not use ReadTime, because a float holds each whole number only up to 16777216: frame
// 16777217 would read as 16777216.
int32_t Time_Get_Custom_PropFrameCount()
{
    const TimeManager* manager = GetTimeManager();
    return manager ? manager->GetFrameCount() : 0;
}

// Without a time manager: the monotonic clock since its own origin.
float Time_Get_Custom_PropRealtimeSinceStartup()
{
    const TimeManager* manager = GetTimeManager();
    // ReadTime would answer 0 without a manager, so the choice is written out here. The cast
    // covers the whole conditional, so either clock is narrowed in the same way.
    return static_cast<float>(manager ? manager->GetRealtimeSinceStartup() : GetTimeSinceStartup());
}
} // namespace

void Register_KeltoEngine_Time_get_time()
{
    RegisterInternalCall("KeltoEngine.Time::get_time", &Time_Get_Custom_PropTime);
}

void Register_KeltoEngine_Time_get_timeSinceLevelLoad()
{
    RegisterInternalCall("KeltoEngine.Time::get_timeSinceLevelLoad", &Time_Get_Custom_PropTimeSinceLevelLoad);
}

void Register_KeltoEngine_Time_get_deltaTime()
{
    RegisterInternalCall("KeltoEngine.Time::get_deltaTime", &Time_Get_Custom_PropDeltaTime);
}

void Register_KeltoEngine_Time_get_unscaledTime()
{
    RegisterInternalCall("KeltoEngine.Time::get_unscaledTime", &Time_Get_Custom_PropUnscaledTime);
}

void Register_KeltoEngine_Time_get_unscaledDeltaTime()
{
    RegisterInternalCall("KeltoEngine.Time::get_unscaledDeltaTime", &Time_Get_Custom_PropUnscaledDeltaTime);
}

void Register_KeltoEngine_Time_get_fixedDeltaTime()
{
    RegisterInternalCall("KeltoEngine.Time::get_fixedDeltaTime", &Time_Get_Custom_PropFixedDeltaTime);
}

// A property's getter and setter are separate methods on the managed side, named with get_ and
// set_, so each is registered under its own name.
void Register_KeltoEngine_Time_set_fixedDeltaTime()
{
    RegisterInternalCall("KeltoEngine.Time::set_fixedDeltaTime", &Time_Set_Custom_PropFixedDeltaTime);
}

void Register_KeltoEngine_Time_get_timeScale()
{
    RegisterInternalCall("KeltoEngine.Time::get_timeScale", &Time_Get_Custom_PropTimeScale);
}

void Register_KeltoEngine_Time_set_timeScale()
{
    RegisterInternalCall("KeltoEngine.Time::set_timeScale", &Time_Set_Custom_PropTimeScale);
}

void Register_KeltoEngine_Time_get_frameCount()
{
    RegisterInternalCall("KeltoEngine.Time::get_frameCount", &Time_Get_Custom_PropFrameCount);
}

void Register_KeltoEngine_Time_get_realtimeSinceStartup()
{
    RegisterInternalCall("KeltoEngine.Time::get_realtimeSinceStartup", &Time_Get_Custom_PropRealtimeSinceStartup);
}
