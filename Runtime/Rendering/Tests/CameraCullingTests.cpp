// Culling one camera in the engine: the request flags, layer distances, the
// order of the messages scripts get during culling, the recursion guard and
// the per-object light lists.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderingServices.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <functional>

namespace
{
// A script behaviour written in C++: answers "OnPreCull" and
// "OnWillRenderObject" and logs them beside the became-visible entries.
class CullScript : public Kelto::Component
{
    KELTO_DECLARE_OBJECT_WITH_ID(CullScript, Component, 4060, false)

    CullScript(MemLabel label, ObjectCreationMode mode) : Component(label, mode) {}

    // Registers static functions, which get the receiver as an Object and cast it back; the cast
    // holds because the handlers are registered for kClassID.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnPreCull, &PreCull, 0);
        RegisterMessageHandler(kClassID, kOnWillRenderObject, &WillRender, 0);
    }
    uint32_t GetSupportedMessages() override { return 16; } // wants "OnWillRenderObject"

    std::string label;
    std::function<void()> onPreCull;
    std::function<void()> onWillRender;

private:
    // The callback is copied before it runs, so it may replace or clear onPreCull without
    // destroying the function being executed. An empty one is skipped.
    static void PreCull(Object* receiver, int32_t, MessageData&)
    {
        CullScript& script = *static_cast<CullScript*>(receiver);
        if (std::function<void()> action = script.onPreCull)
            action();
    }
    static void WillRender(Object* receiver, int32_t, MessageData&)
    {
        CullScript& script = *static_cast<CullScript*>(receiver);
        RenderingTest::VisibilityLog().push_back(script.label + " will render");
        if (std::function<void()> action = script.onWillRender)
            action();
    }
};
KELTO_IMPLEMENT_OBJECT(CullScript)

class CameraCullingTest : public RenderingTest
{
protected:
    // The class callback is set before RenderingTest::SetUp so that CullScript is known by the
    // time the engine registers its classes; AddComponent asks for it by class ID later.
    void SetUp() override
    {
        s_RegisterMoreTestClasses = [] {
            RegisterClassCallbacks(CullScript::kClassID, &CullScript::RegisterClass, &CullScript::InitializeClass,
                                   nullptr, nullptr);
        };
        RenderingTest::SetUp();
        RenderingServices services;
        // A 400 x 300 window gives the cameras a 4:3 aspect, which the positions in the tests rely
        // on.
        services.getWindowRect = [] { return Rectf(0, 0, 400, 300); };
        m_Services = std::make_unique<ScopedRenderingServices>(services);
    }
    // Undoes SetUp in reverse; clearing the static hook keeps CullScript out of fixtures that run
    // later.
    void TearDown() override
    {
        m_Services.reset();
        RenderingTest::TearDown();
        s_RegisterMoreTestClasses = nullptr;
    }

    // At the origin looking along +z (its transform's forward).
    Camera& MakeCamera()
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        EXPECT_NE(camera, nullptr) << error;
        // Leaves the frustum, layers and distances to decide what is visible.
        camera->SetUseOcclusionCulling(false);
        return *camera;
    }
    TestRenderer& RendererAt(const char* label, const Vector3f& position, int layer = 0)
    {
        TestRenderer& renderer = MakeRenderer(label, layer);
        GameObjectOf(renderer).GetTransform()->SetPosition(position);
        return renderer;
    }
    CullScript& AddScript(Renderer& renderer, const char* label)
    {
        std::string error;
        CullScript* script =
            static_cast<CullScript*>(Kelto::AddComponent(GameObjectOf(renderer), CullScript::kClassID, &error));
        EXPECT_NE(script, nullptr) << error;
        script->label = label;
        return *script;
    }
    // The labels come in node order, which the tests compare too. The casts are unchecked and need
    // every node to be a TestRenderer.
    static std::vector<std::string> Labels(const CullResults& results)
    {
        std::vector<std::string> labels;
        for (const VisibleNode& node : results.nodes)
            labels.push_back(static_cast<TestRenderer*>(static_cast<Renderer*>(node.renderer))->label);
        return labels;
    }

private:
    std::unique_ptr<ScopedRenderingServices> m_Services;
};

TEST_F(CameraCullingTest, DisabledCameraIsCulledOnlyWhenForced)
{
    Camera& camera = MakeCamera();
    RendererAt("a", Vector3f(0, 0, 10));
    camera.SetEnabled(false);
    {
        CullResults results;
        camera.StandardCull(results);
        EXPECT_FALSE(results.isValid);
        EXPECT_TRUE(results.nodes.empty());
    }
    CullResults forced;
    camera.CustomCull(nullptr, "", forced);
    EXPECT_TRUE(forced.isValid);
    EXPECT_EQ(Labels(forced), std::vector<std::string>{"a"});
}

// Layer 8 is cut at 50. Planar mode measures depth along the view: "aside" at (30, 0, 45) passes
// with 45. Spherical mode measures from the camera: sqrt(900 + 2025) is about 54, so it drops out.
TEST_F(CameraCullingTest, LayerDistancesArePlanarOrSpherical)
{
    Camera& camera = MakeCamera();
    TestRenderer& beyond = RendererAt("beyond", Vector3f(0, 0, 55), 8);
    // The centre lies at 50.3, past the limit, but the box of extent 1 starts at 49.3. That keeps
    // it in planar mode; the spherical test drops it all the same.
    TestRenderer& straddling = RendererAt("straddling", Vector3f(0, 0, 50.3f), 8);
    straddling.localBox = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // localBox was written directly, so the cached bounds and the scene node have to be marked
    // stale by hand before the next cull.
    straddling.m_BoundsDirty = true;
    straddling.MarkSceneNodeDirty();
    RendererAt("aside", Vector3f(30, 0, 45), 8);
    RendererAt("other layer", Vector3f(0, 0, 80), 9);
    (void)beyond;
    // A distance of 0 sets no limit of its own, so layer 9 at depth 80 stays visible.
    float distances[kCameraLayerCount] = {};
    distances[8] = 50;
    camera.SetLayerCullDistances(distances);

    struct Case
    {
        bool spherical;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        {false, {"straddling", "aside", "other layer"}},
        {true, {"other layer"}},
    };
    for (const Case& c : cases)
    {
        camera.SetLayerCullSpherical(c.spherical);
        CullResults results;
        camera.StandardCull(results);
        EXPECT_EQ(Labels(results), c.visible) << c.spherical;
    }
}

// The became-visible entries of both renderers come before the first "OnWillRenderObject". For the
// second camera "a" and "b" are visible already, so those entries do not repeat; "hidden" sits
// behind both cameras.
TEST_F(CameraCullingTest, WillRenderObjectComesOncePerCameraAfterBecameVisible)
{
    Camera& first = MakeCamera();
    Camera& second = MakeCamera();
    AddScript(RendererAt("a", Vector3f(0, 0, 10)), "a");
    AddScript(RendererAt("b", Vector3f(1, 0, 10)), "b");
    AddScript(RendererAt("hidden", Vector3f(0, 0, -10)), "hidden");
    VisibilityLog().clear();
    {
        CullResults results;
        first.StandardCull(results);
    }
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"a visible", "b visible", "a will render", "b will render"}));
    VisibilityLog().clear();
    CullResults results;
    second.StandardCull(results);
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"a will render", "b will render"}));
}

TEST_F(CameraCullingTest, RecursiveCullingEndsWithTheError)
{
    Camera& camera = MakeCamera();
    CullScript& script = AddScript(RendererAt("a", Vector3f(0, 0, 10)), "a");
    Kelto::GameObject& cameraObject = *camera.GetGameObjectPtr();
    std::string error;
    CullScript& cameraScript = *static_cast<CullScript*>(Kelto::AddComponent(cameraObject, CullScript::kClassID, &error));

    // An unguarded script culls its own camera from "OnPreCull": one nested
    // cull runs, the next is refused, and the whole chain ends.
    int preCulls = 0, validInner = 0;
    cameraScript.onPreCull = [&] {
        ++preCulls;
        CullResults inner;
        camera.StandardCull(inner);
        // The innermost cull is refused and adds 0; the nested one around it then completes and
        // adds 1. The outer cull has its own results.
        validInner += inner.isValid;
    };
    ConsoleCapture console;
    CullResults outer;
    camera.StandardCull(outer);
    EXPECT_EQ(console.Count("Recursive culling with the same camera is not possible."), 1);
    EXPECT_EQ(preCulls, 2);
    EXPECT_EQ(validInner, 1) << "the nested cull from OnPreCull runs";
    EXPECT_TRUE(outer.isValid);
    // Removed so that the next part adds exactly one error of its own.
    cameraScript.onPreCull = nullptr;

    // A cull from "OnWillRenderObject" is refused at once.
    script.onWillRender = [&] {
        CullResults inner;
        camera.StandardCull(inner);
        EXPECT_FALSE(inner.isValid);
    };
    CullResults again;
    camera.StandardCull(again);
    // The capture still runs, so this count includes the error of the first part: 1 + 1.
    EXPECT_EQ(console.Count("Recursive culling with the same camera is not possible."), 2);
    EXPECT_TRUE(again.isValid);
    // The culling mark is gone after a refused nested cull too, or later culls of this camera
    // would be refused.
    EXPECT_FALSE(camera.IsCulling());
}

TEST_F(CameraCullingTest, PerObjectLightListsFollowTheLightVolumes)
{
    Camera& camera = MakeCamera();
    camera.SetRenderingPath(kRenderPathForward);
    RendererAt("near", Vector3f(0, 0, 10));
    RendererAt("far", Vector3f(0, 0, 40));
    RendererAt("layer 3", Vector3f(0.5f, 0, 10), 3);
    auto makeLight = [](int32_t type, const Vector3f& position, float range) -> Light& {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("light");
        go->GetTransform()->SetPosition(position);
        std::string error;
        Light* light = static_cast<Light*>(Kelto::AddComponent(*go, Light::kClassID, &error));
        light->SetType(type);
        light->SetRange(range);
        return *light;
    };
    // Clearing bit 3 of the mask takes layer 3 away from the directional light. Being directional,
    // it reaches the other renderers whatever its position and range.
    makeLight(kLightDirectional, Vector3f(0, 10, 0), 10).SetCullingMask(~(1u << 3));
    // Range 4 around depth 12 covers 8 to 16 on the axis: "near" at 10 and the layer 3 renderer,
    // about 2.1 away, but not "far" at 40.
    Light& point = makeLight(kLightPoint, Vector3f(0, 0, 12), 4);
    // Covers 35 to 41, which takes in "far" alone.
    makeLight(kLightPoint, Vector3f(0, 0, 38), 3);

    CullResults results;
    camera.StandardCull(results);
    ASSERT_EQ(Labels(results), (std::vector<std::string>{"near", "far", "layer 3"}));
    const ActiveLights& lights = results.activeLights;
    ASSERT_EQ(lights.lights.size(), 3u);
    EXPECT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.numDirLights, 1);
    EXPECT_EQ(lights.numPointLights, 2);
    EXPECT_EQ(lights.lights[1].light, &point);

    // Copies the light indices of one node; they index lights.lights, where 0 is the directional
    // light and 1 and 2 are the point lights in order of creation.
    auto lightsOf = [&](int node) { return std::vector<int32_t>(results.GetLights(node), results.GetLights(node) + results.GetLightCount(node)); };
    EXPECT_EQ(lightsOf(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(lightsOf(1), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(lightsOf(2), (std::vector<int32_t>{1})) << "the directional light skips layer 3";
    // Three nodes need four offsets: a list ends where the next begins, and the extra entry closes
    // the last one.
    EXPECT_EQ(results.lightOffsets.size(), 4u);
}
} // namespace
