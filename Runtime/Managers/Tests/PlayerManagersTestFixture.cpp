/*
 * Brings up the object runtime for each test and takes it down again in roughly the opposite
 * order. Classes are registered and their init hooks run before the two managers are created and
 * put in the context. Teardown destroys every object still in the instance map while the classes
 * are there, and gives up the virtual clock last.
 */
#include "Runtime/Managers/Tests/PlayerManagersTestFixture.h"

#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <vector>

void PlayerManagersTest::SetUp()
{
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    // The clock starts away from 0 so that origins and readings differ.
    m_Clock.Advance(12.5);
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();

    m_Time = NewManager<TimeManager>();
    m_Input = NewManager<InputManager>();
    SetManagerInContext(ManagerContext::kTimeManager, m_Time);
    SetManagerInContext(ManagerContext::kInputManager, m_Input);
}

void PlayerManagersTest::TearDown()
{
    // Destroyed managers leave their context slots themselves.
    std::vector<int32_t> remaining;
    // The IDs are collected first, so that no object is destroyed while the map is being walked.
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
    m_ClockScope.reset();
}

void PlayerManagersTest::RunStartFrames()
{
    AdvanceFrame(0.0);
    AdvanceFrame(0.0);
    // NextFixedStep moves the fixed clock itself, so the empty loop runs until no step is due.
    while (m_Time->NextFixedStep())
    {
    }
}
