// Internal calls of KeltoEngine.Application: the running player's facts,
// level loading through the player's hooks, the log callback into scripts,
// opening URLs and quitting.
#include "Runtime/Scripting/Bindings/ApplicationBindings.h"

#include "Runtime/Scripting/Bindings/AsyncOperationBindings.h"
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ICallString.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingNativePointer.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/PlatformServices/DeviceServices.h"
#include "Runtime/PlatformServices/OpenURL.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Serialization/AsyncOperation.h"

#include "Runtime/Objects/UserAuthorization.h"


#include "Runtime/Core/Files/DataPaths.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

void ReplyToUserAuthorizationRequest(UserAuthorizationState& state, bool granted, bool remember);

namespace
{
constexpr int32_t kPlatformIPhonePlayer = 8;
constexpr const char* kEngineVersion = "3.8.2p3";

// Each hook may be unset. The functions below test a hook before calling it and fall back to a
// fixed result or do nothing.
ApplicationPlayerHooks s_PlayerHooks;
bool s_RunInBackground = false;

// ---- log callback ----

struct QueuedLogEntry
{
    // Owned copies, since an entry is delivered after the logging call that supplied the text has
    // returned.
    std::string message;
    std::string stackTrace;
    LogType type;
};

// Guards s_LogQueue, which any logging thread may append to. It is never held while script code
// runs.
std::mutex s_LogQueueMutex;
std::deque<QueuedLogEntry> s_LogQueue;
bool s_LogCallbackDefined = false; // main thread

// Hands one message to the managed callback method and returns quietly if the scripting manager or
// that method is missing. The arguments are added in the order of the managed parameters: message,
// stack trace, type.
void CallScriptLogCallback(const char* message, const char* stackTrace, LogType type)
{
    const ScriptingManager* manager = GetScriptingManager();
    if (!manager)
        return;
    const ScriptingMethod method = manager->GetCommonClasses().application_CallLogCallback;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddString(message);
    invocation.AddString(stackTrace);
    invocation.AddInt(static_cast<int32_t>(type));
    invocation.Invoke();
}

// Empties the queue oldest first, taking one entry per lock. The lock is released before the
// script is called, so other threads can keep logging meanwhile and a callback that removes itself
// can lock the mutex to clear the queue without deadlock.
void DeliverQueued()
{
    for (;;)
    {
        QueuedLogEntry entry;
        {
            std::lock_guard<std::mutex> lock(s_LogQueueMutex);
            if (s_LogQueue.empty())
                return;
            entry = std::move(s_LogQueue.front());
            s_LogQueue.pop_front();
        }
        // Tested for each entry, because the script called for the previous one may have removed
        // the callback. Entries taken after that are discarded.
        if (s_LogCallbackDefined)
            CallScriptLogCallback(entry.message.c_str(), entry.stackTrace.c_str(), entry.type);
    }
}

// The log routine calls this on the thread that logged (never again for an
// entry logged from inside it): script code runs on the main thread only.
void ApplicationLogCallback(const char* message, const char* stackTrace, LogType type)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        std::lock_guard<std::mutex> lock(s_LogQueueMutex);
        s_LogQueue.push_back(QueuedLogEntry{message, stackTrace, type});
        return;
    }
    // Older messages from other threads go first, which keeps the order: if a worker logs A and
    // the main thread then logs B, the script sees A before B.
    DeliverQueued();
    CallScriptLogCallback(message, stackTrace, type);
}

// ---- internal calls ----

void Application_CUSTOM_Quit()
{
    // Only raises a request flag, so the call returns and the script carries on. Without an input
    // manager the request is lost.
    if (InputManager* input = GetInputManager())
        input->SetQuitRequested(true);
}

int32_t Application_Get_Custom_PropLoadedLevel()
{
    // Without a hook the answer is -1, which cannot be mistaken for the first level's index 0.
    return s_PlayerHooks.getLoadedLevel ? s_PlayerHooks.getLoadedLevel() : -1;
}

System::String* Application_Get_Custom_PropLoadedLevelName()
{
    return CreateScriptingString(s_PlayerHooks.getLoadedLevelName ? s_PlayerHooks.getLoadedLevelName() : std::string());
}

// The managed AsyncOperation holds the operation in its pointer field
// "m_Ptr"; without that class (or field) in the engine image the reference
// is given back at once and the load goes on unobserved.
System::Object* WrapLevelLoad(AsyncOperation* operation)
{
    const ScriptingManager* manager = GetScriptingManager();
    ScriptingClass* klass = manager ? manager->GetCommonClasses().asyncOperation : nullptr;
    System::Object* wrapper = klass ? CreateScriptingObject(klass) : nullptr;
    if (!GetScriptingNativePointerField(wrapper))
    {
        // No wrapper will hold the operation on this path, so the reference received from the load
        // hook is given up here; otherwise it would leak.
        operation->Release();
        return nullptr;
    }
    // Nothing is released on this path: the reference goes along with the wrapper.
    AttachAsyncOperationToWrapper(wrapper, operation);
    return wrapper;
}

System::Object* Application_CUSTOM_LoadLevelAsync(System::String* name, int32_t index, bool additive,
                                                  bool mustCompleteNextFrame)
{
    if (!s_PlayerHooks.loadLevel)
        return nullptr;
    AsyncOperation* operation =
        s_PlayerHooks.loadLevel(ICallStringArg(name).ToUTF8(), index, additive, mustCompleteNextFrame);
    // Scripts get null in three cases: no load hook is set, the hook returned no operation, or the
    // operation could not be wrapped. In the last case the load is still under way, so null does
    // not prove that nothing is loading.
    return operation ? WrapLevelLoad(operation) : nullptr;
}

int32_t Application_Get_Custom_PropLevelCount()
{
    return s_PlayerHooks.getLevelCount ? s_PlayerHooks.getLevelCount() : 0;
}

bool Application_Get_Custom_PropIsPlaying() { return true; }
bool Application_Get_Custom_PropIsEditor() { return false; }
// With the platform fixed at 8, neither comparison holds and the result is always false. It is
// derived from the constant so that it stays consistent with get_platform.
bool Application_Get_Custom_PropIsWebPlayer() { return kPlatformIPhonePlayer == 3 || kPlatformIPhonePlayer == 5; }
int32_t Application_Get_Custom_PropPlatform() { return kPlatformIPhonePlayer; }

void Application_Set_Custom_PropRunInBackground(bool value)
{
    // Only a real change goes further, so setting true twice resumes the player once. The new
    // value is stored before the hook runs, so code reached from the hook already reads it through
    // GetApplicationRunInBackground. Setting false never calls the hook.
    if (value == s_RunInBackground)
        return;
    s_RunInBackground = value;
    if (value && s_PlayerHooks.resumePlayer)
        s_PlayerHooks.resumePlayer();
}

System::String* Application_Get_Custom_PropDataPath() { return CreateScriptingString(GetDataFolder()); }

System::String* Application_Get_Custom_PropPersistentDataPath()
{
    return CreateScriptingString(GetPersistentDataPath());
}

// The player is not loaded from a URL on this platform.
System::String* Application_Get_Custom_PropAbsoluteURL() { return CreateScriptingString(""); }

System::String* Application_Get_Custom_PropKeltoVersion() { return CreateScriptingString(kEngineVersion); }

void Application_CUSTOM_OpenURL(System::String* url) { OpenURL(ICallStringArg(url).ToUTF8()); }

void Application_Set_Custom_PropTargetFrameRate(int32_t value)
{
    // Without a hook the requested rate is dropped, not kept for later.
    if (s_PlayerHooks.setTargetFrameRate)
        s_PlayerHooks.setTargetFrameRate(value);
}

int32_t Application_Get_Custom_PropSystemLanguage() { return GetSystemLanguage(); }

void Application_CUSTOM_SetLogCallbackDefined(bool defined, bool threaded)
{
    // Set first, so DeliverQueued already follows the new state whatever happens below.
    s_LogCallbackDefined = defined;
    if (!defined)
    {
        // The callback is unhooked before the queue is cleared, so later messages no longer arrive
        // to refill it. Clearing also keeps old entries from reaching a callback that is defined
        // afterwards.
        SetManagedLogCallback(nullptr, false);
        std::lock_guard<std::mutex> lock(s_LogQueueMutex);
        s_LogQueue.clear();
        return;
    }
    // The threaded flag goes to the log routine only. Even with it set, ApplicationLogCallback
    // queues messages from other threads, and scripts receive them on the main thread.
    SetManagedLogCallback(&ApplicationLogCallback, threaded);
}

int32_t Application_Get_Custom_PropInternetReachability() { return GetInternetReachability(); }

void Application_CUSTOM_ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    // The reply is applied to the same shared state that GetUserAuthorizationRequestMode_Internal
    // reads its requested modes from.
    ReplyToUserAuthorizationRequest(GetUserAuthorizationState(), granted, remember);
}

int32_t Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationState().requestedModes;
}
} // namespace

// Replaces the whole set of hooks, so a hook left empty in the argument becomes unset even if it
// was set before. To change a single one, copy the current set, edit it and pass it back.
void SetApplicationPlayerHooks(const ApplicationPlayerHooks& hooks) { s_PlayerHooks = hooks; }
// Refers to the live set, not a snapshot, so a later SetApplicationPlayerHooks shows through a
// reference that was kept.
const ApplicationPlayerHooks& GetApplicationPlayerHooks() { return s_PlayerHooks; }
bool GetApplicationRunInBackground() { return s_RunInBackground; }
// Needed for messages logged on other threads: without this call they wait until the main thread
// happens to log something itself. Call it on the main thread, as it runs script code and reads
// s_LogCallbackDefined without a lock.
void DeliverQueuedLogCallbacks() { DeliverQueued(); }

// Each line ties a managed member of Application to its native function above. Those functions are
// local to this source file, so a new call must be registered here as well, and its native
// signature has to match the managed declaration.
KELTO_REGISTER_ICALL(Application, Quit, Application_CUSTOM_Quit)
KELTO_REGISTER_ICALL(Application, get_loadedLevel, Application_Get_Custom_PropLoadedLevel)
KELTO_REGISTER_ICALL(Application, get_loadedLevelName, Application_Get_Custom_PropLoadedLevelName)
KELTO_REGISTER_ICALL(Application, LoadLevelAsync, Application_CUSTOM_LoadLevelAsync)
KELTO_REGISTER_ICALL(Application, get_levelCount, Application_Get_Custom_PropLevelCount)
KELTO_REGISTER_ICALL(Application, get_isPlaying, Application_Get_Custom_PropIsPlaying)
KELTO_REGISTER_ICALL(Application, get_isEditor, Application_Get_Custom_PropIsEditor)
KELTO_REGISTER_ICALL(Application, get_isWebPlayer, Application_Get_Custom_PropIsWebPlayer)
KELTO_REGISTER_ICALL(Application, get_platform, Application_Get_Custom_PropPlatform)
KELTO_REGISTER_ICALL(Application, set_runInBackground, Application_Set_Custom_PropRunInBackground)
KELTO_REGISTER_ICALL(Application, get_dataPath, Application_Get_Custom_PropDataPath)
KELTO_REGISTER_ICALL(Application, get_persistentDataPath, Application_Get_Custom_PropPersistentDataPath)
KELTO_REGISTER_ICALL(Application, get_absoluteURL, Application_Get_Custom_PropAbsoluteURL)
KELTO_REGISTER_ICALL(Application, get_keltoVersion, Application_Get_Custom_PropKeltoVersion)
KELTO_REGISTER_ICALL(Application, OpenURL, Application_CUSTOM_OpenURL)
KELTO_REGISTER_ICALL(Application, set_targetFrameRate, Application_Set_Custom_PropTargetFrameRate)
KELTO_REGISTER_ICALL(Application, get_systemLanguage, Application_Get_Custom_PropSystemLanguage)
KELTO_REGISTER_ICALL(Application, SetLogCallbackDefined, Application_CUSTOM_SetLogCallbackDefined)
KELTO_REGISTER_ICALL(Application, get_internetReachability, Application_Get_Custom_PropInternetReachability)
KELTO_REGISTER_ICALL(Application, ReplyToUserAuthorizationRequest, Application_CUSTOM_ReplyToUserAuthorizationRequest)
KELTO_REGISTER_ICALL(Application, GetUserAuthorizationRequestMode_Internal,
                     Application_CUSTOM_GetUserAuthorizationRequestMode_Internal)
