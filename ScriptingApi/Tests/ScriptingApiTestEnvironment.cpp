// The process-wide set-up of the scripting API tests (a gtest environment):
// the object model with the player's global managers and the scripting
// manager's class, the key names, and the scripting
// runtime started as the player starts it, with the API's classes in the
// engine image.
#include "ScriptingApi/KeltoEngineImage.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include <gtest/gtest.h>

namespace
{
class ScriptingApiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        RegisterObjectsClasses();
        RegisterPlayerManagerClasses();
        RegisterScriptingClasses();
        RegisterAllClasses();
        InputManager::InitializeClass();

        RegisterKeltoEngineImage();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptingApiEnvironment);
} // namespace
