#pragma once
// The coroutine bodies of the toolkit's real-time waits (GuiUtil::WaitRealtime
// and WaitRealtimeLogged make them): each step asks the real time afresh and
// yields until the wait's end has been reached, so a wait runs on while the
// game's time scale is 0. A duration of 0 or less ends at the first step
// without yielding. Single use: Reset raises NotSupportedException, Dispose
// ends the wait. Main thread only.

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

// Ends at the real time of its first step plus duration; logs its start,
// each wait and its end in development builds.
class WaitRealtimeEnumerator : public System::Object
{
    KELTO_MANAGED_CLASS(WaitRealtimeEnumerator, System::Object)

    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(private, float, endTime);
    KELTO_FIELD(private, int32_t, state);
    KELTO_FIELD(private, Ref<System::Object>, current);
    // The creator's argument, kept unchanged.
    KELTO_FIELD(public, float, seconds);

    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Dispose, ());
    KELTO_METHOD(public, void, Reset, ());
};

// Ends once duration real seconds have passed since its first step.
class DelayRealtimeEnumerator : public System::Object
{
    KELTO_MANAGED_CLASS(DelayRealtimeEnumerator, System::Object)

    KELTO_FIELD(private, float, startTime);
    KELTO_FIELD(public, float, duration);
    KELTO_FIELD(private, int32_t, state);
    KELTO_FIELD(private, Ref<System::Object>, current);
    KELTO_FIELD(public, float, seconds);

    KELTO_METHOD(public, bool, MoveNext, ());
    KELTO_METHOD(public, Ref<System::Object>, get_Current, ());
    KELTO_METHOD(public, void, Dispose, ());
    KELTO_METHOD(public, void, Reset, ());
};
} // namespace Game
