/*
 * Starts the rendering engine before each test, stops it afterwards, and supplies a renderer that
 * records when it becomes visible or invisible. The log is shared by the whole test program, so
 * SetUp empties it once the engine runs and the recording device is current. MakeRenderer then
 * builds objects on that engine, and their visibility messages add to the log.
 */
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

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
    // The callback is copied first, so it may replace onBecameVisible or destroy this renderer
    // while it runs; no member is touched after the call.
    if (std::function<void()> action = onBecameVisible)
        action();
}

void TestRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    s_VisibilityLog.push_back(label + " invisible");
}

void (*RenderingTest::s_RegisterMoreTestClasses)() = nullptr;

std::vector<std::string>& RenderingTest::VisibilityLog()
{
    return s_VisibilityLog;
}

void RenderingTest::SetUp()
{
    StartRenderingEngine([] {
        RegisterClassCallbacks(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr, nullptr, nullptr);
        if (s_RegisterMoreTestClasses)
            s_RegisterMoreTestClasses();
    });
    m_Device = std::make_unique<RecordingNullGfxDevice>();
    SetGfxDevice(m_Device.get());
    s_VisibilityLog.clear();
}

void RenderingTest::TearDown()
{
    // Objects go while the device that holds their buffers is current.
    StopRenderingEngine();
    // The graphics layer was given a raw pointer, so it is cleared before the device is freed.
    SetGfxDevice(nullptr);
    m_Device.reset();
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
