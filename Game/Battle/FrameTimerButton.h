#pragma once
// Game.FrameTimerButton: a developer test of spreading work over frames.
// Two GUI buttons each start one loading routine per enemy model of the
// game data: the first on the component's own RoutineScheduler (load and
// clone on the main thread, then one frame's wait), the second as engine
// coroutines through a ThreadedPrefabLoader. Every step logs the frame
// count and the real time; each clone is renamed, put under the container
// object and deactivated. A start-up routine logs the game time at five
// steps. Meant for a development scene only; main thread only (the
// loader keeps the engine's objects on the main thread).

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class RoutineScheduler;

class FrameTimerButton : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FrameTimerButton, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<RoutineScheduler>, scheduler);
    // One null slot per model name when constructed: it bounds LoadAll's
    // loop; no slot is filled.
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, clones);
    KELTO_FIELD(public, int32_t, loadIndex);

    static constexpr const char* kDirectCaption = "Load frames";
    static constexpr const char* kThreadedCaption = "Load thread";
    // The scene object the clones go under (left unparented without it).
    static constexpr const char* kContainerName = "Model Container";
    static constexpr const char* kClonePrefix = "Timed ";
    // A step's log line: frame count, separator, real time, step, model name.
    static constexpr const char* kSeparator = " frame, real time ";
    static constexpr const char* kQueuedStep = " queued ";
    static constexpr const char* kDoneStep = " done ";
    static constexpr const char* kStartTexts[5] = {"Frame timer start", "Frame timer after 0 frames: ",
                                                   "Frame timer after 2 frames: ", "Frame timer after 3.5 s: ",
                                                   "Frame timer after the wait routine: "};
    // WaitRoutine's wait on the scheduler, seconds of game time.
    static constexpr float kWaitSeconds = 7.8f;

    void ctor();

    KELTO_METHOD(public_virtual, void, Awake, ());
    // The start-up routine, run as an engine coroutine.
    KELTO_METHOD(public_virtual, Enumerator, Start, ());
    // Yields kWaitSeconds once.
    KELTO_METHOD(public_virtual, Enumerator, WaitRoutine, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, OnGUI, ());
    // Starts one routine per model name: engine coroutines through the
    // loader when useEngine, else scheduler routines.
    KELTO_METHOD(public_virtual, void, LoadAll, (bool useEngine));
    KELTO_METHOD(public_virtual, Enumerator, LoadThreaded, (Ref<System::String> name));
    KELTO_METHOD(public_virtual, Enumerator, LoadDirect, (Ref<System::String> name));

private:
    static void LogStep(const char* step, const Ref<System::String>& name);
    // Renames clone, puts it under the container (when there is one) and
    // deactivates it.
    static void Park(const Ref<KeltoEngine::GameObject>& clone, const Ref<System::String>& name,
                     const Ref<KeltoEngine::GameObject>& container);
};
} // namespace Game
