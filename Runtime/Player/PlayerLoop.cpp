/*
 * Runs one frame at a time: PlayerLoop guards against re-entry and a lost device, then RunFrame
 * calls managers, services and module hooks in a fixed order. PlayerRenderFrame draws the cameras,
 * overlays and GUI, and EndFrameAndPresent hands the result to the device. TickScope objects add
 * each measured step's time to shared counters, which are cleared at every present. Code that adds
 * a measured step has to place it before the present for its ticks to count in that frame.
 */
#include "Runtime/Player/PlayerLoop.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Scripting/Bindings/ApplicationBindings.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/PreloadQueue.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Ticks.h"

#include <cmath>

namespace
{
// Set by InLoopScope for the length of a frame, so that PlayerLoop can detect a call made from
// inside itself.
bool s_InLoop = false;
FrameTimingCounters s_Counters;
int32_t s_TargetFrameRate = -1;
int32_t s_RenderedFrameCounter = 0;

// A device that answers "handled" but stays invalid must not hold the frame
// forever.
constexpr int kMaxDeviceRecoveries = 3;
constexpr int32_t kRenderTextureUnusedFrames = 15;
constexpr int32_t kTextMeshUnusedFrames = 5;

// Being a scope object, it clears the flag on every return path, including the skipped frame;
// otherwise the next call would be refused as recursive.
class InLoopScope
{
public:
    InLoopScope() { s_InLoop = true; }
    ~InLoopScope() { s_InLoop = false; }
    InLoopScope(const InLoopScope&) = delete;
    InLoopScope& operator=(const InLoopScope&) = delete;
};

// Adds the ticks spent in its scope to one counter.
class TickScope
{
public:
    explicit TickScope(int64_t& total) : m_Total(total), m_Start(GetMachineTicks()) {}
    ~TickScope() { m_Total += static_cast<int64_t>(GetMachineTicks() - m_Start); }
    TickScope(const TickScope&) = delete;
    TickScope& operator=(const TickScope&) = delete;

private:
    int64_t& m_Total;
    uint64_t m_Start;
};

// Calls one module hook if it is installed. The do-while wrapper makes the macro a single
// statement, so it can follow an if without braces. The hook is read from the table at each use,
// so a hook installed or removed during the frame takes effect at once.
#define KELTO_LOOP_HOOK(name)                                                                                 \
    do                                                                                                        \
    {                                                                                                         \
        if (PlayerLoopCallbacks::Hook hook = GetPlayerLoopCallbacks().name)                                   \
            hook();                                                                                           \
    } while (false)

// No device counts as valid, so the guarded steps still run without graphics. RunFrame asks anew
// before each guarded step because the device can be lost in mid-frame.
bool IsDeviceValid(GfxDevice* device) { return !device || device->IsValidState(); }

void RunDelayedCalls(int32_t mask)
{
    if (DelayedCallManager* manager = GetDelayedCallManager())
    {
        TickScope ticks(s_Counters.delayedCallTicks);
        manager->Update(mask);
    }
}

void RunBehaviours(BaseBehaviourManager* manager, int64_t& counter)
{
    if (manager)
    {
        TickScope ticks(counter);
        manager->Update();
    }
}

// Works off every fixed step that is due. With three steps due while playing, the restore hook
// runs once and the rest of the body three times; while not playing, the steps are only counted.
void RunFixedSteps(bool playing)
{
    TimeManager* time = GetTimeManager();
    int32_t steps = 0;
    if (time)
    {
        // The steps are consumed even when not playing, so they do not pile up and run in a burst
        // later.
        while (time->NextFixedStep())
        {
            ++steps;
            if (!playing)
                continue;
            // PhysicsInterpolate moves transforms for display after the steps. They are put back
            // once, before the first step, and later steps continue from the simulated result.
            if (steps == 1)
                KELTO_LOOP_HOOK(PhysicsRestoreInterpolatedTransforms);
            CallPlayerService(GetPlayerServices().audioFixedUpdate);
            RunBehaviours(GetFixedBehaviourManager(), s_Counters.fixedBehaviourTicks);
            {
                TickScope ticks(s_Counters.animationTicks);
                KELTO_LOOP_HOOK(AnimatorFixedUpdateFirstPass);
                KELTO_LOOP_HOOK(LegacyAnimationUpdate);
            }
            {
                TickScope ticks(s_Counters.physicsTicks);
                KELTO_LOOP_HOOK(PhysicsFixedUpdate);
                KELTO_LOOP_HOOK(Physics2DFixedUpdate);
            }
            KELTO_LOOP_HOOK(AnimatorFixedUpdateSecondPass);
            RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
        }
    }
    s_Counters.fixedStepCount = steps;
}

// Scripts see mouse events only when the content uses them and the engine's
// managed API has the dispatcher.
void SendScriptMouseEvents()
{
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    const ScriptingManager* scripting = GetScriptingManager();
    if (!buildSettings || !buildSettings->usesOnMouseEvents || !scripting)
        return;
    const ScriptingMethod method = scripting->GetCommonClasses().sendMouseEvents_DoSendMouseEvents;
    if (!method)
        return;
    const PlayerServices& services = GetPlayerServices();
    // A missing service reads as "not consumed". RunFrame has the GUI process its input first, so
    // the answer covers this frame's events.
    const bool consumed = services.wasGUIEventConsumed && services.wasGUIEventConsumed();
    ScriptingInvocation invocation(method);
    invocation.AddInt(consumed ? 1 : 0);
    invocation.AddInt(1);
    invocation.Invoke();
}

void RunFrame(GfxDevice* device)
{
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.updateProceduralTextures);
    UpdateCursorInsideWindow();
    // Read once, so a script that stops playing in mid-frame does not split the frame into two
    // modes.
    const bool playing = GetIsPlaying();
    TimeManager* time = GetTimeManager();
    if (time)
        time->AdvanceFrame();
    KELTO_LOOP_HOOK(AfterTimeUpdate);
    WebStream::UpdateAll();
    if (PreloadQueue* preload = GetPreloadManager())
        preload->UpdatePreloading();
    CallPlayerService(services.beginRendererVisibilityFrame);
    CallPlayerService(services.releaseUnusedTemporaryRenderTextures, kRenderTextureUnusedFrames);
    CallPlayerService(services.advanceFontFrameCounter);
    CallPlayerService(services.trimTextMeshCache, kTextMeshUnusedFrames);
    KELTO_LOOP_HOOK(CanvasUpdateScreenSpaceRects);
    InputManager* input = GetInputManager();
    if (input)
        input->ReadFrameInput(playing);
    RunDelayedCalls(DelayedCallManager::kRunStartupFrame);
    // A tolerance instead of a test for exact zero: a scale of 0.0000005 counts as stopped and
    // 0.001 does not.
    if (time && std::fabs(time->GetTimeScale()) < 1e-6f)
        KELTO_LOOP_HOOK(PhysicsSimulateZeroStep);
    CallPlayerService(services.raisePendingShellEvents);

    RunFixedSteps(playing);
    if (playing)
    {
        KELTO_LOOP_HOOK(PhysicsInterpolate);
        KELTO_LOOP_HOOK(Physics2DInterpolate);
    }
    CallPlayerService(services.processGUIInputEvents);
    if (playing)
        SendScriptMouseEvents();
    KELTO_LOOP_HOOK(NavMeshUpdate);
    RunBehaviours(GetBehaviourManager(), s_Counters.behaviourTicks);
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
    if (playing)
    {
        {
            TickScope ticks(s_Counters.animationTicks);
            KELTO_LOOP_HOOK(AnimatorUpdateFirstPass);
            KELTO_LOOP_HOOK(LegacyAnimationUpdate);
            KELTO_LOOP_HOOK(AnimatorUpdateSecondPass);
        }
        CallPlayerService(services.updateNetworkManagers);
    }
    CallPlayerService(services.beginParticleUpdate);
    // Late behaviours add to the same counter as the update behaviours, so behaviourTicks is the
    // sum of both passes.
    RunBehaviours(GetLateBehaviourManager(), s_Counters.behaviourTicks);
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
    CallPlayerService(services.audioUpdate);
    CallPlayerService(services.updateLegacyParticleEmitters);
    if (playing && IsDeviceValid(device))
        KELTO_LOOP_HOOK(PhysicsUpdateCloth);
    CallPlayerService(services.endParticleUpdate);
    CallPlayerService(services.refreshDirtyRenderers);
    if (IsDeviceValid(device))
    {
        TickScope ticks(s_Counters.skinningTicks);
        CallPlayerService(services.skinMeshes);
    }
    CallPlayerService(services.deliverNativePluginMessages);
    DeliverQueuedLogCallbacks();
    if (UpdateManager* updateManager = GetUpdateManager())
        updateManager->Update();
    if (IsDeviceValid(device))
        CallPlayerService(services.audioUpdateVideoTextures);
    KELTO_LOOP_HOOK(CanvasUpdateCameraSpacePlacement);
    KELTO_LOOP_HOOK(CanvasSendWillRenderCanvases);
    KELTO_LOOP_HOOK(CanvasUpdateWorldSpaceBatches);
    KELTO_LOOP_HOOK(CanvasUpdateCameraSpaceBatches);

    {
        // Closed before presenting, so that the frame's statistics carry it.
        TickScope ticks(s_Counters.renderingTicks);
        // Passing false leaves the device's frame open, so the end-of-frame delayed calls below
        // can still draw into it.
        PlayerRenderFrame(false);
        CallPlayerService(services.clearFrameIntermediateRenderers);
        if (DelayedCallManager* delayedCalls = GetDelayedCallManager())
            delayedCalls->Update(DelayedCallManager::kEndOfFrame);
        // Tested because rendering may have been abandoned, or a delayed call may have ended the
        // frame already.
        if (device && device->IsInsideFrame())
            device->EndFrame();
    }
    EndFrameAndPresent();
    CallPlayerService(services.updateAllRenderers);
    CallPlayerService(services.applyPendingResolution);
    // The frame may have destroyed the input manager.
    if ((input = GetInputManager()))
        input->FinishFrameInput();
    CallPlayerService(services.dropInputEvents);
    // Counts frames that reached this point, including those where rendering itself was abandoned;
    // frames skipped in PlayerLoop are not counted.
    ++s_RenderedFrameCounter;
    CallPlayerService(services.processQueuedShaderResets);
    RunPendingScriptingFinalizers();
    GetMemoryManager().FrameMaintenance(false);
    CallPlayerService(services.updateLeaderboardService);
    // Comes after the present, which still needs the frame's statistics.
    if (device)
        device->ResetFrameStats();
}
} // namespace

bool PlayerLoop()
{
    // Checked before InLoopScope is created; a nested scope would clear the flag while the outer
    // frame is still running.
    if (s_InLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    InLoopScope inLoop;
    GfxDevice* device = GetGfxDeviceNoCheck();
    // Recovery is tried once here. A device that reports success but is still invalid lets the
    // frame go on, and the guarded steps and PlayerRenderFrame then deal with it.
    if (device && !device->IsValidState() && !device->HandleInvalidState())
    {
        LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
        return false;
    }
    RunFrame(device);
    return true;
}

void PlayerRenderFrame(bool present)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (device)
    {
        // Validity is tested after the frame has begun, since beginning it can reveal a loss. With
        // a device that never becomes valid, attempts 0, 1 and 2 each try a recovery and attempt 3
        // gives up: four tests, three recoveries.
        for (int attempt = 0;; ++attempt)
        {
            // A recovery may or may not leave the device inside a frame, so it is begun only when
            // needed.
            if (!device->IsInsideFrame())
                device->BeginFrame();
            if (device->IsValidState())
                break;
            if (attempt == kMaxDeviceRecoveries || !device->HandleInvalidState())
            {
                LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
                // Leaves before the present too, even when the caller passed true.
                return;
            }
        }
    }
    const PlayerServices& services = GetPlayerServices();
    CallPlayerService(services.renderCameras);
    KELTO_LOOP_HOOK(CanvasRenderOverlays);
    CallPlayerService(services.repaintGUI);
    if (present)
    {
        if (device && device->IsInsideFrame())
            device->EndFrame();
        EndFrameAndPresent();
    }
}

void EndFrameAndPresent()
{
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->PresentFrame();
    // Cleared even when there is no device, so the counters never add up over several frames.
    s_Counters = FrameTimingCounters();
}

// Refers to the live counters; a caller that needs the values after the present has to copy them.
const FrameTimingCounters& GetFrameTimingCounters() { return s_Counters; }

int32_t GetTargetFrameRate() { return s_TargetFrameRate; }

void SetTargetFrameRate(int32_t framesPerSecond)
{
    // Stored without a range check and before the notification, so a listener that calls
    // GetTargetFrameRate gets the new value.
    s_TargetFrameRate = framesPerSecond;
    CallPlayerService(GetPlayerServices().notifyFramerateChange, framesPerSecond);
}

int32_t GetRenderedFrameCounter() { return s_RenderedFrameCounter; }
