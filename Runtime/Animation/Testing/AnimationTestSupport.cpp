#include "Runtime/Animation/Testing/AnimationTestSupport.h"

#include "Runtime/Animation/AnimationClassList.h"

#include "Runtime/Serialization/FormerFieldNames.h"
#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <vector>

void StartAnimationEngine(const std::function<void()>& registerExtra, const std::function<void()>& registerHandlers)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    CreateFormerFieldNames();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterAnimationClasses();
    if (registerExtra)
        registerExtra();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    if (registerHandlers)
        registerHandlers();
    BuildMessageHandlers();
}

void StopAnimationEngine()
{
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        if (Object* object = Object::FindByInstanceID(instanceID))
            DestroySingleObject(object);
    RunClassCleanupHooks();
    if (GetMessageHandlerTable() != nullptr)
        CleanupMessageHandlers();
    ReleaseMessageIdentifierList();
    DestroyFormerFieldNames();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}
