// A skinned mesh on the real OpenGL ES 3.0 device: skinned on the GPU by
// transform feedback and on the CPU by skin jobs, the vertices and the
// pixels drawn on the display and into a render texture agree.
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Renderers/Testing/MeshRenderingTestFixture.h"

#include "Runtime/GraphicsDevice/GLES/Tests/GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/RenderStateDescriptions.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Kept at file scope so that the lambda given to SetSettingsSource can read it without a capture.
// The test flips it between its two skinning runs.
bool s_GPUSkinningGLES30 = false;

// Adds a running engine, a skinned test grid and two readers to the OpenGL ES 3.0 fixture.
// ReadVertices fetches the skinned floats from the device buffer and DrawAndRead fetches pixels
// from two targets, so each skinning path can be captured and compared.
class SkinnedMeshGLES30Test : public GfxDeviceGLES30Test
{
protected:
    void SetUp() override
    {
        GfxDeviceGLES30Test::SetUp();
        StartMeshRenderingEngine();
        SkinnedMeshRenderer::SetSettingsSource([] { return 4; }, [] { return s_GPUSkinningGLES30; });
    }
    void TearDown() override
    {
        // If no device was made, Device() has nothing to return and no surface was created.
        // Otherwise the surfaces go first, while their device still exists.
        if (m_Device)
        {
            Device().DestroyRenderSurface(m_TextureColour);
            Device().DestroyRenderSurface(m_TextureDepth);
        }
        // The engine stops while the device is still current, so whatever the renderers release on
        // the way out still has a device to go to.
        StopMeshRenderingEngine();
        SkinnedMeshRenderer::SetSettingsSource(nullptr, nullptr);
        SetGfxDevice(nullptr);
        GfxDeviceGLES30Test::TearDown();
    }

    // A 6 x 2 grid from x = -0.8 to 0.8, y = -0.5 to 0.5, with normals and
    // tangents; the left columns follow bone 0, the right ones bone 1, the
    // middle ones both.
    static Mesh* NewGrid()
    {
        Mesh* mesh = NewTestMesh();
        std::vector<Vector3f> positions, normals;
        std::vector<Vector4f> tangents;
        std::vector<BoneInfluence> skin;
        for (int row = 0; row < 2; ++row)
        {
            for (int column = 0; column < 6; ++column)
            {
                // Runs from 0 in the first column to 1 in the last. Column 2 gives t = 0.4, x =
                // -0.8 + 0.64 = -0.16 and the weights 0.6 and 0.4.
                const float t = float(column) / 5.0f;
                positions.push_back(Vector3f(-0.8f + 1.6f * t, row ? 0.5f : -0.5f, 0));
                normals.push_back(Vector3f(0, 0, -1));
                tangents.push_back(Vector4f(1, 0, 0, -1));
                // Four weights, then the four bone indices they belong to. The weights add up to
                // 1; the two unused entries have weight 0, so their index 0 has no effect.
                skin.push_back({{1 - t, t, 0, 0}, {0, 1, 0, 0}});
            }
        }
        mesh->GetSkin() = skin;
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetTangents(tangents.data(), uint32_t(tangents.size()));
        std::vector<int32_t> triangles;
        for (int column = 0; column < 5; ++column)
        {
            // Each cell is two triangles, where adding 6 leads to the same column in the upper
            // row. The last cell, column 4, uses 4, 10, 5 and 5, 10, 11.
            for (int i : {0, 6, 1, 1, 6, 7})
                triangles.push_back(column + i);
        }
        mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, 0);
        // With identity bind poses the bone transforms act directly on the mesh positions.
        mesh->GetBindPoses().assign(2, Matrix4x4f::Identity());
        return mesh;
    }

    // The floats of stream 0 of the renderer's device buffer.
    std::vector<float> ReadVertices(SkinnedMeshRenderer& renderer)
    {
        // A missing or different buffer is recorded as a failure and gives an empty result, which
        // the size check in the test then stops on.
        auto* vbo = dynamic_cast<GLES3VBO*>(renderer.GetVertexBuffer());
        EXPECT_NE(vbo, nullptr);
        if (!vbo)
            return {};
        const DataBufferGLES30* buffer = vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0));
        EXPECT_NE(buffer, nullptr);
        if (!buffer)
            return {};
        const Mesh& mesh = *renderer.GetCachedMesh();
        // The stride is in bytes, so dividing by 4 gives floats: a stride of 40 means 10 floats
        // per vertex, 120 for the grid.
        return ReadBufferFloats(buffer->GetName(), mesh.GetVertexCount() * mesh.GetVertexData().GetStream(0).stride / 4);
    }

    // The pixels of the display, then those of a render texture, each after
    // a draw with a fixed-function colour.
    std::vector<uint8_t> DrawAndRead(SkinnedMeshRenderer& renderer)
    {
        GfxDevice& device = Device();
        // Room for two images: the display fills the first half, the render texture the second.
        std::vector<uint8_t> pixels(size_t(2 * kDisplaySize * kDisplaySize * 4));
        const RenderSurfaceHandle colours[2] = {device.GetBackBufferColorSurface(), m_TextureColour};
        const RenderSurfaceHandle depths[2] = {device.GetBackBufferDepthSurface(), m_TextureDepth};
        for (int target = 0; target < 2; ++target)
        {
            device.SetRenderTargets(1, &colours[target], depths[target], 0, kCubeFaceUnknown);
            device.SetViewport(0, 0, kDisplaySize, kDisplaySize);
            device.Clear(kGfxClearAll, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
            device.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
            ChannelBindings channels;
            channels.Bind(kShaderChannelVertex, kVertexCompVertex);
            renderer.Render(0, channels);
            EXPECT_TRUE(device.ReadbackPixels(0, 0, kDisplaySize, kDisplaySize,
                                              &pixels[size_t(target * kDisplaySize * kDisplaySize * 4)]));
        }
        // Leaves the display bound again, so the next run starts from the same target as this one.
        device.SetRenderTargets(1, &colours[0], depths[0], 0, kCubeFaceUnknown);
        return pixels;
    }

    // Both handles are filled by the test once a device exists and destroyed in TearDown.
    RenderSurfaceHandle m_TextureColour;
    RenderSurfaceHandle m_TextureDepth;
};

TEST_F(SkinnedMeshGLES30Test, GPUAndCPUSkinningGiveTheSameVerticesAndPixels)
{
    if (!MakeDevice())
        return;
    GfxDeviceGLES30& device = Device();
    SetGfxDevice(&device);
    // The render texture exists before the fixed-function state is set, as a
    // camera's target exists before its passes apply their texture stages:
    // making a surface binds its texture to unit 0, and a fixed-function draw
    // before the next stage set-up samples it (an empty texture: black).
    m_TextureColour = device.CreateRenderColorSurface(device.CreateTextureID(), kDisplaySize, kDisplaySize, 1, 1,
                                                      kTexDim2D, 0, 0);
    m_TextureDepth =
        device.CreateRenderDepthSurface(device.CreateTextureID(), kDisplaySize, kDisplaySize, 1, kTexDim2D, 2, 0);
    UseFixedFunctionOn(device);
    GfxDepthDesc noDepth;
    noDepth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(noDepth));
    GfxRasterDesc noCull;
    // With culling off, the winding of the flat grid cannot hide it on either target.
    noCull.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(noCull));

    Kelto::GameObject* gameObject = Kelto::CreateGameObject("skinned", {"Transform", "SkinnedMeshRenderer"});
    SkinnedMeshRenderer& renderer = *gameObject->QueryComponent<SkinnedMeshRenderer>();
    // The device had to be made current before the object was created, because the renderer gets
    // its GPU skinning data from the device.
    ASSERT_NE(renderer.GetGPUSkinningInfo(), nullptr) << "the device skins on the GPU";
    std::vector<PPtr<Transform>> bones;
    for (int i = 0; i < 2; ++i)
    {
        Kelto::GameObject* bone = Kelto::CreateGameObject("bone", {"Transform"});
        bones.push_back(PPtr<Transform>(bone->GetTransform()));
    }
    bones[0]->SetPosition(Vector3f(0, -0.1f, 0));
    bones[1]->SetPosition(Vector3f(0.05f, 0.2f, 0));
    // A turn of 0.4 radians about z, as a quaternion holds the sine and cosine of half the angle.
    // With one bone turned and the other not, the middle columns blend two different orientations.
    bones[1]->SetRotation(Quaternionf(0, 0, std::sin(0.2f), std::cos(0.2f)));
    renderer.SetBones(bones);
    renderer.SetMesh(NewGrid()->GetInstanceID());
    // The frame update skins visible renderers, and no camera marks this one visible.
    renderer.RendererBecameVisible();

    s_GPUSkinningGLES30 = true;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    // The stream mode shows which path ran: no access after GPU skinning, dynamic after CPU
    // skinning. Without these checks both runs could take the same path and agree trivially.
    ASSERT_EQ(renderer.GetVertexBuffer()->GetStreamMode(0), kStreamModeNoAccess) << "skinned on the GPU";
    const std::vector<float> gpu = ReadVertices(renderer);
    const std::vector<uint8_t> gpuPixels = DrawAndRead(renderer);

    s_GPUSkinningGLES30 = false;
    // The bones have not moved since the GPU run, so the same pose is skinned again, this time on
    // the CPU.
    ASSERT_TRUE(renderer.SkinNow(1u << kShaderChannelVertex));
    ASSERT_EQ(renderer.GetVertexBuffer()->GetStreamMode(0), kStreamModeDynamic) << "skinned on the CPU";
    const std::vector<float> cpu = ReadVertices(renderer);
    const std::vector<uint8_t> cpuPixels = DrawAndRead(renderer);

    ASSERT_EQ(gpu.size(), cpu.size());
    // Twelve vertices of ten floats: position at 0, normal at 3, tangent at 6 and its handedness
    // at 9.
    ASSERT_EQ(gpu.size(), 12u * 10u);
    for (size_t v = 0; v < 12; ++v)
    {
        const float* g = &gpu[v * 10];
        const float* c = &cpu[v * 10];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(g[k], c[k], 1e-5f) << "position of vertex " << v;
        // Normals and tangents: the GPU makes them unit length.
        for (int offset : {3, 6})
        {
            // The CPU result is not normalised. Blending a normal or tangent between differently
            // turned bones can make it shorter than 1, so it is brought to unit length before the
            // comparison.
            const Vector3f expected = Normalize(Vector3f(c[offset], c[offset + 1], c[offset + 2]));
            EXPECT_NEAR(g[offset], expected.x, 1e-5f) << "vertex " << v;
            EXPECT_NEAR(g[offset + 1], expected.y, 1e-5f) << "vertex " << v;
            EXPECT_NEAR(g[offset + 2], expected.z, 1e-5f) << "vertex " << v;
        }
        EXPECT_EQ(g[9], c[9]) << "tangent handedness of vertex " << v;
    }
    size_t covered[2] = {0, 0};
    // The index selects the image a pixel belongs to: byte offset / 4 is the pixel number, and
    // dividing by the pixels per image gives 0 for the display and 1 for the render texture.
    for (size_t i = 0; i < cpuPixels.size(); i += 4)
        covered[i / 4 / (kDisplaySize * kDisplaySize)] += cpuPixels[i] == 255 ? 1 : 0;
    EXPECT_GT(covered[0], 40u) << "on the display";
    EXPECT_GT(covered[1], 40u) << "in the render texture";
    // The images must match exactly, although the vertices were allowed a small difference.
    EXPECT_TRUE(gpuPixels == cpuPixels) << "GPU and CPU skinned pixels differ";
}
} // namespace
