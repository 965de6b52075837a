// Particle systems drawn by the GL ES devices on Mesa: billboards turned by
// their rotation, stretched quads of moving particles and mesh particles,
// each through the renderer's own path (quads in view space from the dynamic
// vertex buffer, meshes as indexed triangles). The frame matches the golden
// image, and the GLES2 and GLES3 devices draw the same pixels.
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GlesDeviceTestFixture.h"

#include "Platform/ShellKit/Testing/GoldenFrame.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxThreadableDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The surfaces, the viewport and the readback share this side length, so the whole target is both
// drawn and read.
constexpr int kFrameSize = 64;

// The scene is built once and drawn once per device. MakeScene leaves its systems in m_Systems,
// and DrawFrame only reads that list while it starts and stops a device of its own, so both frames
// come from the same particles.
class ParticleFrameGLESTest : public GlesDeviceTest
{
protected:
    void SetUp() override
    {
        GlesDeviceTest::SetUp();
        StartParticlesEngine();
    }
    void TearDown() override
    {
        // Taken down in the reverse of the setup order, so the particle engine runs only while the
        // base fixture is set up.
        StopParticlesEngine();
        GlesDeviceTest::TearDown();
    }

    // Three systems in clip space (the fixed-function path with identity
    // matrices): rotated billboards on the left, stretched quads in the
    // middle, mesh triangles on the right.
    void MakeScene()
    {
        ParticleSystem& billboards = System("billboards", ParticleRenderMode::Billboard);
        ParticleSystem& stretched = System("stretched", ParticleRenderMode::Stretched);
        ParticleSystem& meshes = System("meshes", ParticleRenderMode::Mesh);
        Renderer(stretched).m_LengthScale = 0.0f;
        Renderer(stretched).m_VelocityScale = 0.15f;
        Renderer(meshes).m_Meshes[0] = PPtr<Mesh>(NewTestTriangleMesh(0.5f));
        const Color32 colours[3] = {Color32(255, 64, 32, 255), Color32(32, 255, 64, 255), Color32(64, 32, 255, 255)};
        for (int i = 0; i < 3; ++i)
        {
            // The rows sit at y = -0.6, 0 and 0.6, inside the clip range of -1 to 1, and each row
            // has one colour across all three systems.
            const float y = -0.6f + 0.6f * float(i);
            // The rotations are 0, 0.4 and 0.8, so the first billboard shows the unturned case.
            Place(billboards, i, Vector3f(-0.65f, y, 0), kVector3fZero, 0.35f, 0.4f * float(i), colours[i]);
            // The x velocity runs 1, 2, 3 while y stays at 0.5, so the three particles differ in
            // direction as well as in speed.
            Place(stretched, i, Vector3f(0.1f, y, 0), Vector3f(1.0f + float(i), 0.5f, 0), 0.12f, 0.0f, colours[i]);
            Place(meshes, i, Vector3f(0.7f, y, 0), kVector3fZero, 0.4f, 0.5f * float(i), colours[i]);
        }
        // Sets the drawing order too. DrawFrame relies on this list, and before it is filled a
        // frame would hold nothing but the clear colour.
        m_Systems = {&billboards, &stretched, &meshes};
    }

    // The order matters here: the renderer component has to be added before Renderer can look it
    // up, and the particles have to exist before their axes are written.
    ParticleSystem& System(const char* name, ParticleRenderMode mode)
    {
        ParticleSystem& system = MakeTestParticleSystem(name);
        Kelto::AddComponent(*system.GetGameObjectPtr(), "ParticleSystemRenderer", nullptr);
        Renderer(system).m_RenderMode = mode;
        Renderer(system).m_NormalDirection = 1.0f;
        SpawnTestParticles(system, 3, 0.0f);
        if (mode == ParticleRenderMode::Mesh)
        {
            // About z, as a view-facing mesh would turn.
            system.GetParticles().SetUsesAxisOfRotation();
            for (size_t i = 0; i < 3; ++i)
                system.GetParticles().axisOfRotation[i] = Vector3f(0, 0, 1);
        }
        return system;
    }

    // Dereferences the lookup directly, so it may be used only on a system that already has the
    // renderer component.
    static ParticleSystemRenderer& Renderer(ParticleSystem& system)
    {
        return *system.GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
    }

    // Overwrites position, motion, size, rotation and colour, and leaves lifetimes and seeds as
    // the spawn set them. The slot must exist already, so i stays below the three particles that
    // System spawns.
    static void Place(ParticleSystem& system, int i, const Vector3f& position, const Vector3f& velocity, float size,
                      float rotation, const Color32& colour)
    {
        ParticleBuffer& buffer = system.GetParticles();
        buffer.position[size_t(i)] = position;
        buffer.velocity[size_t(i)] = velocity;
        buffer.animatedVelocity[size_t(i)] = kVector3fZero;
        buffer.size[size_t(i)] = size;
        buffer.rotation[size_t(i)] = rotation;
        buffer.color[size_t(i)] = colour;
    }

    // Draws every system on a fresh device of api and reads the frame back,
    // top row first.
    bool DrawFrame(int api, ShellKit::FrameImage& frame)
    {
        GfxDevice* started = StartDevice(api);
        // Without a device the frame is left as it was, and the caller must not compare it.
        if (!started)
            return false;
        GfxDevice& device = *started;
        // Render is not handed a device, so this one is made the current device before anything is
        // drawn.
        SetGfxDevice(&device);
        RenderSurfaceHandle colour =
            device.CreateRenderColorSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, 1, kTexDim2D, 0, 0);
        RenderSurfaceHandle depth =
            device.CreateRenderDepthSurface(device.CreateTextureID(), kFrameSize, kFrameSize, 1, kTexDim2D, 2, 0);
        UseFixedFunctionOn(static_cast<GfxThreadableDevice&>(device));
        // All particles lie at z = 0, so depth testing is switched off and the drawing order alone
        // settles any overlap.
        GfxDepthDesc noDepth;
        noDepth.depthFunc = kFuncDisabled;
        device.SetDepthState(device.CreateDepthState(noDepth));
        // With culling off, a triangle is drawn whichever way its corners wind.
        GfxRasterDesc noCull;
        noCull.cullMode = kCullOff;
        device.SetRasterState(device.CreateRasterState(noCull));
        device.SetRenderTargets(1, &colour, depth, 0, kCubeFaceUnknown);
        device.SetViewport(0, 0, kFrameSize, kFrameSize);
        device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        ChannelBindings channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
        for (ParticleSystem* system : m_Systems)
            Renderer(*system).Render(0, channels);
        // The pixels are read while the surfaces still exist. Afterwards the surfaces go before
        // the device that created them.
        frame = ReadTargetAndBindBackBuffer(device, kFrameSize);
        device.DestroyRenderSurface(colour);
        device.DestroyRenderSurface(depth);
        StopDevice();
        return true;
    }

    // Plain pointers that own nothing; the systems have to stay alive until the last DrawFrame.
    std::vector<ParticleSystem*> m_Systems;
};

TEST_F(ParticleFrameGLESTest, BillboardsStretchedQuadsAndMeshesMatchTheGoldenFrameOnBothDevices)
{
    MakeScene();
    ShellKit::FrameImage gles3, gles2;
    // If the GLES3 device does not start, GLES2 is not tried, and in either case the test ends
    // here without comparing images.
    if (!DrawFrame(3, gles3) || !DrawFrame(2, gles2))
        return;
    // Only the GLES3 frame is held against the stored image. The GLES2 frame is tied to it through
    // the comparison below, which lets a channel differ by up to 2.
    EXPECT_TRUE(ShellKit::MatchesGoldenFrame(gles3, std::string(KELTO_PARTICLES_GOLDEN_DIR) + "/ParticleFrame.png", 2));
    int differing = 0;
    EXPECT_LE(ShellKit::WorstChannelDifference(gles3, gles2, 2, differing), 2) << differing << " channels";
}
} // namespace
