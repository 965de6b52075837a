/*
 * Builds a small engine around each player test and turns what a frame does into one list of
 * strings. SetUp registers classes and message handlers, resets the player's global state and
 * creates the managers; Frame then moves the virtual clock and runs the loop. Hooks, services, the
 * device and the behaviours append to the same static log, so their relative order is kept, and
 * TakeLog hands it over and empties it. The recording hooks and services are opt-in: a derived
 * fixture installs them after the base SetUp. TearDown destroys the remaining objects before it
 * dismantles the systems they rest on.
 */
#include "Runtime/Player/Tests/PlayerLoopTestFixture.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/PlayerLifecycle_Local.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Player/PreloadManager.h"

#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Threads/Thread.h"

namespace PlayerLoopTesting
{
namespace
{
// Static, since hooks and services are plain functions and lambdas without captures that have no
// fixture to write to. It outlives a test, which is why SetUp clears it.
std::vector<std::string> s_CallLog;

void Log(std::string entry) { s_CallLog.push_back(std::move(entry)); }

// Works only after the classes are registered, because the object is made from its class ID. The
// cast is unchecked and relies on T::kClassID naming T itself.
template<class T>
T* CreateManager()
{
    return static_cast<T*>(CreateGameManagerFromCode(T::kClassID));
}

// One recorder per loop hook.
#define KELTO_RECORDING_HOOK(name)                                                                            \
    void Hook_##name() { Log(#name); }
// Each line defines a function such as Hook_NavMeshUpdate that logs "NavMeshUpdate". A new hook
// needs a line here and one in InstallRecordingHooks, or its calls go unrecorded.
KELTO_RECORDING_HOOK(AnimatorFixedUpdateSecondPass)
KELTO_RECORDING_HOOK(AnimatorUpdateSecondPass)
KELTO_RECORDING_HOOK(AnimatorUpdateFirstPass)
KELTO_RECORDING_HOOK(AnimatorFixedUpdateFirstPass)
KELTO_RECORDING_HOOK(PhysicsFixedUpdate)
KELTO_RECORDING_HOOK(PhysicsInterpolate)
KELTO_RECORDING_HOOK(PhysicsSimulateZeroStep)
KELTO_RECORDING_HOOK(PhysicsUpdateCloth)
KELTO_RECORDING_HOOK(PhysicsRestoreInterpolatedTransforms)
KELTO_RECORDING_HOOK(Physics2DInterpolate)
KELTO_RECORDING_HOOK(Physics2DFixedUpdate)
KELTO_RECORDING_HOOK(NavMeshUpdate)
KELTO_RECORDING_HOOK(LegacyAnimationFixedUpdate)
KELTO_RECORDING_HOOK(LegacyAnimationUpdate)
KELTO_RECORDING_HOOK(CanvasUpdateWorldSpaceBatches)
KELTO_RECORDING_HOOK(CanvasUpdateCameraSpaceBatches)
KELTO_RECORDING_HOOK(CanvasRenderOverlays)
KELTO_RECORDING_HOOK(CanvasUpdateScreenSpaceRects)
KELTO_RECORDING_HOOK(CanvasUpdateCameraSpacePlacement)
KELTO_RECORDING_HOOK(CanvasSendWillRenderCanvases)
KELTO_RECORDING_HOOK(AfterTimeUpdate)
#undef KELTO_RECORDING_HOOK

void HandleApplicationPause(Object* receiver, int32_t, MessageData& data);
// Declared ahead because RegisterHandlers takes the addresses before the definitions appear.
void HandleApplicationFocus(Object* receiver, int32_t, MessageData& data);
void HandleApplicationQuit(Object* receiver, int32_t, MessageData& data);
} // namespace

// Hands out the live log, not a copy, so callers outside this file can append to it and keep their
// entries in order with the rest.
std::vector<std::string>& CallLog() { return s_CallLog; }

// --- RecordingBehaviour

KELTO_IMPLEMENT_OBJECT(RecordingBehaviour)
KELTO_IMPLEMENT_VIRTUAL_TRANSFER(RecordingBehaviour)

void RecordingBehaviour::RegisterHandlers()
{
    // The parameter kind must fit what OnApplicationMessage reads: pause and focus carry a bool,
    // quit carries nothing.
    RegisterMessageHandler(kClassID, kOnApplicationPause, &HandleApplicationPause, kMessageParameterBool);
    RegisterMessageHandler(kClassID, kOnApplicationFocus, &HandleApplicationFocus, kMessageParameterBool);
    RegisterMessageHandler(kClassID, kOnApplicationQuit, &HandleApplicationQuit, kMessageParameterNone);
}

void RecordingBehaviour::AddToManager()
{
    // The behaviour is in three lists at the same time, so it needs a node of its own for each.
    GetBehaviourManager()->AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager()->AddBehaviour(m_FixedNode, 0);
    GetLateBehaviourManager()->AddBehaviour(m_LateNode, 0);
}

void RecordingBehaviour::RemoveFromManager()
{
    // Each node must go back to the manager that it was added to; the pairs mirror AddToManager.
    GetBehaviourManager()->RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager()->RemoveBehaviour(m_FixedNode);
    GetLateBehaviourManager()->RemoveBehaviour(m_LateNode);
}

void RecordingBehaviour::Deactivate(int32_t deactivateMode)
{
    // Logged before the base call, so the entry precedes anything the base class triggers.
    Record("Deactivate", nullptr);
    Behaviour::Deactivate(deactivateMode);
}

void RecordingBehaviour::Record(const std::string& what, const std::function<void()>& action)
{
    // With the label "A" an update logs "A Update", without one just "Update". The entry is
    // written before the action, so whatever the action logs follows it. After the action nothing
    // may touch a member, and the callers likewise end with this call.
    Log(label.empty() ? what : label + " " + what);
    // A copy: the action may destroy this behaviour.
    if (std::function<void()> copy = action)
        copy();
}

void RecordingBehaviour::OnApplicationMessage(const char* name, MessageData& data)
{
    std::string entry = name;
    // The bool is read only when the message carries one: a pause becomes
    // "OnApplicationPause(true)", a quit stays "OnApplicationQuit".
    if (data.type == kMessageParameterBool)
        entry += data.GetBool() ? "(true)" : "(false)";
    // Only a quit has an action. The name is wrapped in a string so that the text is compared and
    // not the pointers.
    Record(entry, std::string(name) == "OnApplicationQuit" ? onQuit : nullptr);
}

namespace
{
void HandleApplicationPause(Object* receiver, int32_t, MessageData& data)
{
    // The unchecked cast holds because the handlers are registered for this class's ID only.
    static_cast<RecordingBehaviour*>(receiver)->OnApplicationMessage("OnApplicationPause", data);
}
void HandleApplicationFocus(Object* receiver, int32_t, MessageData& data)
{
    static_cast<RecordingBehaviour*>(receiver)->OnApplicationMessage("OnApplicationFocus", data);
}
void HandleApplicationQuit(Object* receiver, int32_t, MessageData& data)
{
    static_cast<RecordingBehaviour*>(receiver)->OnApplicationMessage("OnApplicationQuit", data);
}
} // namespace

// --- RecordingDevice

void RecordingDevice::BeginFrame()
{
    // The device overrides log first and then forward, so the null device keeps its own state and
    // any entry made while forwarding comes later.
    Log("BeginFrame");
    RecordingNullGfxDevice::BeginFrame();
}

void RecordingDevice::EndFrame()
{
    Log("EndFrame");
    RecordingNullGfxDevice::EndFrame();
}

void RecordingDevice::PresentFrame()
{
    Log("PresentFrame");
    // Copied before the base present, since the counters are back at zero once the frame is over.
    // This is the only place where a test can learn how many steps a frame counted.
    presentedFixedSteps.push_back(GetFrameTimingCounters().fixedStepCount);
    RecordingNullGfxDevice::PresentFrame();
}

void RecordingDevice::ResetFrameStats()
{
    Log("ResetFrameStats");
    RecordingNullGfxDevice::ResetFrameStats();
}

bool RecordingDevice::HandleInvalidState()
{
    // Logs the answer the test has chosen, so one entry shows both that the loop asked and what it
    // was told.
    Log(handleInvalidStateResult ? "HandleInvalidState: recovered" : "HandleInvalidState: lost");
    // A refused recovery leaves the device invalid, so the loop asks again in the next frame until
    // a test sets the flag to true.
    if (handleInvalidStateResult)
        SetValidState(true);
    return handleInvalidStateResult;
}

// --- Hooks and services

void InstallRecordingHooks()
{
    // This is the loop's global table, so the recorders stay in place until
    // ResetPlayerLoopCallbacks runs in TearDown.
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
#define KELTO_INSTALL_HOOK(name) hooks.name = &Hook_##name;
    KELTO_INSTALL_HOOK(AnimatorFixedUpdateSecondPass)
    KELTO_INSTALL_HOOK(AnimatorUpdateSecondPass)
    KELTO_INSTALL_HOOK(AnimatorUpdateFirstPass)
    KELTO_INSTALL_HOOK(AnimatorFixedUpdateFirstPass)
    KELTO_INSTALL_HOOK(PhysicsFixedUpdate)
    KELTO_INSTALL_HOOK(PhysicsInterpolate)
    KELTO_INSTALL_HOOK(PhysicsSimulateZeroStep)
    KELTO_INSTALL_HOOK(PhysicsUpdateCloth)
    KELTO_INSTALL_HOOK(PhysicsRestoreInterpolatedTransforms)
    KELTO_INSTALL_HOOK(Physics2DInterpolate)
    KELTO_INSTALL_HOOK(Physics2DFixedUpdate)
    KELTO_INSTALL_HOOK(NavMeshUpdate)
    KELTO_INSTALL_HOOK(LegacyAnimationFixedUpdate)
    KELTO_INSTALL_HOOK(LegacyAnimationUpdate)
    KELTO_INSTALL_HOOK(CanvasUpdateWorldSpaceBatches)
    KELTO_INSTALL_HOOK(CanvasUpdateCameraSpaceBatches)
    KELTO_INSTALL_HOOK(CanvasRenderOverlays)
    KELTO_INSTALL_HOOK(CanvasUpdateScreenSpaceRects)
    KELTO_INSTALL_HOOK(CanvasUpdateCameraSpacePlacement)
    KELTO_INSTALL_HOOK(CanvasSendWillRenderCanvases)
    KELTO_INSTALL_HOOK(AfterTimeUpdate)
#undef KELTO_INSTALL_HOOK
}

PlayerServices MakeRecordingServices()
{
    // Filling the struct changes nothing in the player; the recorders take effect when the caller
    // puts the result into a ScopedPlayerServices.
    PlayerServices services;
#define KELTO_RECORD(name) services.name = [] { Log(#name); };
// The argument becomes part of the text, as in "trimTextMeshCache(5)", so a changed value fails a
// sequence test just as a changed order does.
#define KELTO_RECORD_INT(name)                                                                                \
    services.name = [](int32_t value) { Log(std::string(#name "(") + std::to_string(value) + ")"); };
// Spelled out because std::to_string would turn a bool into 1 or 0.
#define KELTO_RECORD_BOOL(name)                                                                               \
    services.name = [](bool value) { Log(std::string(#name "(") + (value ? "true" : "false") + ")"); };
    KELTO_RECORD(updateProceduralTextures)
    KELTO_RECORD(createTemporaryRenderTexturePool)
    KELTO_RECORD(destroyTemporaryRenderTexturePool)
    KELTO_RECORD_INT(releaseUnusedTemporaryRenderTextures)
    KELTO_RECORD(createScreenManager)
    KELTO_RECORD(destroyScreenManager)
    services.getScreenSize = [](int32_t* width, int32_t* height) {
        *width = 320;
        *height = 480;
        // This service answers without logging, so size queries never appear in a compared
        // sequence.
        return true;
    };
    KELTO_RECORD_BOOL(setCursorInsideWindow)
    KELTO_RECORD(releaseCursor)
    KELTO_RECORD(resetCursor)
    KELTO_RECORD(applyPendingResolution)
    KELTO_RECORD(beginRendererVisibilityFrame)
    KELTO_RECORD(refreshDirtyRenderers)
    KELTO_RECORD(renderCameras)
    KELTO_RECORD(updateAllRenderers)
    KELTO_RECORD(notifyGraphicsInitialized)
    KELTO_RECORD(initializeGlobalShaderProperties)
    KELTO_RECORD(loadErrorShader)
    KELTO_RECORD(processQueuedShaderResets)
    KELTO_RECORD(resetShaderState)
    KELTO_RECORD(cleanupShaders)
    KELTO_RECORD(releaseMaterialGPUResources)
    KELTO_RECORD(initializeBuiltinResources)
    KELTO_RECORD(createIMGUIManager)
    KELTO_RECORD(destroyIMGUIManager)
    KELTO_RECORD_INT(trimTextMeshCache)
    KELTO_RECORD(freeTextMeshCache)
    KELTO_RECORD(processGUIInputEvents)
    KELTO_RECORD(repaintGUI)
    KELTO_RECORD(dropInputEvents)
    KELTO_RECORD(setDefaultGUIFont)
    KELTO_RECORD_BOOL(audioSetPause)
    KELTO_RECORD(audioFixedUpdate)
    KELTO_RECORD(audioUpdate)
    KELTO_RECORD(audioUpdateVideoTextures)
    KELTO_RECORD(audioStopVideoTextures)
    KELTO_RECORD(beginParticleUpdate)
    KELTO_RECORD(endParticleUpdate)
    KELTO_RECORD(updateLegacyParticleEmitters)
    KELTO_RECORD(skinMeshes)
    KELTO_RECORD(updateNetworkManagers)
    KELTO_RECORD(networkQuit)
    KELTO_RECORD(raisePendingShellEvents)
    KELTO_RECORD(deliverNativePluginMessages)
    KELTO_RECORD(updateLeaderboardService)
    KELTO_RECORD(startHardwareStatistics)
    KELTO_RECORD(releaseHardwareStatistics)
    KELTO_RECORD(writePlayerPreferences)
    KELTO_RECORD(shutdownTouchInput)
    KELTO_RECORD_INT(notifyFramerateChange)
    KELTO_RECORD(stopScreenshotWriter)
#undef KELTO_RECORD
#undef KELTO_RECORD_INT
#undef KELTO_RECORD_BOOL
    return services;
}

// --- PlayerLoopTest

void PlayerLoopTest::SetUp()
{
    // The virtual clock goes in before anything else, so no part of the set-up reads real time.
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    m_Clock.Advance(3.25);
    // The thread running the test takes the role of the main thread.
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterPlayerClasses();
    // The recording class and a derived fixture's classes have to be known before
    // RegisterAllClasses processes the list.
    RegisterClassCallbacks(RecordingBehaviour::kClassID, &RecordingBehaviour::RegisterClass, nullptr, nullptr,
                           nullptr);
    RegisterTestClasses();
    RegisterAllClasses();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();
    // Handlers are added to tables that InitializeMessageHandlers has prepared and
    // BuildMessageHandlers has not yet built.
    RecordingBehaviour::RegisterHandlers();
    RegisterTestHandlers();
    RunClassPostInitHooks();
    BuildMessageHandlers();

    // Playing state, run state and hooks are global, so they are put into a known state here
    // whatever ran before.
    SetIsPlaying(true);
    ResetPlayerRunState();
    ResetPlayerLoopCallbacks();
    m_Services = std::make_unique<ScopedPlayerServices>(PlayerServices());
    // The device is a member of the fixture and the player gets only its address, so TearDown has
    // to uninstall it before the fixture dies.
    SetGfxDevice(&m_Device);

    m_Time = CreateManager<TimeManager>();
    m_Input = CreateManager<InputManager>();
    m_DelayedCalls = CreateManager<DelayedCallManager>();
    m_BuildSettings = CreateManager<BuildSettings>();
    m_BuildSettings->m_Version = "3.8.2p3";
    // Called after the version is set, so that the awake step sees the final value.
    m_BuildSettings->AwakeAfterLoad(kAwakePlain);
    SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    SetManagerInContext(ManagerContext::kInputManager, m_Input);
    SetManagerInContext(ManagerContext::kDelayedCallManager, m_DelayedCalls);
    SetManagerInContext(ManagerContext::kBuildSettings, m_BuildSettings);
    // The player's preloaded settings are known once their first slot is filled.
    SetManagerInContext(ManagerContext::kPlayerSettings, CreateManager<PlayerSettings>());
    // Set-up noise goes; a derived fixture starts with an empty log.
    s_CallLog.clear();
}

void PlayerLoopTest::TearDown()
{
    // A level load may have started the loading thread.
    DestroyPreloadManager();
    // IDs are collected first because destroying an object during the walk would change the map
    // being walked. An ID also cannot dangle as a pointer could if one destruction takes other
    // objects with it.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    // From here the global state is undone, with the objects already gone and roughly in reverse
    // of SetUp: the string table, then the event manager, then the object statics.
    SetGfxDevice(nullptr);
    m_Services.reset();
    ResetPlayerLoopCallbacks();
    ResetPlayerRunState();
    SetIsPlaying(true);
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
    ReleaseMessageIdentifierList();
    // The clock is released last, so everything above still runs on virtual time.
    m_ClockScope.reset();
}

RecordingBehaviour& PlayerLoopTest::MakeBehaviour(const char* name, const std::string& label)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(name);
    auto* behaviour =
        static_cast<RecordingBehaviour*>(Kelto::AddComponent(*gameObject, RecordingBehaviour::kClassID, nullptr));
    // The label is set after the component was added, so an entry logged while adding it would
    // carry no label.
    behaviour->label = label;
    return *behaviour;
}

bool PlayerLoopTest::Frame(double seconds)
{
    // The clock moves before the loop reads it, so the frame covers these seconds plus those of
    // any frame skipped before it. The result is the loop's own: false when a lost device skips
    // the whole frame.
    m_Clock.Advance(seconds);
    return PlayerLoop();
}

void PlayerLoopTest::RunStartFrames()
{
    // Zero seconds are enough, as these frames ignore the clock. Each still runs one fixed step
    // and logs as usual, so a test that wants a clean log calls TakeLog afterwards.
    Frame(0.0);
    Frame(0.0);
}

std::vector<std::string> PlayerLoopTest::TakeLog()
{
    std::vector<std::string> log;
    // Swapping with an empty vector returns the entries and clears the log in one step, without
    // copying strings.
    log.swap(s_CallLog);
    return log;
}
} // namespace PlayerLoopTesting
