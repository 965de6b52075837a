// The forward loop and shadow maps with the recording null device: pass
// selection and its entry bits, the two sort orders, the draw-state
// comparison that lets draws share a pass set-up, shadow receivers and
// their lights, and the shadow-map cases that give no map.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/ForwardRenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/RenderLoops/VertexLitRenderLoop.h"

#include "Runtime/Rendering/Shadows/ShadowCasters.h"
#include "Runtime/Rendering/RenderLoops/ShadowMaps.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/ForwardLightsBlock.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Renderers/BatchMeshRenderers.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/MeshRenderingClassList.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// These two stand at file scope because the service lambdas that read them have no captures. SetUp
// puts them back to their starting values, so a test may change them freely.
int s_ForwardTestOptions = 0;
int s_ForwardTestCascades = 1;

// The ShadowCaster pass is what lets objects with this shader appear in a shadow map; the base
// pass comes first and so has index 0.
const char kForwardBaseOnly[] = "Shader \"FB\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } "
                                "Pass { Tags { \"LIGHTMODE\" = \"ShadowCaster\" } } } }";
// This text has no ShadowCaster pass, so its objects serve as receivers and not as casters.
const char kForwardBaseAndAdd[] =
    "Shader \"FA\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } "
    "Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" \"SHADOWSUPPORT\" = \"true\" } } } }";
const char kPrePassOnly[] = "Shader \"PP\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"PrePassBase\" } } } }";
const char kVertexOnly[] = "Shader \"VO\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } } }";
const char kSoftVegetation[] =
    "Shader \"SV\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } "
    "Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" \"REQUIREOPTIONS\" = \"SoftVegetation\" } } } }";

// Builds the input of the render loops by hand instead of running a scene cull. A test adds
// objects and lights, which go into m_Results, then calls Prepare, and after that either
// PrepareForwardFrame to look at the decisions or a whole loop to look at the device calls. m_Loop
// keeps plain pointers to m_Results and m_Cull, so both must stay alive and in place while the
// loop is used.
class ForwardLoopTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        s_ForwardTestOptions = 0;
        s_ForwardTestCascades = 1;
        // Starts from the services in force and replaces four of them, so the others keep working
        // as the base fixture left them.
        RenderingServices services = GetRenderingServices();
        services.getShadows = [] { return 1; };
        services.getShadowDistance = [] { return 10.0f; };
        // Reads the variable at each call, so a test can ask for two cascades halfway through.
        services.getShadowCascades = [] { return s_ForwardTestCascades; };
        services.getPixelLightCount = [] { return 4; };
        m_Services = std::make_unique<ScopedRenderingServices>(services);
        SetQualityPassOptionsSource([] { return s_ForwardTestOptions; });
        // The caps are set after the base SetUp, which runs InitGraphicsCaps. The base TearDown
        // runs it again, so a test can switch a cap without putting it back.
        g_GraphicsCaps.shaderCapabilityLevel = 30;
        g_GraphicsCaps.hasRenderToTexture = true;
        g_GraphicsCaps.hasRenderToCubemap = true;
        g_GraphicsCaps.supportsRenderTextureFormat[RenderTexture::kFormatDepth] = true;
        g_GraphicsCaps.npotRenderTextureSupport = 2;
        g_GraphicsCaps.maxRenderTextureSize = 4096;
        g_GraphicsCaps.maxCubeMapSize = 1024;
        g_GraphicsCaps.videoMemoryMB = 512;
        g_GraphicsCaps.hasDepthTextures = true;
        // A pool that already exists is used as it is; m_OwnPool records that this fixture made
        // one and therefore has to destroy it.
        if (!GetTemporaryRenderTexturePool())
        {
            CreateTemporaryRenderTexturePool();
            m_OwnPool = true;
        }
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        m_Camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        m_Camera->SetClearFlags(kClearSolidColor);
        m_Mesh = NewTestTriangleMesh();
        m_Loop = CreateRenderLoop(*m_Camera);
    }

    void TearDown() override
    {
        // The loop and the intermediate renderers go first, while the engine and the device still
        // exist; the base TearDown stops both.
        DeleteRenderLoop(m_Loop);
        m_Objects.Clear(0);
        if (m_OwnPool)
            DestroyTemporaryRenderTexturePool();
        SetQualityPassOptionsSource(nullptr);
        m_Services.reset();
        FrameRenderTest::TearDown();
    }

    // material null: a new one of the shader text.
    BaseRenderer& AddObject(const char* shaderText, const Vector3f& position, bool castShadows = true,
                            Kelto::Material* material = nullptr)
    {
        // No rotation and unit scale, so the position alone tells where the test triangle stands.
        Matrix4x4f matrix;
        matrix.SetTRS(position, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
        if (!material)
            material = NewMaterial(NewShader(shaderText));
        AddMeshIntermediateRenderer(matrix, m_Mesh, PPtr<Kelto::Material>(material), 0, castShadows, true, 0,
                                    &m_Objects);
        // The renderer just added is the last scene node, so the renderer count minus one finds
        // it, whatever earlier cases left in m_Objects.
        return AddVisible(*m_Objects.GetSceneNodes()[m_Objects.GetRendererCount() - 1].renderer);
    }

    // The renderer's node, with its transform brought up to date, in the results.
    BaseRenderer& AddVisible(BaseRenderer& renderer)
    {
        // The node takes its own copy of the transform info, so the renderer's must be current
        // before the assignment below. A later change to the renderer does not reach the node
        // unless it is copied again.
        renderer.UpdateTransformInfo();
        VisibleNode node;
        node.renderer = &renderer;
        node.transformInfo = renderer.m_TransformInfo;
        m_Results.nodes.push_back(node);
        return renderer;
    }

    // A light every object sees as a pixel light (or the main light).
    Light& AddLight(int type, const Vector3f& position, float range, bool shadows)
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("light");
        std::string error;
        Light& light = *static_cast<Light*>(Kelto::AddComponent(*go, Light::kClassID, &error));
        light.SetType(type);
        light.SetRange(range);
        light.GetShadowSettingsForWrite().m_Type = shadows ? 1 : 0;
        go->GetTransform()->SetPosition(position);
        light.SetRenderMode(kLightRenderImportant);
        // No light culling runs here, so the entry repeats by hand what was set on the light:
        // type, render mode and whether it may cast shadows. The two must agree for the loop to
        // see a consistent light.
        ActiveLight active;
        active.light = &light;
        active.lightType = type;
        active.lightRenderMode = kLightRenderImportant;
        active.cullingMask = 0xFFFFFFFFu;
        active.mayCastShadows = shadows;
        active.isVisibleInPrepass = true;
        m_Results.activeLights.lights.push_back(active);
        // The size is tested after the push, so only a directional light that is added first
        // becomes the main light. A directional light added after a point light leaves
        // hasMainLight as it was.
        if (type == kLightDirectional && m_Results.activeLights.lights.size() == 1)
            m_Results.activeLights.hasMainLight = true;
        return light;
    }

    // Every node sees every light; the loop gets its lists and shadow data.
    void Prepare(bool withShadows)
    {
        // Offsets and indices form one flat table: node n owns the indices from lightOffsets[n] up
        // to, not including, lightOffsets[n + 1]. Two nodes and three lights give the offsets 0,
        // 3, 6 and the indices 0, 1, 2, 0, 1, 2.
        const int lights = int(m_Results.activeLights.lights.size());
        m_Results.lightOffsets.clear();
        m_Results.lightIndices.clear();
        for (size_t n = 0; n < m_Results.nodes.size(); ++n)
        {
            m_Results.lightOffsets.push_back(int32_t(m_Results.lightIndices.size()));
            for (int i = 0; i < lights; ++i)
                m_Results.lightIndices.push_back(i);
        }
        // The closing offset ends the last node's range, so there is one more offset than there
        // are nodes.
        m_Results.lightOffsets.push_back(int32_t(m_Results.lightIndices.size()));
        // Shadow culling finds its possible casters through this list. The count and the arrays
        // are taken as they are now, so all objects have to be added before Prepare.
        m_Results.parameters.nodeLists[kCameraIntermediate] = {m_Objects.GetBoundingBoxes(), m_Objects.GetSceneNodes(),
                                                               int(m_Objects.GetRendererCount())};
        m_Camera->CalculateCullingParameters(m_Results.parameters);
        m_Results.parameters.layerCull = kLayerCullNone;
        if (withShadows)
        {
            // Comes after CalculateCullingParameters because the shadow data is set up from those
            // parameters.
            SetupShadowCullData(*m_Camera, m_Camera->GetPosition(), nullptr, 0, false, m_Results.parameters, m_Cull);
            m_Loop->shadowCullData = &m_Cull;
        }
        m_Loop->cullResults = &m_Results;
        m_Loop->worldToCamera = m_Camera->GetWorldToCameraMatrix();
        m_Loop->cameraPosition = m_Camera->GetPosition();
        // Emptied before the lists are built, because tests with several cases call Prepare once
        // per case on the same loop.
        m_Loop->opaqueObjects.clear();
        BuildRenderObjectLists(*m_Loop, m_Results);
    }

    // Writes each entry as object index, pass, then F for an object's first pass and M for an
    // object with several. "1:p0FM 1:p1M" means that object 1 draws pass 0 first and pass 1 after
    // it. The object index is the low 32 bits of the entry, which the narrowing cast keeps.
    std::string Entries(const ForwardFrame& frame) const
    {
        std::string out;
        for (uint64_t entry : frame.passes)
        {
            out += std::string(out.empty() ? "" : " ") + std::to_string(uint32_t(entry)) + ":p" +
                   std::to_string(GetForwardEntryPass(entry)) + ((entry & kForwardFirstPassBit) ? "F" : "") +
                   ((entry & kForwardMultiPassBit) ? "M" : "");
        }
        return out;
    }

    std::unique_ptr<ScopedRenderingServices> m_Services;
    bool m_OwnPool = false;
    Camera* m_Camera = nullptr;
    Mesh* m_Mesh = nullptr;
    RenderLoop* m_Loop = nullptr;
    // Keeps the renderers made by AddObject; the nodes in m_Results only point to them, so
    // clearing this list makes those nodes unusable.
    IntermediateRenderers m_Objects;
    CullResults m_Results;
    // The loop gets this by pointer, and RenderShadowMap leaves the number of splits it used in
    // it.
    ShadowCullData m_Cull;
};

TEST_F(ForwardLoopTest, PassSelectionAndEntryBits)
{
    // A second pass appears only when something calls for it: an additive light for the ForwardAdd
    // pass, or the quality option for the SoftVegetation one. The M bit is then set on both
    // entries, the F bit on the first alone. A shader with just a Vertex pass still gives one
    // entry.
    const struct
    {
        const char* shader;
        bool additiveLight;
        int options;
        const char* expected;
    } kCases[] = {
        {kForwardBaseOnly, false, 0, "1:p0F"},
        {kForwardBaseAndAdd, true, 0, "1:p0FM 1:p1M"},
        {kForwardBaseAndAdd, false, 0, "1:p0F"},
        {kSoftVegetation, false, 0, "1:p0F"},
        {kSoftVegetation, false, 1, "1:p0FM 1:p1M"},
        {kVertexOnly, false, 0, "1:p0F"},
    };
    for (const auto& c : kCases)
    {
        // Only the nodes and lights are emptied; the renderers of earlier cases stay in m_Objects,
        // and AddObject still picks the newest one.
        m_Results.nodes.clear();
        m_Results.activeLights.Clear();
        s_ForwardTestOptions = c.options;
        // Object 0 has no usable subshader: it draws nothing but keeps its index.
        AddObject(kPrePassOnly, Vector3f(0, 0, 5));
        AddObject(c.shader, Vector3f(0, 0, 5));
        if (c.additiveLight)
            AddLight(kLightPoint, Vector3f(0, 0, 4), 5, false);
        Prepare(false);
        ForwardFrame frame;
        PrepareForwardFrame(*m_Loop, m_Loop->opaqueObjects, true, m_Results.activeLights, false, frame);
        EXPECT_EQ(Entries(frame), c.expected) << c.shader;
        // The undrawable object keeps its place in objectData, marked by sub-shader index -1. This
        // is why the entries of the drawn object start with 1 and not 0: an entry's index has to
        // fit this array.
        ASSERT_EQ(frame.objectData.size(), 2u);
        EXPECT_EQ(frame.objectData[0].subShaderIndex, -1);
    }
}

TEST_F(ForwardLoopTest, SortOrders)
{
    Kelto::Material* material = NewMaterial(NewShader(kForwardBaseOnly));
    // Both objects start as copies of this one, so the single key that a case changes must decide
    // the order.
    RenderObjectData base = {};
    base.material = material;
    base.queueIndex = 2000;
    base.distance = -4;
    base.lightmapIndex = 255;
    // The flags say whether a comes first in the opaque and in the transparent order. The two
    // orders differ for two keys. With distances -1 and -9, opaque puts -1 first and transparent
    // puts -9 first; with distance orders 1 and 2, opaque starts with 2 and transparent with 1.
    // Among the keys that agree, the static batch runs downwards (5 before 3), while the queue,
    // the lightmap, the source slot and the pass run upwards.
    const struct
    {
        const char* what;
        void (*change)(RenderObjectData& a, RenderObjectData& b, uint64_t& ea, uint64_t& eb);
        bool opaqueAFirst;
        bool transparentAFirst;
    } kCases[] = {
        {"queue", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.queueIndex = 2000; b.queueIndex = 2001; }, true, true},
        {"sorting layer", [](RenderObjectData& a, RenderObjectData&, uint64_t&, uint64_t&) { a.sortingLayer = 1; }, false, false},
        {"distance", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.distance = -1; b.distance = -9; }, true, false},
        {"first pass", [](RenderObjectData&, RenderObjectData&, uint64_t& ea, uint64_t&) { ea |= kForwardFirstPassBit; }, true, true},
        {"lightmap", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.lightmapIndex = 0; b.lightmapIndex = 1; }, true, true},
        {"static batch", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.staticBatchIndex = 5; b.staticBatchIndex = 3; }, true, true},
        {"source slot", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.sourceMaterialIndex = 0; b.sourceMaterialIndex = 1; }, true, true},
        {"pass", [](RenderObjectData&, RenderObjectData&, uint64_t& ea, uint64_t& eb) { ea |= uint64_t(1) << 32; eb |= uint64_t(2) << 32; }, true, true},
        {"distance order", [](RenderObjectData& a, RenderObjectData& b, uint64_t&, uint64_t&) { a.distanceSortOrder = 1; b.distanceSortOrder = 2; }, false, true},
    };
    for (const auto& c : kCases)
    {
        for (const bool opaque : {true, false})
        {
            RenderObjectList objects = {base, base};
            // The low 32 bits are the object index: a belongs to objects[0] and b to objects[1].
            // The pass case adds its pass number from bit 32 up, which leaves the index intact.
            uint64_t a = 0, b = 1;
            c.change(objects[0], objects[1], a, b);
            // The list starts with b in front, so in the rows where a must lead the sort has to
            // move it; a sort that ignored the key would fail there.
            std::vector<uint64_t> entries = {b, a};
            SortForwardPassEntries(entries, objects, opaque);
            EXPECT_EQ(uint32_t(entries[0]) == 0, opaque ? c.opaqueAFirst : c.transparentAFirst)
                << c.what << (opaque ? " opaque" : " transparent");
        }
    }
}

TEST_F(ForwardLoopTest, DrawStatesShareASetUpWithinTheLodFadeStep)
{
    // Only the address of the block is used: the case with null lights must differ from a state
    // that points here.
    ForwardLightsBlock block = {};
    ForwardDrawState a;
    a.rendererKind = 1;
    a.lights = &block;
    a.lodFade = 0.5f;
    // Each case changes one field of a copy. A fade of 0.55 still shares the set-up of 0.5 and 0.6
    // does not, whereas the scale, the shadow flag, the lightmap transform and the lights are not
    // given such leeway.
    const struct
    {
        void (*change)(ForwardDrawState& s);
        bool equal;
    } kCases[] = {
        {[](ForwardDrawState& s) { s.lodFade = 0.55f; }, true},
        {[](ForwardDrawState& s) { s.lodFade = 0.6f; }, false},
        {[](ForwardDrawState& s) { s.inverseScale = 0.5f; }, false},
        {[](ForwardDrawState& s) { s.shadowed = true; }, false},
        {[](ForwardDrawState& s) { s.lightmapST.x = 2; }, false},
        {[](ForwardDrawState& s) { s.lights = nullptr; }, false},
    };
    for (const auto& c : kCases)
    {
        ForwardDrawState b = a;
        c.change(b);
        EXPECT_EQ(ForwardPassStatesEqual(a, b), c.equal);
    }
}

TEST_F(ForwardLoopTest, ShadowedLightsStopAtTheShadowDistance)
{
    AddObject(kForwardBaseAndAdd, Vector3f(0, 0, 5));
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 10, true);
    // Reaches from z = 3 to z = 9 along the view axis, which takes in the object at z = 5 and
    // starts within the shadow distance of 10.
    const Light& nearLight = AddLight(kLightPoint, Vector3f(0, 0, 6), 3, true);
    AddLight(kLightPoint, Vector3f(1, 0, 30), 3, true); // 27 beyond the camera: past distance 10
    Prepare(true);
    ForwardFrame frame;
    PrepareForwardFrame(*m_Loop, m_Loop->opaqueObjects, true, m_Results.activeLights, false, frame);
    ASSERT_TRUE(frame.shadowsOn);
    // The main light is kept apart from shadowedLights, so that list holds the near point light
    // alone although two lights within reach cast shadows.
    EXPECT_EQ(frame.mainShadowLight, &m_Results.activeLights.lights[0]);
    // A box that has taken in nothing has its minimum above its maximum, so this says that at
    // least one receiver was added to it.
    EXPECT_FALSE(frame.mainShadowBounds.m_Min.x > frame.mainShadowBounds.m_Max.x);
    ASSERT_EQ(frame.shadowedLights.size(), 1u);
    EXPECT_EQ(frame.shadowedLights[0].light->light, &nearLight);
    EXPECT_EQ(frame.receivers.size(), 1u);
}

TEST_F(ForwardLoopTest, NoCasterGivesNoMapAndTheCameraIsStillCleared)
{
    // The object does not cast but still receives, so the light asks for a shadow map that would
    // have nothing to draw.
    AddObject(kForwardBaseOnly, Vector3f(0, 0, 5), false);
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 10, true);
    Prepare(true);
    // The camera's targets are set before the log is emptied, so a clear that is counted below
    // comes from the loop itself.
    m_Camera->SetupRender(kRenderFlagSetTargets);
    Device().ClearCalls();
    DoForwardShaderRenderLoop(*m_Loop, m_Loop->opaqueObjects, true, false, nullptr, m_Results.activeLights, false,
                              true);
    EXPECT_GE(Device().CountCalls("Clear"), 1) << Device().GetCallsText();
    // With no caster, no temporary texture may remain taken once the loop has ended.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetTakenCount(), 0u);
}

// The base draw leaves the batch under its own pass before the additive
// pass (with its blending) is set.
TEST_F(ForwardLoopTest, BaseDrawPrecedesTheAdditivePass)
{
    AddObject("Shader \"BA\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } "
              "Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" } Blend One One } } }",
              Vector3f(0, 0, 5));
    AddLight(kLightPoint, Vector3f(0, 0, 4), 5, false);
    Prepare(false);
    m_Camera->SetupRender(kRenderFlagSetTargets);
    Device().ClearCalls();
    DoForwardShaderRenderLoop(*m_Loop, m_Loop->opaqueObjects, true, false, nullptr, m_Results.activeLights, false,
                              false);
    const std::string calls = Device().GetCallsText();
    // The line break in front makes the search match a line that begins with Draw, not a name that
    // merely ends in it.
    const size_t firstDraw = calls.find("\nDraw(");
    // This is the Blend One One state of the second pass. Were the base draw still waiting in the
    // batch when this state is set, it would come out blended, and its line would follow this one.
    const size_t additiveBlend = calls.find("SetBlendState(blend#2");
    ASSERT_NE(firstDraw, std::string::npos) << calls;
    ASSERT_NE(additiveBlend, std::string::npos) << calls;
    EXPECT_LT(firstDraw, additiveBlend) << calls;
    EXPECT_EQ(Device().CountCalls("Draw"), 2);
}

TEST_F(ForwardLoopTest, ShadowMapCases)
{
    AddObject(kForwardBaseOnly, Vector3f(0, 0, 5));
    BaseRenderer& lightmapped = AddObject(kForwardBaseOnly, Vector3f(0, 1, 5));
    // A lightmap index is what marks the renderer as lightmapped; the first object keeps its own,
    // so the two differ in this respect alone.
    lightmapped.m_LightmapIndex = 0;
    AddLight(kLightDirectional, Vector3f(0, 0, 0), 10, true);
    AddLight(kLightPoint, Vector3f(0, 0, 3), 5, true);
    Prepare(true);
    // A box around both objects, which stand at z = 5 with y = 0 and y = 1. It is given by hand
    // because no forward frame is prepared here to collect the receivers.
    MinMaxAABB receivers;
    receivers.Init();
    receivers.Encapsulate(Vector3f(-2, -2, 3));
    receivers.Encapsulate(Vector3f(2, 2, 7));

    // The lightmapped renderer is no caster when the flag excludes it.
    for (const bool exclude : {false, true})
    {
        CullingOutput visible;
        CullShadowCasters(*m_Results.activeLights.lights[0].light, m_Cull, exclude, visible);
        std::vector<ShadowCaster> casters;
        std::vector<ShadowCasterPart> parts;
        MinMaxAABB bounds;
        bounds.Init();
        // Each object has one material, so a caster yields one part. With a single cascade only
        // the lowest bit of the split mask may be set.
        CollectShadowCasterParts(*m_Results.activeLights.lights[0].light, m_Cull, visible, bounds, casters, parts);
        EXPECT_EQ(casters.size(), exclude ? 1u : 2u);
        EXPECT_EQ(parts.size(), casters.size());
        for (const ShadowCaster& caster : casters)
            EXPECT_EQ(caster.splitMask, 1u);
    }

    Matrix4x4f matrices[4];
    TemporaryRenderTexturePool& pool = *GetTemporaryRenderTexturePool();
    // The statistic keeps counting from earlier draws, so the test compares the difference and not
    // the value.
    const int32_t castersBefore = Device().GetFrameStats().draw.coreCounter;
    RenderTexture* map = RenderShadowMap(m_Cull, m_Results.activeLights.lights[0], receivers, matrices);
    ASSERT_NE(map, nullptr);
    // One split gives a square map; the map with two splits below is twice as wide as it is high.
    EXPECT_EQ(map->GetWidth(), map->GetHeight());
    // Each map that is returned has to be released by the caller, otherwise the count of taken
    // textures at the end would not be zero.
    ReleaseShadowMap(map);
    // Every caster part drawn counts in the device's shadow-caster statistic.
    EXPECT_EQ(Device().GetFrameStats().draw.coreCounter - castersBefore,
              m_Cull.cullingParameters.excludeLightmappedShadowCasters ? 1 : 2);

    // Two splits share one map side by side.
    g_GraphicsCaps.hasShadowCollectorPass = true;
    // Takes effect at the next RenderShadowMap without another Prepare, because the cascade count
    // comes from the service lambda.
    s_ForwardTestCascades = 2;
    map = RenderShadowMap(m_Cull, m_Results.activeLights.lights[0], receivers, matrices);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetWidth(), map->GetHeight() * 2);
    EXPECT_EQ(m_Cull.splitCount, 2);
    ReleaseShadowMap(map);

    // Empty receivers, or a point light without cube render targets: no map.
    MinMaxAABB empty;
    empty.Init();
    EXPECT_EQ(RenderShadowMap(m_Cull, m_Results.activeLights.lights[0], empty, matrices), nullptr);
    // SetUp turned this cap on, so it is turned off just for the point light, the second light
    // added, which needs a cube map.
    g_GraphicsCaps.hasRenderToCubemap = false;
    EXPECT_EQ(RenderShadowMap(m_Cull, m_Results.activeLights.lights[1], receivers, matrices), nullptr);
    // Holds only if both maps were given back and neither refused call kept a texture.
    EXPECT_EQ(pool.GetTakenCount(), 0u);
}
// What a draw is made with, taken at every draw: the last value of every
// state the device was given (the logged setters, with the two no-ops a
// prepared list adds - combiners left as they are, no program again - read
// as what they leave) and the built-in values. Counts the prepared lists.
class DrawStateProbeDevice : public RecordingNullGfxDevice
{
public:
    // One text per draw, in draw order, so two runs can be compared draw by draw.
    std::vector<std::string> draws;
    int preparedLists = 0;
    size_t preparedRecords = 0;

    // m_Seen is a position in the call log and must go back to zero together with it; a stale one
    // would skip the first calls of the next run. Emptying m_Last makes each run start with no
    // known state, so a snapshot holds only what that run has set.
    void Reset()
    {
        ClearCalls();
        m_Seen = 0;
        m_Last.clear();
        draws.clear();
        preparedLists = 0;
        preparedRecords = 0;
    }

    void BeforeDrawCall(bool immediateMode) override
    {
        RecordingNullGfxDevice::BeforeDrawCall(immediateMode);
        const std::vector<std::string>& calls = GetCalls();
        // Takes in only the calls logged since the previous draw; m_Last carries the older state
        // forward.
        for (; m_Seen < calls.size(); ++m_Seen)
            Note(calls[m_Seen]);
        std::string snapshot;
        // The map is ordered by key, so the text does not depend on the order in which the states
        // were set, nor on how often.
        for (const auto& [key, line] : m_Last)
            snapshot += line + "\n";
        // Shader constants do not show up as state lines, so their bytes are added as they are.
        // The comparison is exact: a matrix that differs in its last bit makes the draws differ.
        const BuiltinShaderParamValues& values = GetBuiltinParamValues();
        AppendBytes(snapshot, values.vectors, sizeof(values.vectors));
        AppendBytes(snapshot, values.matrices, sizeof(values.matrices));
        AppendBytes(snapshot, values.instanceVectors, sizeof(values.instanceVectors));
        draws.push_back(snapshot);
    }

    void DrawPrepared(const GfxPreparedDraw* records, size_t count) override
    {
        // Counted before the base class takes over. The snapshots rely on the base reaching
        // BeforeDrawCall for each record, so that prepared draws appear in the list like the
        // others.
        ++preparedLists;
        preparedRecords += count;
        RecordingNullGfxDevice::DrawPrepared(records, count);
    }

private:
    void Note(const std::string& line)
    {
        // The name in front of the bracket normally serves as the key, so a later call of the same
        // setter replaces the earlier one. Draws and the making or deleting of objects are not
        // state; rfind with position 0 tests for a prefix.
        const std::string op = line.substr(0, line.find('('));
        if (op == "Draw" || op == "BeforeDrawCall" || op.rfind("Create", 0) == 0 || op.rfind("Delete", 0) == 0)
            return;
        // Leaving this line out keeps the previous combiners in m_Last, which is the state the
        // device still has after the call.
        if (op == "SetTextureCombinersThreadable" && line.find("combiners#0") != std::string::npos)
            return;
        std::string key = op, value = line;
        // Keeps the text from the first comma on, which drops the first argument. The line must
        // contain a comma, since substr throws when find reports none.
        if (op == "SetShadersThreadable") // the programs; channels matter only with one
            value = op + line.substr(line.find(','));
        // These setters hold one value for each first argument. A line that begins with
        // "SetTexture(1," is stored under "SetTexture(1" and does not replace the texture of slot
        // 0.
        if (op == "SetLight" || op == "SetTexture")
            key = line.substr(0, line.find(','));
        m_Last[key] = value;
    }

    static void AppendBytes(std::string& out, const void* data, size_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        // Two hex digits and the terminating null.
        char hex[3];
        for (size_t i = 0; i < size; ++i)
        {
            std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
            out += hex;
        }
    }

    size_t m_Seen = 0;
    std::map<std::string, std::string> m_Last;
};

// Runs the loops with prepared lists off and on, on a device that records the state of each draw.
// It adds the mesh renderer classes to the engine and replaces the device through MakeDevice.
class PreparedLoopTest : public ForwardLoopTest
{
protected:
    void SetUp() override
    {
        m_SavedClasses = s_RegisterMoreTestClasses;
        // Has to be set before the base SetUp, because the hook is called while the engine starts
        // there.
        s_RegisterMoreTestClasses = &RegisterMeshRenderingClasses;
        ForwardLoopTest::SetUp();
    }
    void TearDown() override
    {
        // Takes the batching override away again, as the last case of a test may have left one.
        SetDynamicBatchingOverrideForTests(-1);
        ForwardLoopTest::TearDown();
        s_RegisterMoreTestClasses = m_SavedClasses;
    }
    // A mesh renderer (drawn through the collector) of the test mesh.
    BaseRenderer& AddMeshRenderer(Kelto::Material* material, const Vector3f& position)
    {
        Kelto::GameObject* go = Kelto::CreateGameObject("shown", {"Transform", "MeshFilter", "MeshRenderer"});
        go->GetTransform()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Kelto::Material>(material), 0);
        // Handles the pending renderer changes before AddVisible copies the transform info into
        // the node.
        Renderer::ProcessUpdateQueue();
        return AddVisible(renderer);
    }
    void (*m_SavedClasses)() = nullptr;

    // Called by the base SetUp, so the probe is in place before anything is drawn. The cast in
    // Probe relies on this type.
    std::unique_ptr<RecordingNullGfxDevice> MakeDevice() override
    {
        return std::make_unique<DrawStateProbeDevice>();
    }
    DrawStateProbeDevice& Probe() { return static_cast<DrawStateProbeDevice&>(Device()); }

    void RunLoop(bool vertexLit)
    {
        if (vertexLit)
            DoVertexLitRenderLoop(*m_Loop, m_Loop->opaqueObjects, true, m_Results.activeLights, false, false);
        else
            DoForwardShaderRenderLoop(*m_Loop, m_Loop->opaqueObjects, true, false, nullptr, m_Results.activeLights,
                                      false, false);
    }
};

// Runs of plain draws under a fixed-function pass go out as prepared lists;
// lightmapped objects, objects with custom properties, draws the collector
// batches and additive passes keep the per-object path. Either way every draw is made with the state the
// per-object path gives it.
TEST_F(PreparedLoopTest, PlainRunsDrawPreparedWithThePerObjectPathsState)
{
    const char kAlways[] = "Shader \"U\" { SubShader { Pass { } } }";
    const char kBlended[] = "Shader \"B\" { SubShader { Pass { Blend One One ZWrite Off Cull Front } } }";
    // prepared is the number of records expected with prepared lists on, draws the number of draws
    // in either mode. Three objects under one plain pass give 3 and 3. The batching collector
    // merges them into one draw and leaves nothing to prepare. Base and additive passes make 3
    // times 2, or 6, draws, none of them prepared.
    const struct
    {
        const char* name;
        const char* shader;
        bool vertexLit;
        bool pointLight;
        std::function<void(BaseRenderer&, int)> change;
        size_t prepared;
        int draws;
        int meshRenderers = -1; // -1: intermediate renderers; else dynamic batching on (1) or off (0)
    } kCases[] = {
        {"always pass", kAlways, false, false, nullptr, 3, 3},
        {"mesh renderers, dynamic batching off", kAlways, false, false, nullptr, 3, 3, 0},
        {"mesh renderers the collector batches", kAlways, false, false, nullptr, 0, 1, 1},
        {"blended, culled front", kBlended, false, false, nullptr, 3, 3},
        {"scaled objects", kAlways, false, false,
         [](BaseRenderer& r, int i) {
             // The three objects get different x scales, 2, 3 and 4, so a list that reused one
             // object's matrix or scale would show up in the snapshots.
             r.m_TransformInfo.worldMatrix.Get(0, 0) = float(i + 2);
             r.m_TransformInfo.transformType = 2;
         },
         3, 3},
        {"lightmapped", kAlways, false, false, [](BaseRenderer& r, int) { r.m_LightmapIndex = 0; }, 0, 3},
        {"custom properties on the last", kAlways, false, false,
         [](BaseRenderer& r, int i) {
             // Only the third object gets properties, so the first two still form a run: 2
             // records, 3 draws.
             if (i != 2)
                 return;
             IntermediateRenderer& own = static_cast<IntermediateRenderer&>(r);
             // The property is stored and the block attached to the renderer before the hash is
             // renewed, so that the hash matches what will be drawn.
             own.GetPropertyStorage().AddPropertyFloat(7, 0.5f);
             r.m_CustomProperties = &own.GetPropertyStorage();
             r.UpdatePropertyBlockHash();
         },
         2, 3},
        // Objects of two passes break the run at each object: lone records
        // draw as the per-object path does.
        {"base and additive passes", kForwardBaseAndAdd, false, true, nullptr, 0, 6},
        {"vertex lit", kVertexOnly, true, true, nullptr, 3, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_Objects.Clear(0);
        m_Results.nodes.clear();
        m_Results.activeLights.lights.clear();
        m_Results.activeLights.hasMainLight = false;
        // Set before the renderers are made; -1 leaves batching without an override for the cases
        // with intermediate renderers.
        SetDynamicBatchingOverrideForTests(c.meshRenderers);
        // A material per object would break the run at each object, as a list needs draws that
        // share their set-up.
        Kelto::Material* material = NewMaterial(NewShader(c.shader)); // one pass set-up for all
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f position(float(i) - 1, 0, 5);
            BaseRenderer& renderer = c.meshRenderers >= 0 ? AddMeshRenderer(material, position)
                                                          : AddObject(c.shader, position, false, material);
            if (c.change)
            {
                c.change(renderer, i);
                // AddVisible copied the transform info before the change, so the node needs the
                // new one.
                m_Results.nodes.back().transformInfo = renderer.m_TransformInfo;
            }
        }
        if (c.pointLight)
            AddLight(kLightPoint, Vector3f(0, 0, 4), 5, false);
        Prepare(false);

        std::vector<std::string> draws[2];
        size_t records[2] = {};
        int lists[2] = {};
        // Run 0 only warms up: its results share slot 0 with run 2, which overwrites them. What is
        // compared is run 1, prepared, with run 2, not prepared, both made when the pass states
        // already exist, so first-use calls cannot differ between them.
        for (int run = 0; run < 3; ++run) // the first makes the passes' states
        {
            const bool prepared = run == 1;
            m_Loop->usePreparedDraws = prepared;
            Probe().Reset();
            // The loop's counter goes on from run to run, so the increase is compared with the
            // records that reached the device.
            const uint64_t before = m_Loop->preparedDrawCount;
            RunLoop(c.vertexLit);
            EXPECT_EQ(m_Loop->preparedDrawCount - before, Probe().preparedRecords);
            draws[prepared] = Probe().draws;
            records[prepared] = Probe().preparedRecords;
            lists[prepared] = Probe().preparedLists;
        }
        EXPECT_EQ(records[1], c.prepared);
        EXPECT_EQ(lists[1], c.prepared ? 1 : 0); // each run is one list
        EXPECT_EQ(records[0], 0u);
        EXPECT_EQ(lists[0], 0);
        EXPECT_EQ(int(draws[0].size()), c.draws);
        // Stops here on a mismatch, because the loop below indexes both lists by the same number.
        ASSERT_EQ(draws[1].size(), draws[0].size());
        for (size_t i = 0; i < draws[0].size(); ++i)
            EXPECT_EQ(draws[1][i], draws[0][i]) << "draw " << i;
    }
    m_Loop->usePreparedDraws = true;
}
} // namespace
