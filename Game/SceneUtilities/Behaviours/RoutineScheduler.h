#pragma once
// Game.RoutineScheduler: runs resumable routines (enumerators, the objects
// the engine's own coroutines take) under its owner's control, apart from
// the engine's coroutines. The owner ticks it once a frame with the frame
// number and the game time; each routine yields how long to wait before it
// is resumed:
//   null         the next tick (counts as the integer 1),
//   int32 n      the first tick whose frame is at least frame + n,
//   float32 s    the first tick whose time is at least time + s,
//   RoutineTask  the first tick after that task's routine ended.
// Any other yield raises ArgumentException out of Tick. A new task is first
// advanced at the first tick after its addition; tasks added during a tick
// go to the front of the list and are not visited in that tick.
//
// Each task keeps whether a wait is set apart from the wait's value, so a
// wait that lands on frame 0, time 0 or below (0 frames at frame 0, 0.0 s
// at time 0, a negative count) resumes at the next tick that meets it.
//
// Created as a plain object (it derives from ScriptBehaviour but is never
// attached and receives no messages). Main thread only; not reentrant. An
// error raised inside a routine leaves Tick; the rest of that tick's tasks
// are not visited.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

// One scheduled routine: a link of the scheduler's list and what it waits
// for. Yield it from another routine to wait until it has ended.
class RoutineTask : public System::Object
{
    KELTO_MANAGED_CLASS(RoutineTask, System::Object)

    KELTO_FIELD(public, Ref<RoutineTask>, prev);
    KELTO_FIELD(public, Ref<RoutineTask>, next);
    KELTO_FIELD(public, Ref<System::Collections::IEnumerator>, routine);
    // The routine has ended (and the task left the list). Tasks dropped by
    // Clear stay false.
    KELTO_FIELD(public, bool, done);
    // Frame at or after which to resume: -1 until a frame wait is set.
    KELTO_FIELD(public, int32_t, waitFrame);
    // Game time at or after which to resume: -1 until a time wait is set.
    KELTO_FIELD(public, float, waitTime);
    // Task whose end is awaited; null: none.
    KELTO_FIELD(public, Ref<RoutineTask>, waitTask);
    // Whether waitFrame and waitTime hold a wait: any value may.
    KELTO_FIELD(public, bool, hasFrameWait);
    KELTO_FIELD(public, bool, hasTimeWait);

    void ctor();
};

class RoutineScheduler : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RoutineScheduler, KeltoEngine::ScriptBehaviour)

    // First task of the list (newest first); null when empty.
    KELTO_FIELD(public, Ref<RoutineTask>, head);
    // Frame and game time of the current tick.
    KELTO_FIELD(public, int32_t, frame);
    KELTO_FIELD(public, float, time);

    // ArgumentException's text for an unsupported yield, before its type's
    // full name.
    static constexpr const char* UnsupportedYieldMessage = "A routine may yield null, an int, a float or a task, not ";

    // A task for routine at the front of the list (not advanced now); null
    // and nothing added for a null routine.
    KELTO_METHOD(public, Ref<RoutineTask>, Add, (Ref<System::Collections::IEnumerator> routine));
    // Drops every task at once: they are never stepped again and their done
    // flags stay false. A walk in progress goes on along the links it noted.
    KELTO_METHOD(public, void, Clear, ());
    KELTO_METHOD(public, bool, HasTasks, ());
    // Stores frame and time, then visits every task once, stepping those
    // whose wait is met.
    KELTO_METHOD(public, void, Tick, (int32_t frame, float time));

private:
    void Step(const Ref<RoutineTask>& task);
    void Unlink(const Ref<RoutineTask>& task);
};
} // namespace Game
