#pragma once
// For tests of the script-facing clock: a time manager made from code, in its
// context slot, on a virtual clock installed before it reads the time, and
// the table of what each script Time getter must answer. Test code only.

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Time/VirtualClock.h"

class ScriptTimeTestScope
{
public:
    // The virtual clock reads startSeconds when the manager is made.
    explicit ScriptTimeTestScope(double startSeconds)
    {
        m_Clock.Advance(startSeconds);
        m_Time = KELTO_NEW(TimeManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(m_Time);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    }
    ~ScriptTimeTestScope() { DestroyManager(); }
    ScriptTimeTestScope(const ScriptTimeTestScope&) = delete;
    ScriptTimeTestScope& operator=(const ScriptTimeTestScope&) = delete;

    // Destroys the manager now: scripts then find none.
    void DestroyManager()
    {
        if (m_Time)
            DestroySingleObject(m_Time);
        m_Time = nullptr;
    }
    // count frames of realSeconds each.
    void RunFrames(int count, double realSeconds)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            m_Clock.Advance(realSeconds);
            m_Time->AdvanceFrame();
        }
    }

    VirtualClock& Clock() { return m_Clock; }
    TimeManager* Manager() const { return m_Time; }

private:
    VirtualClock m_Clock;
    ScopedMonotonicClock m_ClockScope{m_Clock};
    TimeManager* m_Time = nullptr;
};

// A float property of KeltoEngine.Time ("time" for get_time) and the
// manager's value a script must read for it, converted as the engine does.
struct ScriptTimeReading
{
    const char* property;
    float (*expected)(const TimeManager&);
};

inline const ScriptTimeReading kScriptTimeReadings[] = {
    {"time", [](const TimeManager& t) { return static_cast<float>(t.GetCurTime()); }},
    {"timeSinceLevelLoad",
     [](const TimeManager& t) { return static_cast<float>(t.GetCurTime() + t.GetLevelTimeOffset()); }},
    {"deltaTime", [](const TimeManager& t) { return t.GetCurrentClock().deltaTime; }},
    {"unscaledTime", [](const TimeManager& t) { return static_cast<float>(t.GetUnscaledTime()); }},
    {"unscaledDeltaTime", [](const TimeManager& t) { return static_cast<float>(t.GetUnscaledDeltaTime()); }},
    {"fixedDeltaTime", [](const TimeManager& t) { return t.GetFixedClock().deltaTime; }},
    {"timeScale", [](const TimeManager& t) { return t.GetTimeScale(); }},
    {"realtimeSinceStartup", [](const TimeManager& t) { return static_cast<float>(t.GetRealtimeSinceStartup()); }},
};
