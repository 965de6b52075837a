#pragma once
// The class table of an in-process test or benchmark engine, built as the
// player's start-up builds it: the object model's, serialization's, the
// player managers', scripting's and the player's classes, then the modules
// the program adds, then the message and manager tables made from them all.
// The calling thread becomes the engine's main thread.

#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Scripting/ScriptingClasses.h"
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
