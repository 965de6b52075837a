/*
 * Two hand-written coroutine state machines poll the real-time clock. In both, state 0 means not
 * started, 1 means waiting between steps and -1 means finished. The first MoveNext notes the time
 * and goes straight on to the check that later steps repeat.
 */
#include "Game/Toolkit/RealtimeWait.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Time;

namespace
{
[[noreturn]] void RaiseResetRefused() { Raise<System::NotSupportedException>("a real-time wait cannot be reset"); }
} // namespace

bool WaitRealtimeEnumerator::MoveNext()
{
    const int32_t step = state;
    // Set to finished before anything can raise, so a step that fails is not resumed: the next
    // MoveNext returns false.
    state = -1;
    if (step == 0)
    {
        // Started at 12.0 with a duration of 2.5, the wait ends at 14.5: a step at 14.4 yields,
        // one at 14.5 finishes.
        endTime = Time::get_realtimeSinceStartup() + duration;
        if (Debug::get_isDebugBuild())
            Debug::Log("Real-time wait until "_s + endTime);
    }
    else if (step != 1)
        return false;
    const float now = Time::get_realtimeSinceStartup();
    if (now < endTime)
    {
        if (Debug::get_isDebugBuild())
            Debug::Log("Real-time wait at "_s + now);
        current = BoxValue(int32_t{0});
        state = 1;
        return true;
    }
    if (Debug::get_isDebugBuild())
        Debug::Log("Real-time wait over"_s);
    state = -1;
    return false;
}

Ref<System::Object> WaitRealtimeEnumerator::get_Current() { return current; }
void WaitRealtimeEnumerator::Dispose() { state = -1; }
void WaitRealtimeEnumerator::Reset() { RaiseResetRefused(); }

bool DelayRealtimeEnumerator::MoveNext()
{
    const int32_t step = state;
    state = -1;
    if (step == 0)
        startTime = Time::get_realtimeSinceStartup();
    else if (step != 1)
        return false;
    // duration is read again at each step, so changing it during the wait moves the end;
    // WaitRealtimeEnumerator fixes its end at the first step.
    if (Time::get_realtimeSinceStartup() < startTime + duration)
    {
        current = nullptr;
        state = 1;
        return true;
    }
    state = -1;
    return false;
}

Ref<System::Object> DelayRealtimeEnumerator::get_Current() { return current; }
void DelayRealtimeEnumerator::Dispose() { state = -1; }
void DelayRealtimeEnumerator::Reset() { RaiseResetRefused(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::WaitRealtimeEnumerator, "Assembly-CSharp", "Game", "WaitRealtimeEnumerator")
{
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
}
KELTO_REGISTER_CLASS(Game::DelayRealtimeEnumerator, "Assembly-CSharp", "Game", "DelayRealtimeEnumerator")
{
    c.Implements<System::Collections::IEnumerator>();
    c.Implements<System::IDisposable>();
}
