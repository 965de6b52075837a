#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingClassList.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Serialization/SerializationClassList.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

KELTO_IMPLEMENT_OBJECT(TestRenderer)

namespace
{
std::vector<std::string> s_VisibilityLog;
} // namespace

TestRenderer::TestRenderer(MemLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode)
{
}

void TestRenderer::Render(int, const ChannelBindings&)
{
}

void TestRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    s_VisibilityLog.push_back(label + " visible");
    if (std::function<void()> action = onBecameVisible)
        action();
}

void TestRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    s_VisibilityLog.push_back(label + " invisible");
}

std::vector<std::string>& RenderingTest::VisibilityLog()
{
    return s_VisibilityLog;
}

void RenderingTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterMeshesClasses();
    RegisterRenderingClasses();
    RegisterClassCallbacks(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RegisterAllMessageIdentifiers();
    InitializeMessageHandlers();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageHandlers();
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    SetGfxDevice(m_Device.get());
    s_VisibilityLog.clear();
}

void RenderingTest::TearDown()
{
    std::vector<int32_t> remaining;
    GetInstanceIDMap()->ForEach([&](int32_t instanceID, Object*) { remaining.push_back(instanceID); });
    for (int32_t instanceID : remaining)
        DestroySingleObject(Object::FindByInstanceID(instanceID));
    SetGfxDevice(nullptr);
    m_Device.reset();
    RunClassCleanupHooks();
    ReleaseMessageIdentifierList();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

TestRenderer& RenderingTest::MakeRenderer(const char* label, int layer)
{
    Kelto::GameObject* gameObject = Kelto::CreateGameObjectWithName(label);
    gameObject->SetLayer(layer);
    std::string error;
    TestRenderer* renderer =
        static_cast<TestRenderer*>(Kelto::AddComponent(*gameObject, TestRenderer::kClassID, &error));
    EXPECT_NE(renderer, nullptr) << error;
    renderer->label = label;
    Renderer::ProcessUpdateQueue();
    return *renderer;
}
