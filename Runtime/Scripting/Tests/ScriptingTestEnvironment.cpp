#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Runtime/Scripting/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

namespace ScriptingTest
{
namespace
{
StartupObservation s_Observation;

void ObserveStartup()
{
    if (s_Observation.moduleRecordRan)
        return; // later runs of the module table are not start-up
    s_Observation.moduleRecordRan = true;
    s_Observation.runtimeWasInitialized = aotrun_is_initialized();
    s_Observation.internalCallWasRegistered =
        aotrun_resolve_internal_call("KeltoEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler") !=
        nullptr;
}

class ScriptingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID(Thread::GetCurrentThreadID());
        ObjectStaticInitialize();
        CreateEventManager();
        CreateCommonStringTable();
        RegisterObjectsClasses();
        RegisterScriptingTestEngineClasses();
        RegisterAllClasses();

        ModuleRegistrationRecord record;
        record.registerModule = &ObserveStartup;
        RegisterModuleClassCallbacks(record);
        RegisterScriptingTestImages();
        const char* const arguments[] = {""};
        InitializeScriptingRuntime("/kelto/config/Managed", "/kelto/Data/Managed", 1, arguments);
    }
};

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment);
} // namespace

const StartupObservation& GetStartupObservation() { return s_Observation; }

void ScriptingManagerTest::SetUp()
{
    m_Manager = std::make_unique<ScriptingManager>();
    m_Manager->GetAssemblyNames() = {"KeltoEngine.dll", "Assembly-CSharp.dll"};
    ConsoleCapture swallowMissingEntries;
    m_Manager->LoadAssembliesAndClasses();
}

void ScriptingManagerTest::TearDown() { m_Manager.reset(); }
} // namespace ScriptingTest
