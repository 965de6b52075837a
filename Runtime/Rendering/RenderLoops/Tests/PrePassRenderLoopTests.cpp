// The light pre-pass path with the recording null device: the layer table,
// the passes and shapes of a light, the neutral light buffer without lights,
// and objects without a pre-pass subshader going to the forward loop.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"

#include "Runtime/Rendering/Shadows/ShadowCullData.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <string>

namespace
{
// Checks the light pre-pass at two levels. The table tests call the helpers that turn culling
// masks, lightmap modes and light types into stencil bits, passes, shapes and culling. The loop
// tests place triangles straight into a cull result, build the object lists, set up the camera and
// run the whole loop, then search the text of the recorded calls. Each run ends by releasing the
// loop's temporary targets, so the next one can take them from the pool again.
TEST(PrePassTablesTest, LayerStencilBits)
{
    int32_t table[kPrePassLayerTableSize];
    // Six excluded layers: 2, 3, 5, 8, 9, 30; the first four get bits 3..0.
    BuildPrePassLayerStencilBits(table, (1u << 2) | (1u << 3) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 30));
    // Layer n sits at index n + 1, so 32 layers take indices 1 to 32 and index 33 holds the number
    // of excluded layers.
    EXPECT_EQ(table[33], 6);
    // A bit of -1 means the layer has none: 9 and 30 came after the four bits were used up, and 0
    // was not excluded at all.
    const int expected[][2] = {{2, 3}, {3, 2}, {5, 1}, {8, 0}, {9, -1}, {30, -1}, {0, -1}};
    for (const auto& e : expected)
        EXPECT_EQ(table[1 + e[0]], e[1]) << "layer " << e[0];
    // A light missing layers 3 and 9 excludes only the bit layer 3 has.
    EXPECT_EQ(GetPrePassExcludedLayerBits(~((1u << 3) | (1u << 9)), table), 1 << 2);
    // A light that reaches all layers excludes nothing, even though four layers hold bits in the
    // table.
    EXPECT_EQ(GetPrePassExcludedLayerBits(0xFFFFFFFFu, table), 0);
}

TEST(PrePassTablesTest, LightPassesShapesAndCulling)
{
    // A pass lights the pixels whose stencil value, masked with readMask, equals the class. 80/80
    // thus takes both 0x80 and 0xC0, c0/c0 takes 0xC0 and 0xE0 but not 0x80, and 80/e0 takes 0x80
    // but not 0xA0, whose 0x20 bit marks pixels beyond the shadow distance.
    const struct
    {
        int lightmapping, lightmapsMode;
        const char* expected; // class/readMask per pass
    } kPasses[] = {
        {0, 0, "80/80"},          // real time only: lightmapped and probe-lit pixels too
        {1, 0, "c0/c0"},          // auto, single lightmaps: real-time pixels only
        {1, 1, "c0/c0 80/e0"},    // auto, dual lightmaps
        {2, 0, "c0/c0 80/e0"},    // baked only: the second pass within the shadow distance
    };
    for (const auto& c : kPasses)
    {
        const PrePassLightPasses passes = GetPrePassLightPasses(c.lightmapping, c.lightmapsMode);
        std::string text;
        char buffer[16];
        // Joined into one string, the number of passes, their order and their values are checked
        // by a single comparison.
        for (int i = 0; i < passes.count; ++i)
        {
            std::snprintf(buffer, sizeof(buffer), "%s%x/%x", i ? " " : "", passes.lightingClass[i],
                          passes.readMask[i]);
            text += buffer;
        }
        EXPECT_EQ(text, c.expected) << c.lightmapping << " " << c.lightmapsMode;
    }

    // Shape 0 is the quad, 1 the spot shape, and 2 and 3 are two point shapes picked by height:
    // 0.5 gives 2 and 0.2 gives 3. Front faces are culled when only the near plane is crossed,
    // because the near plane may clip them away and the back faces still cover the lit pixels. A
    // quad has no such inside, so it keeps its front.
    const struct
    {
        int type;
        bool nearCrossed, farCrossed;
        float height;
        int shape;
        bool front;
    } kShapes[] = {
        {kLightDirectional, false, false, 1, 0, false}, {kLightSpot, false, false, 0.5f, 1, false},
        {kLightPoint, false, false, 0.5f, 2, false},    {kLightPoint, false, false, 0.2f, 3, false},
        {kLightPoint, true, false, 1, 2, true},          // the camera inside the light
        {kLightSpot, true, true, 1, 0, false},           // both planes crossed: a quad
    };
    for (const auto& c : kShapes)
    {
        EXPECT_EQ(GetPrePassLightShape(c.type, c.nearCrossed, c.farCrossed, c.height), c.shape) << c.type;
        EXPECT_EQ(PrePassLightCullsFront(c.type, c.nearCrossed, c.farCrossed), c.front) << c.type;
    }
}

class PrePassLoopTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        // The loop draws into render textures, so the capabilities of the null device are raised
        // to allow them in all formats.
        g_GraphicsCaps.hasRenderToTexture = true;
        g_GraphicsCaps.maxRenderTextureSize = 4096;
        for (bool& supported : g_GraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        // The pool is global and may already exist. Only a pool made here is marked as own, and
        // TearDown destroys no other.
        if (!GetTemporaryRenderTexturePool())
        {
            CreateTemporaryRenderTexturePool();
            m_OwnPool = true;
        }
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        m_Camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        m_Mesh = NewTestTriangleMesh();
        m_Loop = CreateRenderLoop(*m_Camera);
    }

    void TearDown() override
    {
        // The temporary targets go back while both the loop that holds them and the pool they came
        // from still exist.
        ReleaseTemporaryTargets(*m_Loop);
        DeleteRenderLoop(m_Loop);
        m_Objects.Clear(0);
        if (m_OwnPool)
            DestroyTemporaryRenderTexturePool();
        FrameRenderTest::TearDown();
    }

    BaseRenderer& AddObject(const char* shaderText)
    {
        Matrix4x4f matrix;
        matrix.SetTRS(Vector3f(0, 0, 5), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        AddMeshIntermediateRenderer(matrix, m_Mesh, PPtr<Kelto::Material>(NewMaterial(NewShader(shaderText))), 0,
                                    true, true, 0, &m_Objects);
        // The renderer just added is the last scene node, hence count - 1.
        BaseRenderer& renderer = *m_Objects.GetSceneNodes()[m_Objects.GetRendererCount() - 1].renderer;
        // The transform info must be brought up to date before the visible node takes it over,
        // since no culling step runs here to do so.
        renderer.UpdateTransformInfo();
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.m_TransformInfo;
        m_Results.nodes.push_back(node);
        return renderer;
    }

    // The calls of one loop run over the objects added so far.
    std::string RunLoop()
    {
        m_Loop->cullResults = &m_Results;
        m_Loop->worldToCamera = m_Camera->GetWorldToCameraMatrix();
        // The lists are built on each run, so a change made to a renderer after AddObject, such as
        // its lightmap index, takes effect.
        BuildRenderObjectLists(*m_Loop, m_Results);
        m_Camera->SetupRender(kRenderFlagSetTargets);
        // Cleared after the camera setup, so the returned text starts with the calls of the loop
        // itself.
        Device().ClearCalls();
        PrePassOutputs out;
        DoPrePassRenderLoop(*m_Loop, m_Loop->opaqueObjects, out, m_Results.activeLights, false);
        // The text is taken before the release, which keeps calls made while releasing targets out
        // of it.
        const std::string calls = Device().GetCallsText();
        ReleaseTemporaryTargets(*m_Loop);
        return calls;
    }

    bool m_OwnPool = false;
    Camera* m_Camera = nullptr;
    Mesh* m_Mesh = nullptr;
    RenderLoop* m_Loop = nullptr;
    IntermediateRenderers m_Objects;
    CullResults m_Results;
};

TEST_F(PrePassLoopTest, WithoutLightsTheFinalPhaseReadsANeutralBufferAndForwardObjectsAreLeftOver)
{
    AddObject("Shader \"PP\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"PrePassBase\" } } "
              "Pass { Tags { \"LIGHTMODE\" = \"PrePassFinal\" } } } }");
    AddObject("Shader \"FB\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } } }");
    // RunLoop keeps its PrePassOutputs to itself, so the same steps are written out here to get at
    // the left-over objects.
    m_Loop->cullResults = &m_Results;
    m_Loop->worldToCamera = m_Camera->GetWorldToCameraMatrix();
    BuildRenderObjectLists(*m_Loop, m_Results);
    // Both turns share these outputs. A size of 1 in the second turn as well shows that left-overs
    // do not pile up from run to run.
    PrePassOutputs out;
    for (const bool hdr : {false, true})
    {
        m_Camera->SetHDR(hdr);
        m_Camera->SetupRender(kRenderFlagSetTargets);
        Device().ClearCalls();
        DoPrePassRenderLoop(*m_Loop, m_Loop->opaqueObjects, out, m_Results.activeLights, false);
        ASSERT_EQ(out.leftOvers.size(), 1u);
        // The forward-only shader has no subshader for path 3, which gives -1 and makes its object
        // the one left over.
        EXPECT_EQ(out.leftOvers[0].shader->GetRuntimeShader()->GetPathSubShader(3), -1);
        const std::string calls = Device().GetCallsText();
        if (!hdr) // the 16 x 16 neutral buffer (the pool reuses it afterwards)
        {
            EXPECT_NE(calls.find(", 16, 16,"), std::string::npos) << calls;
        }
        // The buffer value that stands for no light depends on the camera: white without HDR,
        // black with it.
        EXPECT_NE(calls.find(hdr ? "Clear(1, (0, 0, 0, 0)" : "Clear(1, (1, 1, 1, 1)"), std::string::npos) << calls;
        ReleaseTemporaryTargets(*m_Loop);
    }
}
const char kPrePassShaderText[] = "Shader \"PP\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"PrePassBase\" } } "
                                  "Pass { Tags { \"LIGHTMODE\" = \"PrePassFinal\" } } } }";

// The base phase marks real-time objects 0xC0 and lightmapped ones 0x80,
// plus 0x20 beyond the shadow distance.
TEST_F(PrePassLoopTest, BasePhaseWritesEachObjectsLightingClass)
{
    AddObject(kPrePassShaderText);
    // A lightmap index of 0 makes the second object count as lightmapped; the first keeps its
    // default and counts as real time.
    AddObject(kPrePassShaderText).m_LightmapIndex = 0;
    ShadowCullData cull;
    // The objects stand at z = 5. A shadow distance of 100 holds them, giving 0xC0 = 192 and 0x80
    // = 128. A distance of 1 does not, so 0x20 is added: 224 and 160.
    const struct
    {
        float shadowDistance;
        const char* realtime;
        const char* lightmapped;
    } kCases[] = {{100, ", 192)", ", 128)"}, {1, ", 224)", ", 160)"}};
    for (const auto& c : kCases)
    {
        cull.shadowDistance = c.shadowDistance;
        m_Loop->shadowCullData = &cull;
        const std::string calls = RunLoop();
        std::string stencils;
        // Cuts the text from the first comma to the closing bracket out of each stencil call, such
        // as ", 192)". With comma and bracket included, a search cannot match part of a longer
        // number.
        for (size_t at = calls.find("SetStencilState("); at != std::string::npos;
             at = calls.find("SetStencilState(", at + 1))
            stencils += calls.substr(calls.find(',', at), calls.find(')', at) - calls.find(',', at) + 1);
        EXPECT_NE(stencils.find(c.realtime), std::string::npos) << stencils;
        EXPECT_NE(stencils.find(c.lightmapped), std::string::npos) << stencils;
    }
    // The cull data is local to this test while the loop lives until TearDown, so the pointer must
    // not stay behind.
    m_Loop->shadowCullData = nullptr;
}

// On an OpenGL ES device a camera drawing to the back buffer gives the
// normals texture its own depth-stencil buffer (the display's cannot be
// paired with a texture); other devices share the camera's.
TEST_F(PrePassLoopTest, NormalsTargetOwnsItsDepthOnGlesBackBuffers)
{
    AddObject(kPrePassShaderText);
    for (const int renderer : {int(kGfxRendererGLES30), int(kGfxRendererGLES20), int(kGfxRendererNull)})
    {
        Device().SetRenderer(renderer);
        const std::string calls = RunLoop();
        // A surface as the single colour target tells this call apart from those that draw to the
        // back buffer; the first such call binds the normals texture.
        const size_t normals = calls.find("SetRenderTargets(1, [surface#");
        ASSERT_NE(normals, std::string::npos) << calls;
        // Only this one call is searched, because other calls in the run may name the back
        // buffer's depth.
        const std::string line = calls.substr(normals, calls.find('\n', normals) - normals);
        // Compares two truths: the back buffer's depth is missing from the call exactly when the
        // renderer is one of the two GLES ones.
        EXPECT_EQ(line.find("backbuffer-depth") == std::string::npos, renderer != kGfxRendererNull) << line;
    }
    Device().SetRenderer(kGfxRendererNull);
}
} // namespace
