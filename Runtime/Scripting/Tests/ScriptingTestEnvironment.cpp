/*
 * Brings up the engine's object model and scripting runtime once for the test program, then gives
 * tests managers to work with. A static initialiser hands the environment to gtest, which runs its
 * set-up before the first test. During set-up a registration callback notes the runtime's state in
 * a file-wide observation, which tests read afterwards. Class registration comes before runtime
 * start-up, and a test manager is created first, loaded next and destroyed last.
 */
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include "Runtime/Scripting/ModuleRegistration.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/Tests/ScriptingTestClasses.h"

#include "Platform/Aotrun/Aotrun.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ManagerContext.h"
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
    // The field starts out true, so a false read later shows that this callback wrote it.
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
        RegisterPlayerManagerClasses();
        RegisterScriptingClasses();
        RegisterScriptingTestEngineClasses();
        RegisterAllClasses();

        // The callback is registered ahead of InitializeScriptingRuntime; added later, it would
        // miss the start-up it has to observe.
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

TestScriptingManager::TestScriptingManager(bool makeCurrent)
{
    m_Manager = KELTO_NEW(AotrunManager, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(m_Manager);
    m_Manager->ResetToDefaults();
    if (makeCurrent)
        SetManagerInContext(ManagerContext::kAotrunManager, m_Manager);
}

void TestScriptingManager::Load(const std::vector<std::string>& assemblyNames)
{
    // The names must be in place before AwakeAfterLoad, which loads by them.
    m_Manager->GetAssemblyNames() = assemblyNames;
    ConsoleCapture swallowMissingEntries;
    m_Manager->AwakeAfterLoad(kAwakePlain);
}

void TestScriptingManager::Reset()
{
    // The null check and the clearing below let a test destroy the manager early and the
    // destructor still call Reset.
    if (m_Manager)
        DestroySingleObject(m_Manager);
    m_Manager = nullptr;
}
} // namespace ScriptingTest
