/*
 * Brings up, in one call, an engine that script tests can drive without a real clock or player.
 * Control runs from the clock to the class table, the script images, the runtime, the internal
 * calls and last the managers, since later steps build on earlier ones. Two static owners keep the
 * clock and service scopes alive after the call returns, until the program ends.
 */
#include "ScriptingApi/Animation/Tests/AnimationScriptEngine.h"

#include "Platform/Aotrun/Aotrun.h"
#include "ScriptingApi/KeltoEngineImage.h"
#include "ScriptingApi/Testing/PlayerEngineStartup.h"
#include "ScriptingApi/Testing/TestEngineManagers.h"

#include "Runtime/Scripting/AnimationBindings/AnimationBindings.h"

#include "Runtime/Animation/AnimationClassList.h"

#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Player/PlayerSettings.h"

#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Serialization/BuildSettings.h"
#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/VirtualClock.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <memory>

namespace
{
std::unique_ptr<ScopedMonotonicClock> s_ClockScope;
// Declared after s_ClockScope and so destroyed before it: the services go while the virtual clock
// is still installed.
std::unique_ptr<ScopedPlayerServices> s_Services;
} // namespace

void StartAnimationScriptEngine(VirtualClock& clock, void (*registerClasses)(), void (*addScripts)())
{
    // Comes first, so that nothing started below reads the real clock.
    s_ClockScope = std::make_unique<ScopedMonotonicClock>(clock);
    BuildPlayerClassTable([&] {
        RegisterAnimationClasses();
        // Null means that the caller has no native classes to add. Its classes join the same table
        // build, after the animation classes.
        if (registerClasses != nullptr)
            registerClasses();
    });

    RegisterKeltoEngineImage();
    // addScripts is handed over as a callback; the image is added before the runtime is
    // initialized.
    aotrun_add_image("Assembly-CSharp", addScripts);
    const char* const arguments[] = {""};
    // The count of 1 has to match the length of the arguments array.
    InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    RegisterAnimationInternalCalls();

    InstallTestScriptingManager();
    s_Services = std::make_unique<ScopedPlayerServices>(PlayerServices());
    // The test fixture uses the time manager before each test, so it has to exist when this
    // function returns.
    CreateManagerInSlot<TimeManager>(ManagerContext::kTimeManager);
    CreateManagerInSlot<InputManager>(ManagerContext::kInputManager);
    CreateManagerInSlot<DelayedCallManager>(ManagerContext::kDelayedCallManager);
    CreateManagerInSlot<BuildSettings>(ManagerContext::kBuildSettings);
    CreateManagerInSlot<PlayerSettings>(ManagerContext::kPlayerSettings);
    SetIsPlaying(true);
}
