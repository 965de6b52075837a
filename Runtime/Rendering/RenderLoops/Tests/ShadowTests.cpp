// Shadows with the recording null device: the caster planes of a light, the
// caster search and its split masks, the shadow keywords, fade and blur
// values, and the shadow-map layout and its empty cases.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Shadows/CullingOutput.h"
#include "Runtime/Rendering/Shadows/ShadowCasters.h"
#include "Runtime/Rendering/Shadows/ShadowKeywords.h"
#include "Runtime/Rendering/Shadows/ShadowMapLayout.h"
#include "Runtime/Rendering/RenderLoops/ShadowMaps.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingServices.h"
#include "Runtime/Rendering/SceneNode.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywordRegistry.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>
#include <limits>
#include <string>

namespace
{
// The lambdas installed by SetUp capture nothing, so they read these file-level values. They are
// read at each call, which lets a test change a setting halfway through; SetUp restores the
// defaults for the next test.
int s_ShadowTestProjection = 1;
int s_ShadowTestShadows = 2;
float s_ShadowTestDistance = 50;

// A camera at the origin looking down -z: 60 degrees, aspect 1.5, 0.3 to 100.
struct TestFrustum
{
    // With the camera at the origin and no rotation, view space and world space coincide. The
    // planes and the inverse therefore come from the projection alone, without a view matrix.
    Plane planes[6];
    Matrix4x4f clipToWorld;

    TestFrustum()
    {
        Matrix4x4f projection;
        projection.SetPerspective(60, 1.5f, 0.3f, 100);
        ExtractProjectionPlanes(projection, planes);
        InvertMatrix4x4General(projection, clipToWorld);
    }
};

bool IsFrustumPlane(const TestFrustum& frustum, const Plane& plane)
{
    for (const Plane& p : frustum.planes)
    {
        // Only the directions are compared, not the distances. For unit normals a dot product
        // within 1e-4 of 1 means an angle below about 0.8 degrees. Near and far plane have
        // opposite normals and are not mistaken for each other.
        if (std::fabs(Dot(p.m_Normal, plane.m_Normal) - 1) < 1e-4f)
            return true;
    }
    return false;
}

class ShadowTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        // Starts from a copy of the current services, so only the three shadow settings differ
        // from what the base fixture set up.
        RenderingServices services = GetRenderingServices();
        services.getShadowProjection = [] { return s_ShadowTestProjection; };
        services.getShadows = [] { return s_ShadowTestShadows; };
        services.getShadowDistance = [] { return s_ShadowTestDistance; };
        m_Services = std::make_unique<ScopedRenderingServices>(services);
        s_ShadowTestProjection = 1;
        s_ShadowTestShadows = 2;
        s_ShadowTestDistance = 50;
        // Tests switch capabilities in this global structure, so TearDown writes the saved copy
        // back.
        m_SavedCaps = g_GraphicsCaps;
        if (!GetTemporaryRenderTexturePool())
        {
            CreateTemporaryRenderTexturePool();
            // Remembers that this fixture made the pool. TearDown destroys it only then and leaves
            // a pool that existed before alone.
            m_OwnPool = true;
        }
    }

    void TearDown() override
    {
        if (m_OwnPool)
            DestroyTemporaryRenderTexturePool();
        g_GraphicsCaps = m_SavedCaps;
        // The override ends before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_Services.reset();
        FrameRenderTest::TearDown();
    }

    std::unique_ptr<ScopedRenderingServices> m_Services;
    GraphicsCaps m_SavedCaps;
    bool m_OwnPool = false;
};

TEST(ShadowCasterPlanesTest, PlanesFollowTheLight)
{
    const TestFrustum frustum;
    // All six entries are false, so no frustum plane is left out of the calculation.
    const bool noSkip[6] = {};
    ShadowCasterCullPlanes out;

    // A point light inside the frustum: the six planes, no silhouette edges.
    CalculateShadowCasterCullPlanes(frustum.planes, frustum.clipToWorld, Vector3f(0, 0, 0), kLightPoint,
                                    Vector3f(0.2f, 0.1f, -5), noSkip, 1, 1, out);
    EXPECT_EQ(out.count, 6);

    // Shining along the view: only the far plane faces the light; the side
    // planes all face alike, so no edge between two side planes, only the
    // four far-plane edges.
    CalculateShadowCasterCullPlanes(frustum.planes, frustum.clipToWorld, Vector3f(0, 0, 0), kLightDirectional,
                                    Vector3f(0, 0, -1), noSkip, 1, 1, out);
    ASSERT_EQ(out.count, 5);
    // The kept far plane comes first. The other four run through its edges along the light,
    // parallel to the z axis, while the frustum's side planes lean away from that axis (top and
    // bottom by 30 degrees), so their normals cannot match.
    EXPECT_TRUE(IsFrustumPlane(frustum, out.planes[0]));
    for (int i = 1; i < out.count; ++i)
        EXPECT_FALSE(IsFrustumPlane(frustum, out.planes[i])) << i;

    // Many lights: never more than ten planes, and some reach the cap.
    int capped = 0;
    // A grid of 7 * 7 * 7 = 343 light positions, up to 120 units sideways and 180 along the view,
    // puts lights inside the frustum, beside it, behind the camera and beyond the far plane.
    for (int x = -3; x <= 3; ++x)
    {
        for (int y = -3; y <= 3; ++y)
        {
            for (int z = -3; z <= 3; ++z)
            {
                CalculateShadowCasterCullPlanes(frustum.planes, frustum.clipToWorld, Vector3f(0, 0, 0),
                                                kLightPoint, Vector3f(x * 40.0f, y * 40.0f, z * 60.0f), noSkip, 1,
                                                1, out);
                EXPECT_LE(out.count, kMaxCullingPlanes);
                capped += out.count == kMaxCullingPlanes;
            }
        }
    }
    // Proves that the loop reached the limit at least once; otherwise the upper bound above could
    // hold without ever being tested.
    EXPECT_GT(capped, 0);
}

TEST(ShadowMapLayoutTest, SizesSplitsAndGrid)
{
    // Both 7782 and 1824 are 3.8 times the larger view side, 2048 and 480. The result is rounded
    // to a power of two, limited by memory and buffer size, then shifted: 2048 >> 3 = 256. The
    // second and third rows lower one limit each and both end at 2048. Type 2 is also held by the
    // cube map limit, 128 in the seventh row.
    const struct
    {
        int type;
        float w, h, rectW, rectH;
        int shift;
        float memory;
        int maxBuffer, maxCube, expected;
    } kSizes[] = {
        {1, 1536, 2048, 1, 1, 0, 512, 8192, 1024, 4096}, // 7782 -> 8192, capped
        {1, 1536, 2048, 1, 1, 0, 256, 8192, 1024, 2048},
        {1, 1536, 2048, 1, 1, 0, 512, 2048, 1024, 2048},
        {1, 480, 320, 1, 1, 3, 512, 4096, 1024, 256},    // 1824 -> 2048 >> 3
        {1, 10, 10, 1, 1, 3, 512, 4096, 1024, 32},       // minimum
        {0, 480, 320, 0.25f, 0.5f, 0, 512, 4096, 1024, 512},
        {2, 480, 320, 0.25f, 0.5f, 0, 512, 4096, 128, 128},
        {2, 480, 320, 0.01f, 0.01f, 0, 512, 4096, 1024, 16},
        {3, 480, 320, 1, 1, 0, 512, 4096, 1024, 128},
    };
    for (const auto& c : kSizes)
    {
        ShadowMapSizeInput input;
        input.lightType = c.type;
        input.viewWidth = c.w;
        input.viewHeight = c.h;
        input.rectWidth = c.rectW;
        input.rectHeight = c.rectH;
        input.resolutionShift = c.shift;
        input.videoMemoryMB = c.memory;
        input.maxRenderBufferSize = c.maxBuffer;
        input.maxCubeMapSize = c.maxCube;
        EXPECT_EQ(CalculateShadowMapSize(input), c.expected) << c.type << " " << c.w << "x" << c.h;
    }

    EXPECT_EQ(GetShadowSplitCount(true, true, true, 4), 1); // orthographic camera
    // Clearing the third argument alone reduces four requested splits to one, as clearing the
    // first does below.
    EXPECT_EQ(GetShadowSplitCount(true, false, false, 4), 1);
    // Three splits are not offered: a request for 3 falls back to 2, while 4 stays 4.
    EXPECT_EQ(GetShadowSplitCount(true, false, true, 3), 2);
    EXPECT_EQ(GetShadowSplitCount(true, false, true, 4), 4);
    EXPECT_EQ(GetShadowSplitCount(false, false, true, 4), 1);

    float distances[5], fractions[5];
    // Each split is twice as long as the one before. From 1 to 31 with two splits the 30 units
    // divide 10 to 20, so the borders are 11 and 31. The entry after the last border lies 10
    // percent beyond the end.
    CalculateSplitDistances(2, 1, 31, distances, fractions);
    EXPECT_FLOAT_EQ(distances[1], 11);
    EXPECT_FLOAT_EQ(distances[2], 31);
    EXPECT_FLOAT_EQ(distances[3], 31 * 1.1f);
    // Four splits of 15 units have lengths 1, 2, 4 and 8, which puts the borders at 1, 3, 7 and
    // 15.
    CalculateSplitDistances(4, 0, 15, distances, fractions);
    EXPECT_FLOAT_EQ(distances[1], 1);
    EXPECT_FLOAT_EQ(distances[3], 7);

    int columns, rows;
    GetShadowSplitGrid(2, columns, rows);
    // Packs both numbers into one comparison: 21 means two columns and one row, 22 below means two
    // of each.
    EXPECT_EQ(columns * 10 + rows, 21);
    GetShadowSplitGrid(4, columns, rows);
    EXPECT_EQ(columns * 10 + rows, 22);
}

// Lists the enabled keywords in the order of kNames, not in the order they were switched on, so
// the expected strings must follow that order. Each name loses its first eight characters, the
// length of "SHADOWS_".
std::string EnabledShadowKeywords()
{
    static const char* const kNames[] = {"SHADOWS_OFF",  "SHADOWS_DEPTH",         "SHADOWS_SCREEN", "SHADOWS_CUBE",
                                         "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"};
    std::string out;
    for (const char* name : kNames)
    {
        if (IsShaderKeywordEnabled(gShaderKeywords, ShaderKeywordRegistry::GetOrCreate(name)))
            out += std::string(out.empty() ? "" : " ") + (name + 8);
    }
    return out;
}

TEST_F(ShadowTest, KeywordsPerLightKindAndQuality)
{
    // SOFT needs both shadow type 2 and the soft flag. Type 2 lights use CUBE and never show
    // NATIVE, even when the capability is set. SPLIT_SPHERES appears only for type 1 lights with
    // projection 1: the type 0 rows also have projection 1 but lack it.
    const struct
    {
        int lightType, shadowType;
        bool screen, soft, native;
        int projection;
        const char* expected;
    } kCases[] = {
        {2, 1, false, true, false, 1, "CUBE"},
        {2, 2, false, true, true, 1, "CUBE SOFT"},
        {2, 2, false, false, false, 1, "CUBE"},
        {0, 1, false, true, false, 1, "DEPTH"},
        {0, 1, false, true, true, 1, "DEPTH NATIVE"},
        {1, 2, false, true, false, 1, "DEPTH SOFT SPLIT_SPHERES"},
        {1, 2, false, true, false, 0, "DEPTH SOFT"},
        {1, 1, true, true, false, 1, "SCREEN SPLIT_SPHERES"},
        {1, 1, true, true, true, 0, "SCREEN NATIVE"},
    };
    for (const auto& c : kCases)
    {
        g_GraphicsCaps.hasNativeShadowMaps = c.native;
        // Fixed for each case so that the result does not depend on the capabilities the device
        // reported.
        g_GraphicsCaps.hasShadowCollectorPass = false;
        s_ShadowTestProjection = c.projection;
        // Keywords are global and are not cleared between cases. The exact comparison therefore
        // also checks that each call switches off what the previous case left on, such as SOFT
        // between the second and third case.
        SetShadowsKeywords(c.lightType, c.shadowType, c.screen, c.soft);
        EXPECT_EQ(EnabledShadowKeywords(), c.expected) << c.lightType << " " << c.shadowType;
    }
    // Follows a case that ended with SCREEN and NATIVE, so both must be gone and only OFF left.
    SetNoShadowsKeywords();
    EXPECT_EQ(EnabledShadowKeywords(), "OFF");
}

TEST_F(ShadowTest, BlurScaleFadeAndShadowDistanceZero)
{
    // The values fit the width divided by 512 and kept between 1 and 2: 800 / 512 = 1.5625, while
    // 480 falls below the range and 2048 goes above it.
    EXPECT_FLOAT_EQ(GetShadowBlurScale(480, 320), 1);
    EXPECT_FLOAT_EQ(GetShadowBlurScale(2048, 1536), 2);
    EXPECT_FLOAT_EQ(GetShadowBlurScale(800, 600), 1.5625f);

    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    std::string error;
    Camera& camera = *static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    Vector4f data, center;
    s_ShadowTestProjection = 0;
    EXPECT_FALSE(ComputeShadowFadeParams(camera, 0.75f, data, center));
    // One minus the strength passed in: 1 - 0.75.
    EXPECT_FLOAT_EQ(data.x, 0.25f);
    EXPECT_FLOAT_EQ(data.y, camera.GetFar() / 50);
    // The last two values describe a line over distance, d * z + w. With shadow distance 50 it
    // gives 40 / 10 - 4 = 0 and 50 / 10 - 4 = 1, so the shadows fade over the last fifth of the
    // distance.
    EXPECT_FLOAT_EQ(data.z, 1 / 10.0f);
    EXPECT_FLOAT_EQ(data.w, -4);
    EXPECT_EQ(center.w, 0);

    // At distance 0 the far plane divided by the distance becomes infinite. A slope of 0 with an
    // offset of 1 makes the fade complete everywhere, so no division by a zero-length fade range
    // reaches the result.
    s_ShadowTestDistance = 0;
    EXPECT_FALSE(AreSoftShadowsEnabled());
    ComputeShadowFadeParams(camera, 1, data, center);
    EXPECT_EQ(data.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(data.z, 0);
    EXPECT_EQ(data.w, 1);
    // Soft shadows must come back first, so that the capability set next is the only cause of the
    // final false.
    s_ShadowTestDistance = 50;
    EXPECT_TRUE(AreSoftShadowsEnabled());
    g_GraphicsCaps.noSoftShadows = true;
    EXPECT_FALSE(AreSoftShadowsEnabled());
}
// A renderer with two material slots (intermediate renderers have one).
class TwoMaterialTestRenderer : public MeshIntermediateRenderer
{
public:
    int GetMaterialCount() const override { return 2; }
    // Index 0 gives the first material and any other index the second.
    PPtr<Kelto::Material> GetMaterial(int index) const override { return index ? m_Second : m_First; }
    PPtr<Kelto::Material> m_First, m_Second;
};

// One part per material whose shader has a caster pass; a caster with a
// part in split i's reach keeps bit i of its split mask.
TEST_F(ShadowTest, CasterPartsAndSplitMasks)
{
    Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
    std::string error;
    Camera& camera = *static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
    CullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    TwoMaterialTestRenderer renderer;
    // The first shader has a ShadowCaster pass and the second has none, so the two material slots
    // must yield a single part.
    renderer.m_First = NewMaterial(NewShader("Shader \"C\" { SubShader { Pass { } "
                                                "Pass { Tags { \"LIGHTMODE\" = \"ShadowCaster\" } } } }"));
    renderer.m_Second = NewMaterial(NewShader("Shader \"N\" { SubShader { Pass { } } }"));
    SceneNode node;
    node.renderer = &renderer;
    const AABB bounds(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    // The list holds the addresses of the local box and node, which therefore have to outlive the
    // parameters. It is filled before SetupShadowCullData receives them.
    parameters.nodeLists[kCameraIntermediate] = {&bounds, &node, 1};
    ShadowCullData data;
    SetupShadowCullData(camera, camera.GetPosition(), nullptr, 0, false, parameters, data);
    CullingOutput visible;
    // Stands in for a culling run: entry 0 of the intermediate list is marked visible by hand. The
    // index array needs its space reserved before it is written.
    visible.visible[kCameraIntermediate].Reserve(1);
    visible.visible[kCameraIntermediate].indices[0] = 0;
    visible.visible[kCameraIntermediate].size = 1;
    Kelto::GameObject* lightObject = Kelto::CreateGameObjectWithName("light");
    Light& light = *static_cast<Light*>(Kelto::AddComponent(*lightObject, Light::kClassID, &error));
    light.SetType(kLightDirectional);
    std::vector<ShadowCaster> casters;
    std::vector<ShadowCasterPart> parts;
    MinMaxAABB casterBounds;
    casterBounds.Init();
    CollectShadowCasterParts(light, data, visible, casterBounds, casters, parts);
    ASSERT_EQ(casters.size(), 1u);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].material, renderer.m_First.Dereference());

    // Split spheres side by side across the light (projection 1).
    ShadowSplitSphere splits[2];
    // The first split covers depths from the near distance to 10 and the second from 10 to the
    // shadow distance. Their spheres sit at depths 5 and 15, each inside its own range.
    splits[0] = {true, Vector3f(0, 0, 5), 1.5f, data.projectionNear, 10};
    splits[1] = {true, Vector3f(8, 0, 15), 1.5f, 10, data.shadowDistance};
    const struct
    {
        Vector3f center;
        // Mask 1 is split 0, mask 2 is split 1 and 0 is neither. The third box spans x from 3.5 to
        // 4.5, between the first sphere, which ends at 1.5, and the second, which starts at 6.5.
        uint32_t mask;
    } kCasters[] = {{Vector3f(0, 0, 5), 1}, {Vector3f(8, 0, 15), 2}, {Vector3f(4, 0, 5), 0}};
    for (const auto& c : kCasters)
    {
        const AABB casterBox(c.center, Vector3f(0.5f, 0.5f, 0.5f));
        // A new caster for each case, so no mask carries over from the case before.
        std::vector<ShadowCaster> one = {ShadowCaster{&renderer, &casterBox, 0, 1, 1}};
        s_ShadowTestProjection = 1;
        AssignCastersToSplits(one, splits, 2, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), data);
        // The first check wants the expected bit set, the second wants the other of the two split
        // bits clear. For mask 0 the first always holds and the second does the work. Bits above
        // the two splits are ignored.
        EXPECT_EQ(one[0].splitMask & c.mask, c.mask) << c.center.x;
        EXPECT_EQ(one[0].splitMask & ~c.mask & 3u, 0u) << c.center.x;
    }
    // One split without sphere projection: every caster keeps mask 1.
    std::vector<ShadowCaster> one = {ShadowCaster{&renderer, &bounds, 0, 1, 1}};
    s_ShadowTestProjection = 0;
    AssignCastersToSplits(one, splits, 1, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), data);
    EXPECT_EQ(one[0].splitMask, 1u);
}
} // namespace
