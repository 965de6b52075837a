/*
 * Brings the managed runtime up and joins the engine's object model to it.
 * InitializeScriptingRuntime drives the sequence: registrations first, then the runtime's
 * settings, then aotrun_init, with the bridge last. The bridge is a table of function pointers to
 * small adapters that forward to the wrapper and handle functions. Apart from this sequence, one
 * stored function pointer lets a program supply its game images, which are added when the start-up
 * list asks for them.
 */
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Scripting/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptComponentHookTable.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/Runtime.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"

namespace
{
const char kRootDomainName[] = "Aotrun Root Domain";

// This adapter and those below exist to give the bridge functions with exactly the signatures its
// table expects; they add no checks of their own.
uint32_t BridgeHandleNew(System::Object* wrapper) { return ScriptingGCHandleNew(wrapper); }
void BridgeHandleFree(uint32_t handle) { ScriptingGCHandleFree(handle); }
int32_t BridgeGetInstanceID(System::Object* wrapper) { return GetInstanceIDFromScriptingObject(wrapper); }
Object* BridgeGetCachedPtr(System::Object* wrapper) { return GetCachedPtrFromScriptingObject(wrapper); }
void BridgeSetCachedPtr(System::Object* wrapper, Object* object) { SetCachedPtrOfScriptingObject(wrapper, object); }
System::Object* BridgeGetOrCreateWrapper(Object* object) { return GetOrCreateScriptingWrapper(object); }

// Script references compare equal to null once their engine object is gone.
bool EngineObjectIsAlive(const System::Object* wrapper)
{
    // The runtime's test hands over a const wrapper while the callee takes a non-const one, hence
    // the cast.
    return IsObjectAliveForScripting(const_cast<System::Object*>(wrapper));
}
} // namespace

void RegisterInternalCallsAndModules()
{
    RegisterAllInternalCalls();
    RunModuleRegistrations();
}

void InstallScriptingObjectBridge()
{
    // The braces set every entry to null, so an entry that is added to the struct but not filled
    // in below is null and not garbage.
    ScriptingObjectBridge bridge{};
    bridge.gcHandleNew = &BridgeHandleNew;
    bridge.gcHandleFree = &BridgeHandleFree;
    bridge.getInstanceID = &BridgeGetInstanceID;
    bridge.getCachedPtr = &BridgeGetCachedPtr;
    bridge.setCachedPtr = &BridgeSetCachedPtr;
    bridge.getOrCreateWrapper = &BridgeGetOrCreateWrapper;
    SetScriptingObjectBridge(&bridge);
    Aotrun::SetEngineObjectAliveTest(&EngineObjectIsAlive);
    InstallScriptComponentHooks();
}

bool InitializeScriptingRuntime(const std::string& configDirectory, const char* dataDirectory, int argumentCount,
                                const char* const* arguments)
{
    // Comes before anything else so that the native functions are already registered when the
    // first managed call site looks for one.
    RegisterInternalCallsAndModules();
    // Images added before the runtime starts are built by its initialisation.
    KeltoScript::Lang::RegisterLanguageRuntime();
    aotrun_set_unhandled_exception_policy(0);
    aotrun_set_commandline_arguments(argumentCount, arguments);
    aotrun_set_config_dir(configDirectory.c_str());
    aotrun_set_data_dir(dataDirectory);
    aotrun_init(kRootDomainName);
    InstallScriptingObjectBridge();
    return true;
}

const char* const kGameImageName = "Assembly-CSharp";

namespace
{
GameImageRegistration s_GameImageRegistration = nullptr;
}

// Holds one function only: a second call replaces the first, and null takes it out again.
void SetGameImageRegistration(GameImageRegistration registerImages) { s_GameImageRegistration = registerImages; }

bool RegisterGameImageFromStartupList()
{
    if (!s_GameImageRegistration)
        return false;
    s_GameImageRegistration();
    return true;
}
