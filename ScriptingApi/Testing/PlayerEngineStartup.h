#pragma once
// The start-up of an in-process test or benchmark engine, in the player's
// order: the class table (the object model's, serialization's, the player
// managers', scripting's and the player's classes, then the modules the
// program adds, then the message and manager tables made from them all),
// then the managers a player loop needs that the player reads from its
// data. The calling thread becomes the engine's main thread.

#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <functional>

// registerModules (may be empty) registers the program's module classes.
inline void BuildPlayerClassTable(const std::function<void()>& registerModules = {})
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    RegisterObjectsInitCleanup();
    RegisterFormerFieldNamesInitCleanup();
    RunInitCallbacks();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterScriptingClasses();
    RegisterPlayerClasses();
    if (registerModules)
        registerModules();
    RegisterAllClasses();
    InitializeMessageHandlers();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
}

// Time, input, delayed calls, build settings (no mouse events) and player
// settings.
inline void CreatePlayerLoopManagers()
{
    CreateManagerInSlot<TimeManager>(ManagerContext::kTimeManager);
    CreateManagerInSlot<InputManager>(ManagerContext::kInputManager);
    CreateManagerInSlot<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    CreateManagerInSlot<BuildSettings>(ManagerContext::kBuildSettings)->usesOnMouseEvents = false;
    CreateManagerInSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
}

// The player's data has a script for every component class, which adding a
// component by class name looks up; a program adding by name makes one.
inline void EnsureScriptAssetFor(ScriptingClass* klass)
{
    if (!FindScriptAssetForClass(GetScriptingManager()->GetScripts(), klass))
        CreateScriptAssetForClass(klass);
}
