// Light culling of a camera and the per-object light selection.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/ActiveLights.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/ForwardLightsBlock.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>

namespace
{
// Fixture for tests that put real light components in the scene and look at what culling makes of
// them. MakeLight creates a light on its own object, and Cull gathers the lights through a
// temporary camera and returns their entries. The entries point at the lights, so the lights have
// to outlive them. A test that culls several times must destroy the lights of one case before the
// next, or they would be gathered again.
class LightCullingTest : public RenderingTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and the window service is installed on top of it. The
        // fixed 400 by 300 window keeps the camera's results independent of any real window.
        RenderingTest::SetUp();
        RenderingServices services;
        services.getWindowRect = [] { return Rectf(0, 0, 400, 300); };
        m_Services = std::make_unique<ScopedRenderingServices>(services);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the scoped services go while the base fixture is
        // still up.
        m_Services.reset();
        RenderingTest::TearDown();
    }

    // The returned light belongs to the game object made here; a caller removes both by destroying
    // that object's hierarchy. With the default rotation the light shines along +z, the way the
    // camera looks.
    Light& MakeLight(int32_t type, const Vector3f& position, float range = 10, float intensity = 1,
                     const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("light");
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
        std::string error;
        Light* light = static_cast<Light*>(Kelto::AddComponent(*go, Light::kClassID, &error));
        EXPECT_NE(light, nullptr) << error;
        light->SetType(type);
        light->SetRange(range);
        light->SetIntensity(intensity);
        return *light;
    }

    // The lights seen by a camera at the origin looking along +z.
    ActiveLights Cull(bool orthographic)
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        // The projection is chosen before anything is read from the camera, because the culling
        // parameters and the clip matrix both follow from it.
        camera->SetOrthographic(orthographic);
        CullingParameters parameters;
        camera->CalculateCullingParameters(parameters);
        LightCullingCamera view;
        view.position = camera->GetPosition();
        view.forward = camera->GetViewDirection();
        view.nearPlane = camera->GetNear();
        view.farPlane = camera->GetFar();
        view.worldToClip = camera->GetWorldToClipMatrix();
        ActiveLights lights;
        CullLights(parameters, view, lights);
        // The view holds the values it needs and the culling is finished, so the camera can go.
        // This keeps one camera per call from piling up in the scene; the lights stay, as the
        // result refers to them.
        Kelto::DestroyGameObjectHierarchy(*go);
        return lights;
    }

private:
    std::unique_ptr<ScopedRenderingServices> m_Services;
};

TEST_F(LightCullingTest, MainDirectionalLightIsTheMostImportant)
{
    struct Case
    {
        float intensities[3];
        int32_t renderModes[3];
        bool shadows[3];
        // Directional entries in order, by light number.
        std::vector<int> order;
        bool hasMain;
    };
    // The first row shows that equal lights keep their order, the second that the brighter one
    // leads. In the third, light 1 has intensity 5 but render mode 2, not important, so light 0
    // stays the main light. In the fourth, a light of 0.1 with shadows beats two of 1 without. In
    // the last, all three are not important and there is no main light. Behind the first entry the
    // others keep the order in which they were made.
    const Case cases[] = {
        {{1, 1, 0.5f}, {0, 0, 0}, {false, false, false}, {0, 1, 2}, true},
        {{1, 2, 0.5f}, {0, 0, 0}, {false, false, false}, {1, 0, 2}, true},
        {{1, 5, 0.5f}, {0, 2, 0}, {false, false, false}, {0, 1, 2}, true},
        {{1, 1, 0.1f}, {0, 0, 0}, {false, false, true}, {2, 0, 1}, true},
        {{1, 1, 1}, {2, 2, 2}, {false, false, false}, {0, 1, 2}, false},
    };
    for (const Case& c : cases)
    {
        Light* lights[3];
        for (int i = 0; i < 3; ++i)
        {
            lights[i] = &MakeLight(kLightDirectional, Vector3f(0, 0, 0), 10, c.intensities[i]);
            lights[i]->SetRenderMode(c.renderModes[i]);
            lights[i]->GetShadowSettingsForWrite().m_Type = c.shadows[i] ? 1 : 0;
        }
        const ActiveLights active = Cull(false);
        EXPECT_EQ(active.hasMainLight, c.hasMain);
        // An assertion, because the loop below indexes three entries.
        ASSERT_EQ(active.numDirLights, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(active.lights[size_t(i)].light, lights[c.order[size_t(i)]]) << i;
        // Without this the next case would find six directional lights instead of three.
        for (Light* light : lights)
            Kelto::DestroyGameObjectHierarchy(*light->GetGameObjectPtr());
    }
}

TEST_F(LightCullingTest, LocalLightsAreVisibleOffScreenOrDropped)
{
    struct Case
    {
        bool orthographic;
        int32_t type;
        Vector3f position;
        float range;
        float intensity;
        // -1 dropped, 0 off screen, 1 visible.
        int expected;
        float fade;
    };
    const float nearPlane = 0.3f;
    // In the orthographic rows the fade of a point light falls from 1, where its sphere just
    // touches the near plane, to 0 one further range away. At 15 behind the plane with range 10 it
    // is 1 - (15 - 10) / 10 = 0.5, at 11.5 it is 0.85, and at 20.5 the light is past twice its
    // range and dropped. Intensity 0.005 drops a light even in full view.
    const Case cases[] = {
        {true, kLightPoint, Vector3f(0, 0, nearPlane - 15), 10, 1, 0, 0.5f},
        {true, kLightPoint, Vector3f(0, 0, nearPlane - 20.5f), 10, 1, -1, 0},
        {true, kLightPoint, Vector3f(0, 0, 5), 10, 1, 1, 1},
        {true, kLightPoint, Vector3f(0, 0, 5), 10, 0.005f, -1, 0},
        // A spot of range 10 and angle 60 culls with radius 10 / cos 30 = 11.547: the
        // sphere reaches, but its cone lies behind the near plane.
        {true, kLightSpot, Vector3f(0, 0, nearPlane - 11.5f), 10, 1, 0, 1},
        {true, kLightPoint, Vector3f(0, 0, nearPlane - 11.5f), 10, 1, 0, 0.85f},
        // Behind a perspective camera, touching the frustum only behind the eye.
        {false, kLightPoint, Vector3f(0, 0, -2), 1.2f, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.type, c.position, c.range, c.intensity);
        // The culling radius worked out in the table holds for this angle, whose half is 30
        // degrees.
        if (c.type == kLightSpot)
            light.SetSpotAngle(60);
        const ActiveLights active = Cull(c.orthographic);
        // Spot and point counts are added up so that one expected value serves both types; each
        // case has a single light, so the sums are 0 or 1.
        const int visible = active.numSpotLights + active.numPointLights;
        const int offscreen = active.numOffScreenSpotLights + active.numOffScreenPointLights;
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.position.z);
        EXPECT_EQ(visible, c.expected == 1 ? 1 : 0);
        EXPECT_EQ(offscreen, c.expected == 0 ? 1 : 0);
        // A dropped light has no entry at all, so the entry can be looked at only in the other two
        // cases.
        if (c.expected >= 0)
        {
            ASSERT_EQ(active.lights.size(), 1u);
            EXPECT_NEAR(active.lights[0].visibilityFade, c.fade, 1e-4f);
            EXPECT_EQ(active.lights[0].isOffscreenVertexLight, c.expected == 0);
        }
        // The next case culls the whole scene again and expects to find its own light alone.
        Kelto::DestroyGameObjectHierarchy(*light.GetGameObjectPtr());
    }
}

TEST_F(LightCullingTest, VisibleLightEntriesCarryRectBoundsAndShadowDecision)
{
    // With range 2 the sphere spans z = 6 to 10. It lies wholly in front of the near plane and on
    // the view axis, which is why the rect is expected in the middle and intersectsNear false.
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, 8), 2);
    point.GetShadowSettingsForWrite().m_Type = 1;
    // Automatic lightmapping, too far for shadows: kept, but baked only.
    Light& baked = MakeLight(kLightPoint, Vector3f(0, 0, 50), 2);
    baked.SetActuallyLightmapped(true);
    const ActiveLights active = Cull(false);
    // Both lights are kept and the entries follow the order of creation, so index 0 is the near
    // light and index 1 the baked one.
    ASSERT_EQ(active.numPointLights, 2);
    const ActiveLight& near = active.lights[0];
    EXPECT_TRUE(near.isVisibleInPrepass);
    EXPECT_TRUE(near.mayCastShadows) << "within the shadow distance";
    EXPECT_EQ(near.boundingBox.m_Center, Vector3f(0, 0, 8));
    // The rect is in fractions of the screen, so 0.5 is the middle whatever the window size.
    EXPECT_NEAR(near.screenRect.x + near.screenRect.width / 2, 0.5f, 1e-4f) << "centred on screen";
    EXPECT_GT(near.screenRect.width, 0.1f);
    EXPECT_FALSE(near.intersectsNear);
    const ActiveLight& far = active.lights[1];
    EXPECT_EQ(far.lightmappingForRender, kLightmappingAuto);
    EXPECT_FALSE(far.mayCastShadows);
    EXPECT_FALSE(far.isVisibleInPrepass);
    // An entry left out of the prepass carries an empty rect, so the flag has to be looked at
    // before the rect is used.
    EXPECT_EQ(far.screenRect, Rectf(0, 0, 0, 0));
}

TEST_F(LightCullingTest, PerObjectLightsTestSpotFrustumAndPointSphere)
{
    // A spot at the origin shining along +z with range 10 and angle 30.
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, 0), 10);
    // This sphere covers z = 17 to 23 on the axis, well beyond the spot's end at z = 10, so no box
    // in the table can touch both lights.
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, 20), 3);
    ActiveLights lights;
    // The entries are filled in by hand so that only the per-object step is tested. The spot comes
    // before the point light, matching the two counts, and the indices returned are positions in
    // this array: 0 is the spot, 1 the point light.
    lights.lights.resize(2);
    lights.numSpotLights = 1;
    lights.numPointLights = 1;
    const Light* sources[2] = {&spot, &point};
    for (int i = 0; i < 2; ++i)
    {
        ActiveLight& entry = lights.lights[size_t(i)];
        entry.light = const_cast<Light*>(sources[i]);
        entry.cullingMask = 0xFFFFFFFFu;
        entry.lightType = sources[i]->GetType();
        // Bounds large enough to overlap every box below, so that the finer cone and sphere tests
        // decide the result.
        entry.boundingBox = AABB(Vector3f(0, 0, 0), Vector3f(100, 100, 100));
    }
    struct Case
    {
        Vector3f position;
        float scale;
        std::vector<int32_t> expected;
    };
    // At z = 5 the cone is about 5 x tan 15 = 1.34 wide to each side, so a box starting at x = 3.5
    // misses it, and one at z = -3 is behind the spot. At z = 17.8 the box reaches into the sphere
    // that starts at 17. At 16.2 a unit box ends at 16.7 and misses, while at scale 2 it ends at
    // 17.2 and touches.
    const Case cases[] = {
        {Vector3f(0, 0, 5), 1, {0}},       {Vector3f(4, 0, 5), 1, {}},   {Vector3f(0, 0, -3), 1, {}},
        {Vector3f(0, 0, 17.8f), 1, {1}},   {Vector3f(0, 0, 16.2f), 1, {}}, {Vector3f(0, 0, 16.2f), 2, {1}},
    };
    for (const Case& c : cases)
    {
        // A unit box scaled uniformly: world matrix T * S, local bounds +-0.5, inverse scale 1 / s.
        Matrix4x4f world;
        world.SetTRS(c.position, Quaternionf(0, 0, 0, 1), Vector3f(c.scale, c.scale, c.scale));
        const AABB local(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        const AABB worldBounds(c.position, Vector3f(0.5f, 0.5f, 0.5f) * c.scale);
        std::vector<int32_t> out;
        // World bounds, local bounds, matrix and inverse scale all describe the same box and must
        // change together. Scale 2 means world extents of 1, unchanged local extents of 0.5 and an
        // inverse scale of 0.5.
        CullPerObjectLights(lights, worldBounds, local, world, kRendererMesh, 1, false, false, 1.0f / c.scale, out);
        EXPECT_EQ(out, c.expected) << c.position.x << " " << c.position.z << " x" << c.scale;
    }
    // Automatic lights are excluded for lightmapped objects unless the lightmaps are dual.
    lights.lights[0].lightmappingForRender = kLightmappingAuto;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0, 0, 5));
    std::vector<int32_t> out;
    // This box is inside the spot's cone and out of the point light's reach, so entry 0 is the one
    // candidate. The two calls below differ only in the dual lightmap flag.
    const AABB box(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
    CullPerObjectLights(lights, box, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), world, 1, 1, true, false, 1,
                        out);
    EXPECT_TRUE(out.empty());
    CullPerObjectLights(lights, box, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), world, 1, 1, true, true, 1,
                        out);
    EXPECT_EQ(out, std::vector<int32_t>{0});
}

// --- Per-object light selection.

class LightSelectionTest : public LightCullingTest
{
protected:
    // Point lights at the object's centre: importance = intensity x luminance.
    void AddPointLight(float importance, int32_t renderMode = kLightRenderAuto, int32_t lightmapping = 0)
    {
        // The colour is grey and the intensity 1, so the luminance, and with it the importance,
        // equals the number passed in. ImportanceOf can therefore read it back from the red
        // channel.
        Light& light = MakeLight(kLightPoint, Vector3f(0, 0, 0), 10, 1);
        light.SetColor(ColorRGBA(importance, importance, importance, 1));
        light.SetRenderMode(renderMode);
        AddEntry(light, lightmapping);
        ++m_Lights.numPointLights;
    }
    // The tests add directional lights before point lights, because entries are appended and the
    // array is laid out by type, as the counts describe it.
    void AddDirectionalLight(float importance, int32_t renderMode = kLightRenderAuto)
    {
        Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, 0), 10, 1);
        light.SetColor(ColorRGBA(importance, importance, importance, 1));
        light.SetRenderMode(renderMode);
        AddEntry(light, 0);
        ++m_Lights.numDirLights;
    }
    void AddEntry(Light& light, int32_t lightmapping)
    {
        ActiveLight entry;
        entry.light = &light;
        entry.cullingMask = 0xFFFFFFFFu;
        entry.lightType = light.GetType();
        entry.lightRenderMode = light.GetRenderMode();
        entry.lightmappingForRender = lightmapping;
        m_Lights.lights.push_back(entry);
    }
    // Selects among all the entries added so far for one unit box at the origin. The returned
    // block lies inside m_Buffer, so the reference is good only until the next Build, which clears
    // and refills that buffer.
    const ForwardLightsBlock& Build(const ForwardLightsSettings& settings)
    {
        // The renderer is made on first use and kept, so a test that builds many blocks still has
        // a single object.
        if (!m_Renderer)
            m_Renderer = &MakeRenderer("object");
        m_Node.renderer = m_Renderer;
        m_Node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_Node.transformInfo.localAABB = m_Node.transformInfo.worldAABB;
        std::vector<int32_t> indices;
        for (int i = 0; i < int(m_Lights.lights.size()); ++i)
            indices.push_back(i);
        m_Buffer.clear();
        // The block is found by its offset, and the pointer is formed only after the call, because
        // a vector that grows while the block is written may move its storage.
        const size_t offset =
            BuildForwardLightsBlock(m_Buffer, indices.data(), int(indices.size()), m_Lights, m_Node, settings);
        return *reinterpret_cast<const ForwardLightsBlock*>(m_Buffer.data() + offset);
    }
    float ImportanceOf(const ActiveLight* light) const { return light->light->GetColor().r; }

    ActiveLights m_Lights;
    VisibleNode m_Node;
    TestRenderer* m_Renderer = nullptr;
    std::vector<uint8_t> m_Buffer;
};

TEST_F(LightSelectionTest, CrossFadeAtThePixelLightLimit)
{
    AddPointLight(3);
    AddPointLight(9);
    AddPointLight(7);
    ForwardLightsSettings settings;
    settings.pixelLightLimit = 2;
    const ForwardLightsBlock& block = Build(settings);
    ASSERT_EQ(block.addLightCount, 2);
    // Three lights fill four places: 9 and 7 are drawn per pixel, 7 and 3 per vertex. The light at
    // the limit is in both lists because it is blended between them.
    ASSERT_EQ(block.vertexLightCount, 2);
    EXPECT_EQ(block.mainLight, nullptr);
    // The per-pixel lights come first, strongest first; the vertex lights follow from index
    // addLightCount, here 2.
    EXPECT_FLOAT_EQ(ImportanceOf(block.GetLights()[0]), 9);
    EXPECT_FLOAT_EQ(ImportanceOf(block.GetLights()[1]), 7);
    // The blend says how far the last per-pixel light stands above the first one left out: (7 - 3)
    // / (9 - 3 + 0.001) = 0.667. If the 3 rose towards 7 the blend would go to 0, so two lights
    // can trade places without a jump. The 0.001 avoids a division by zero when all are equal.
    EXPECT_NEAR(block.lastAddLightBlend, (7.0f - 3.0f) / (9.0f - 3.0f + 0.001f), 1e-6f);
    EXPECT_NEAR(block.lastAddLightBlend, 0.667f, 1e-3f);
    EXPECT_FLOAT_EQ(ImportanceOf(block.GetLights()[2]), 7) << "also the first vertex light";
    EXPECT_FLOAT_EQ(ImportanceOf(block.GetLights()[3]), 3);
}

TEST_F(LightSelectionTest, SelectionCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, int32_t>> points; // importance, render mode
        std::vector<std::pair<float, int32_t>> directionals;
        int pixelLimit;
        bool lightmapped;
        int32_t pointLightmapping;
        int pixel, vertex;
        bool main;
        bool shFromLights;
    };
    // In the first row the counts add up to three, so no light is in both lists, unlike in the
    // cross-fade test. An important light is drawn per pixel even at limit 0. Four vertex lights
    // are the most, and what is left over goes into the SH terms. In the last row the second light
    // gets no place at all: the object is lightmapped and the light is marked as automatic.
    const Case cases[] = {
        {"three equal lights, limit 1", {{1, 0}, {1, 0}, {1, 0}}, {}, 1, false, 0, 1, 2, false, false},
        {"important beyond the limit", {{1, 1}, {2, 0}}, {}, 0, false, 0, 1, 1, false, false},
        {"not important never per pixel", {{5, 2}}, {}, 4, false, 0, 0, 1, false, false},
        {"not important directional goes to SH", {}, {{1, 0}, {5, 2}}, 4, false, 0, 0, 0, true, true},
        {"the fifth vertex candidate goes to SH", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {}, 0, false, 0, 0, 4,
         false, true},
        {"real-time light on a lightmapped object", {{1, 0}}, {}, 1, true, 0, 1, 0, false, false},
        {"automatic light beyond the limit, lightmapped", {{1, 0}, {2, 0}}, {}, 1, true, 1, 1, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This empties the entries and counts. The light components of earlier cases stay in the
        // scene, but Build looks only at m_Lights, so they have no effect.
        m_Lights.Clear();
        // Directional entries go in first, to keep the order by type.
        for (const auto& d : c.directionals)
            AddDirectionalLight(d.first, d.second);
        for (const auto& p : c.points)
            AddPointLight(p.first, p.second, c.pointLightmapping);
        ForwardLightsSettings settings;
        settings.pixelLightLimit = c.pixelLimit;
        settings.lightmapped = c.lightmapped;
        const ForwardLightsBlock& block = Build(settings);
        EXPECT_EQ(block.addLightCount, c.pixel);
        EXPECT_EQ(block.vertexLightCount, c.vertex);
        EXPECT_EQ(block.mainLight != nullptr, c.main);
        // Absolute values are summed because coefficients of opposite sign could otherwise cancel
        // and hide a contribution.
        float sh = 0;
        for (float value : block.sh)
            sh += std::fabs(value);
        EXPECT_EQ(sh > 0, c.shFromLights);
    }
}

TEST_F(LightSelectionTest, AddLightToSHCoefficientsAndSizeReduction)
{
    // Shining along -z: the direction towards the light is (0, 0, 1).
    Light& directional = MakeLight(kLightDirectional, Vector3f(0, 0, 0), 10, 2, Quaternionf(0, 1, 0, 0));
    VisibleNode node;
    node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    node.transformInfo.localAABB = node.transformInfo.worldAABB;
    float sh[27] = {};
    // The last argument undoes the light's intensity of 2 and the constant factors 2 and 2.956793,
    // so what is left is the bare basis value for the light's direction.
    AddLightToSH(node, directional, sh, 1.0f / (2.0f * 2.0f * 2.956793f));
    // The basis functions at (0, 0, 1): the constant, the one linear in z, and 3z^2 - 1 at index 6
    // are non-zero. The other six vanish there, as x and y are both 0.
    const float expected[9] = {0.2820948f, 0, 0.48860252f, 0, 0, 0, 0.6307831f, 0, 0};
    for (int i = 0; i < 9; ++i)
    {
        // The three colour channels of a coefficient are stored side by side, so coefficient 6
        // takes places 18 to 20.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(sh[i * 3 + channel], expected[i], 1e-5f) << i;
    }

    // A point light of range 2 and an object of squared size 16: reduced by 4 / 16.
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, 1), 2, 1);
    VisibleNode big;
    big.transformInfo.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2 * std::sqrt(2.0f)));
    big.transformInfo.localAABB = big.transformInfo.worldAABB;
    float shBig[27] = {};
    AddLightToSH(big, point, shBig, 1);
    // The squared length of the extents: 4 + 4 + 8 = 16.
    const float size2 = 16;
    // The first factor is the reduction 4 / 16 = 0.25. In the attenuation the squared size 16
    // stands in place of the light's own squared distance of 1, giving 1 / (1 + 25 x 16 / 4) = 1 /
    // 101, so the whole is about 0.0025.
    const float expectedE = (4.0f / size2) / (1.0f + 25.0f * size2 / 4.0f);
    EXPECT_NEAR(shBig[0], 2.0f * expectedE * 2.956793f * 0.2820948f, 1e-7f);
}
} // namespace
