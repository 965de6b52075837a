// A cloth draped over a sphere, drawn by its cloth renderer on the real
// OpenGL ES 3.0 device: the frame matches the golden image on Mesa.
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/Tests/ClothTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Managers/PlayerLoopCallbacks.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ComponentRules.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Time/VirtualClock.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/ShellKit/Testing/GoldenFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kFrameSize = 64;

// Set-up lives in the test body and clean-up in TearDown, which undoes it in nearly the reverse
// order: engine, clock, surfaces, global device, base fixture.
class ClothGLES30Test : public GfxDeviceGLES30Test
{
protected:
    // GoogleTest calls this after an early return or a failed ASSERT as well, so the engine and
    // the surfaces are released only behind a check of what was set up.
    void TearDown() override
    {
        if (m_EngineStarted)
            StopPhysicsTestEngine();
        // The virtual clock outlives the engine, so the engine's shutdown still runs under it. If
        // set-up stopped early the pointer is empty and the reset does nothing.
        m_ClockScope.reset();
        if (m_Device)
        {
            Device().DestroyRenderSurface(m_Colour);
            Device().DestroyRenderSurface(m_Depth);
        }
        SetGfxDevice(nullptr);
        GfxDeviceGLES30Test::TearDown();
    }

    // Needs the surfaces, the device state and a built cloth. The targets are bound anew here
    // because the read at the end leaves the back buffer bound.
    ShellKit::FrameImage DrawAndRead(ClothRenderer& renderer)
    {
        GfxDevice& device = Device();
        device.SetRenderTargets(1, &m_Colour, m_Depth, 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kFrameSize, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        device.SetColor(ColorRGBA(0.25f, 0.75f, 1.0f, 1.0f));
        ChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        renderer.Render(0, channels);
        return ReadTargetAndBindBackBuffer(device, kFrameSize);
    }

    VirtualClock m_Clock;
    std::unique_ptr<ScopedMonotonicClock> m_ClockScope;
    bool m_EngineStarted = false;
    RenderSurfaceHandle m_Colour;
    RenderSurfaceHandle m_Depth;
};

TEST_F(ClothGLES30Test, ClothDrapedOverASphereMatchesTheGoldenFrame)
{
    // Without a device the test ends here; m_EngineStarted is still false, so TearDown leaves the
    // engine alone.
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    SetGfxDevice(&device);
    m_ClockScope = std::make_unique<ScopedMonotonicClock>(m_Clock);
    StartPhysicsTestEngine();
    m_EngineStarted = true;
    m_Colour = device.CreateRenderColorSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 0, 0);
    m_Depth = device.CreateRenderDepthSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, kTexDim2D, 2, 0);
    GlesDeviceTest::UseFixedFunctionOn(device);
    GfxDepthDesc noDepth;
    // Folds may overlap and face either way. With the depth test and culling both off, neither can
    // drop a triangle from the outline.
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterDesc noCull;
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));

    // A sphere of radius 0.3 at the origin; a 1.2 m cloth of 20 × 20
    // vertices dropped on it from 0.5 m. Seen along z with identity
    // matrices, the frame shows the draped outline in x and y.
    Kelto::GameObject& ball = NewPhysicsTestObject("ball", Vector3f(0, -0.1f, 0), {"SphereCollider"});
    // Centre y -0.1 plus radius 0.3 puts the top of the ball at y 0.2, the height the check after
    // the loop compares with.
    ball.QueryComponent<SphereCollider>()->SetRadius(0.3f);
    Kelto::GameObject& object = NewPhysicsTestObject("cloth", Vector3f(0, 0.5f, 0), {"InteractiveCloth"});
    auto& cloth = *object.QueryComponent<Kelto::InteractiveCloth>();
    ClothMeshData meshData = Grid(20);
    for (Vector3f& p : meshData.positions)
        p = p * 1.2f;
    // Thickness and bending are written to the fields before the awake below, so the kit cloth is
    // built with them.
    ClothTestAccess::Thickness(cloth) = 0.03f;
    ClothTestAccess::Bending(cloth) = 0.5f;
    cloth.SetMesh(PPtr<Mesh>(NewMesh(meshData)));
    cloth.AwakeAfterLoad(kAwakePlain);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    std::string error;
    auto* renderer = static_cast<ClothRenderer*>(Kelto::AddComponent(object, ClassID::ClothRenderer, &error));
    ASSERT_NE(renderer, nullptr) << error;
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    // Each turn runs the cloth's own step before the physics step. Vertex 210, checked afterwards,
    // is row 10, column 10 of the 20 × 20 grid, next to the centre and so above the ball.
    for (int step = 0; step < 120; ++step)
    {
        cloth.FixedUpdate();
        hooks.PhysicsFixedUpdate();
    }
    // Draped and held by the sphere.
    EXPECT_GT(cloth.GetPositions()[210].y, 0.2f);
    const ShellKit::FrameImage frame = DrawAndRead(*renderer);

    ASSERT_TRUE(ShellKit::MatchesGoldenFrame(frame, std::string(KELTO_PHYSICS_GOLDEN_DIR) + "/ClothOverSphere.png", 2));
}
} // namespace
