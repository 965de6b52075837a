/*
 * Builds and tears down the engine that physics tests run on, and makes game objects in it. Start
 * works in layers: object model and shared tables, class registration, the class build, message
 * tables and init hooks, then the two managers. Stop goes the other way, objects first and the
 * object model last. Objects made here in between are left for Stop to destroy, unless a test does
 * so itself.
 */
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Physics/PhysicsClassList.h"
#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/Managers/PlayerManagerClasses.h"
#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Renderers/MeshRenderingClassList.h"

#include "Runtime/Rendering/RenderingClassList.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Threads/Thread.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

void StartPhysicsTestEngine(void (*moreClasses)())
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
    RegisterRenderingClasses();
    RegisterMeshRenderingClasses();
    RegisterPhysicsClasses();
    RegisterPhysicsScriptProbe();
    // The last chance to add classes, since RegisterAllClasses below works on the lists registered
    // so far.
    if (moreClasses)
        moreClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
    // Managers are objects of registered classes, so they can be created only once the class build
    // and the init hooks are done.
    SetManagerInContext(ManagerContext::kTimeManager, CreateGameManagerFromCode(ClassID::TimeManager));
    SetManagerInContext(ManagerContext::kPhysicsManager, CreateGameManagerFromCode(ClassID::PhysicsManager));
    GetPhysicsManagerPtr()->AwakeAfterLoad(kAwakePlain);
}

void StopPhysicsTestEngine()
{
    // IDs are gathered first because destroying an object during ForEach would change the map
    // being walked. Each ID is looked up again before use, as destroying one object may have taken
    // others with it.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    // Components and game objects before the managers that serve them.
    for (int32_t instanceID : remaining)
        if (Object* object = Object::FindByInstanceID(instanceID); object && !IsDerivedFrom(object->GetClassID(), ClassID::GameManager))
            DestroySingleObject(object);
    // The second pass meets the game managers the first one skipped.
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


Kelto::GameObject& NewPhysicsTestObject(const char* name, const Vector3f& position,
                                        std::initializer_list<const char*> components, Kelto::GameObject* parent)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObject(name, {"Transform"});
    Transform* transform = gameObject->GetTransform();
    // Set while the object still has no parent, when local and world position are the same.
    transform->SetPosition(position);
    if (parent)
        transform->SetParent(parent->GetTransform());
    for (const char* component : components)
    {
        std::string error;
        if (!Kelto::AddComponent(*gameObject, component, &error))
        {
            std::fprintf(stderr, "could not add %s to %s: %s\n", component, name, error.c_str());
            std::abort();
        }
    }
    return *gameObject;
}
