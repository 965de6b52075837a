#pragma once
// Managers the scripted test engines install by hand, as the player would
// load them from its data.
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scripting/AotrunManager.h"

#include <cstdint>
#include <string>
#include <vector>

template<class T>
T* CreateManagerInSlot(int32_t slot)
{
    auto* manager = static_cast<T*>(CreateGameManagerFromCode(T::kClassID));
    SetManagerInContext(slot, manager);
    return manager;
}

// The scripting manager over the given assemblies, by default the engine's
// and the test image ("Assembly-CSharp"); the engine classes a test program
// does not build are reported missing, so their lines are swallowed.
inline AotrunManager* InstallTestScriptingManager(
    std::vector<std::string> assemblies = {"KeltoEngine.dll", "Assembly-CSharp.dll"})
{
    auto* manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(manager);
    manager->ResetToDefaults();
    SetManagerInContext(ManagerContext::kAotrunManager, manager);
    manager->GetAssemblyNames() = std::move(assemblies);
    {
        ConsoleCapture swallowMissingClasses;
        manager->AwakeAfterLoad(kAwakePlain);
    }
    return manager;
}
