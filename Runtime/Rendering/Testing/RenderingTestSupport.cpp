/*
 * Starts and stops the object model for tests and builds a simple mesh for them.
 * StartRenderingEngine brings up the services that class registration relies on, collects the
 * class lists, registers them together and then builds the message tables. StopRenderingEngine
 * first destroys the objects still in the instance map, while their classes and the event manager
 * exist, then takes the services down. NewTestTriangleMesh needs a started engine.
 */
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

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
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <vector>

void StartRenderingEngine(void (*registerMoreClasses)())
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    CreateFormerFieldNames();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterMeshesClasses();
    RegisterRenderingClasses();
    if (registerMoreClasses)
        registerMoreClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    // Class hooks such as CullScript::InitializeClass add message handlers, so they run between
    // InitializeMessageHandlers and BuildMessageHandlers.
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
}

void StopRenderingEngine()
{
    // IDs are gathered first because destroying an object inside ForEach would change the map
    // being walked.
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    RunClassCleanupHooks();
    ReleaseMessageIdentifierList();
    DestroyFormerFieldNames();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

Mesh* NewTestTriangleMesh(float halfSize)
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    // The box is centred on the origin: halfSize 1 spans -1 to 1 in x and y and has no depth.
    const Vector3f vertices[3] = {{-halfSize, -halfSize, 0}, {halfSize, -halfSize, 0}, {0, halfSize, 0}};
    mesh->SetVertices(vertices, 3);
    const int32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, 0);
    return mesh;
}
