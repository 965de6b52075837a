/*
 * Brings physics, legacy animation and the GUI's calls into a test program in two steps, since
 * classes must be registered before the engine builds its class table and internal calls need the
 * running scripting runtime.
 */
#include "Game/Toolkit/Tests/ToolkitSceneModules.h"

#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"
#include "Runtime/Scripting/IMGUIBindings/IMGUIBindings.h"
#include "Runtime/Scripting/PhysicsBindings/PhysicsBindings.h"

namespace ToolkitTest
{
void RegisterSceneModuleClasses()
{
    RegisterPhysicsClasses();
    RegisterAnimationClasses();
}

void StartSceneModules()
{
    RegisterPhysicsInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterIMGUIInternalCalls();
    // The manager is created straight into its context slot, then woken by an explicit call.
    CreateManagerInSlot<PhysicsManager>(ManagerContext::kPhysicsManager)->AwakeAfterLoad(kAwakePlain);
    RegisterTag(0, "Untagged");
    RegisterTag(5, "MainCamera");
}
} // namespace ToolkitTest
