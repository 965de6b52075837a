/*
 * Brings the object model up and down for texture tests. Classes are registered from the base
 * objects up to the textures before RegisterAllClasses and the init hooks run; stopping destroys
 * leftover objects first, while their classes and the event manager still exist.
 */
#include "Runtime/Textures/Testing/TextureTestSupport.h"

#include "Runtime/Textures/TextureClasses.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <vector>

void DestroyAllTestObjects()
{
    // IDs are gathered first, so no object is destroyed while the map is being walked.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
}

void StartTextureTestObjectModel()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterTextureClasses();
    RegisterAllClasses();
    RunClassInitHooks();
}

void StopTextureTestObjectModel()
{
    DestroyAllTestObjects();
    RunClassCleanupHooks();
    DestroyEventManager();
    ObjectStaticCleanup();
}
