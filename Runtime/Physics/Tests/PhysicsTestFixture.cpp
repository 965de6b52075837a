#include "Runtime/Physics/Tests/PhysicsTestFixture.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsClassList.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"
#include "Runtime/Managers/PlayerManagerClasses.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <vector>

void StartPhysicsTestEngine()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    CreateFormerFieldNames();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterPlayerManagerClasses();
    RegisterMeshesClasses();
    RegisterPhysicsClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
    SetManagerInContext(ManagerContext::kTimeManager, CreateGameManagerFromCode(ClassID::TimeManager));
    SetManagerInContext(ManagerContext::kPhysicsManager, CreateGameManagerFromCode(ClassID::PhysicsManager));
    GetPhysicsManagerPtr()->AwakeAfterLoad(kAwakePlain);
}

void StopPhysicsTestEngine()
{
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    // Components and game objects before the managers that serve them.
    for (int32_t instanceID : remaining)
        if (Object* object = Object::FindByInstanceID(instanceID); object && !IsDerivedFrom(object->GetClassID(), ClassID::GameManager))
            DestroySingleObject(object);
    for (int32_t instanceID : remaining)
        if (Object* object = Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    RunClassCleanupHooks();
    ReleaseMessageIdentifierList();
    DestroyFormerFieldNames();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

void PhysicsTest::SetUp()
{
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    StartPhysicsTestEngine();
}

void PhysicsTest::TearDown()
{
    StopPhysicsTestEngine();
    m_ClockScope.reset();
}

Kelto::GameObject& PhysicsTest::NewObject(const char* name, const Vector3f& position,
                                          std::initializer_list<const char*> components)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject(name, {"Transform"});
    gameObject->GetTransform()->SetPosition(position);
    for (const char* component : components)
    {
        std::string error;
        EXPECT_NE(Kelto::AddComponent(*gameObject, component, &error), nullptr) << component << ": " << error;
    }
    return *gameObject;
}

Kelto::GameObject& PhysicsTest::NewFloor()
{
    Kelto::GameObject& floor = NewObject("floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(floor).SetSize(Vector3f(20, 1, 20));
    return floor;
}

void PhysicsTest::FixedStep(bool firstOfFrame)
{
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    if (firstOfFrame && hooks.PhysicsRestoreInterpolatedTransforms)
        hooks.PhysicsRestoreInterpolatedTransforms();
    if (hooks.PhysicsFixedUpdate)
        hooks.PhysicsFixedUpdate();
}

void PhysicsTest::FixedSteps(int count)
{
    for (int i = 0; i < count; ++i)
        FixedStep();
}
