// The renderer registry: handles, deferred removals, visibility messages,
// dirty bounds, occlusion slots from the level's scene settings, and the LOD
// table.
#include "Runtime/Rendering/Tests/RenderingTestFixture.h"

#include "Runtime/Rendering/LODGroupTable.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/SceneSettings.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>

namespace
{
// Every node holds the renderer whose handle names it.
void ExpectConsistentHandles(RendererScene& scene)
{
    for (int i = 0; i < scene.GetNodeCount(); ++i)
    {
        if (Renderer* renderer = static_cast<Renderer*>(static_cast<TestRenderer*>(scene.GetNode(i).renderer)))
        {
            EXPECT_EQ(renderer->GetSceneHandle(), i) << static_cast<TestRenderer*>(renderer)->label;
        }
    }
}

// One camera's cull seeing these renderers (all dynamic).
void SeeInCamera(RendererScene& scene, std::initializer_list<const Renderer*> renderers)
{
    std::vector<int32_t> visible;
    for (const Renderer* renderer : renderers)
        visible.push_back(renderer->GetSceneHandle() - scene.GetStaticNodeCount());
    scene.MarkVisible(nullptr, 0, visible.data(), visible.size());
}

TEST_F(RenderingTest, RemovalMovesTheLastNodeAndTellsItsRenderer)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = MakeRenderer("a");
    TestRenderer& b = MakeRenderer("b");
    TestRenderer& c = MakeRenderer("c", 5);
    ASSERT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetNode(2).layer, 5);

    a.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(0).layer, 5);
    ExpectConsistentHandles(scene);

    b.SetEnabled(false); // the last node: the arrays only shrink
    EXPECT_EQ(scene.GetNodeCount(), 1);
    EXPECT_EQ(c.GetSceneHandle(), 0);

    ConsoleCapture console;
    scene.RemoveRenderer(1);
    scene.RemoveRenderer(-1);
    EXPECT_EQ(console.Count("Invalid SceneHandle"), 2);
    EXPECT_EQ(scene.GetNodeCount(), 1);
}

TEST_F(RenderingTest, MovedRenderersRefreshTheirBoundsBeforeCulling)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = MakeRenderer("a");
    GameObjectOf(a).GetTransform()->SetPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(scene.GetNodeBounds(a.GetSceneHandle()).m_Center, Vector3f(0, 0, 0)) << "lazy";
    EXPECT_TRUE(scene.GetNode(a.GetSceneHandle()).dirty);
    scene.UpdateDirtyNodes();
    EXPECT_EQ(scene.GetNodeBounds(a.GetSceneHandle()).m_Center, Vector3f(4, 0, 0));
    EXPECT_FALSE(scene.GetNode(a.GetSceneHandle()).dirty);
}

TEST_F(RenderingTest, RemovalsFromBecameVisibleWaitForTheCameraAndGoHighestFirst)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = MakeRenderer("a");
    TestRenderer& b = MakeRenderer("b");
    TestRenderer& c = MakeRenderer("c");
    TestRenderer& d = MakeRenderer("d");
    TestRenderer& e = MakeRenderer("e");
    // b's script disables b and d; d's own became-visible must not run on a
    // node that was let go.
    b.onBecameVisible = [&] {
        b.SetEnabled(false);
        d.SetEnabled(false);
        Kelto::DestroyObjectChecked(&d, false);
    };
    SeeInCamera(scene, {&a, &b, &c, &d, &e});
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"a visible", "b visible", "b invisible", "c visible",
                                                         "e visible"}));
    EXPECT_EQ(scene.GetNodeCount(), 5) << "nothing moves while the camera culls";
    EXPECT_EQ(scene.GetPendingRemovalCount(), 2u);
    scene.ApplyPendingRemovals();
    // d (3) goes first: e moves into 3; then b (1): e moves on into 1.
    ASSERT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(a.GetSceneHandle(), 0);
    EXPECT_EQ(e.GetSceneHandle(), 1);
    EXPECT_EQ(c.GetSceneHandle(), 2);
    ExpectConsistentHandles(scene);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
}

TEST_F(RenderingTest, VisibilityMessagesAcrossTwoCamerasAndThreeFrames)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& a = MakeRenderer("a");
    TestRenderer& b = MakeRenderer("b");
    // Frame 1: both cameras see a, the second also b.
    scene.EndFrameVisibility();
    SeeInCamera(scene, {&a});
    SeeInCamera(scene, {&a, &b});
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"a visible", "b visible"}));
    EXPECT_TRUE(a.IsVisibleInScene());
    // Frame 2: only b is seen; a hears nothing yet.
    VisibilityLog().clear();
    scene.EndFrameVisibility();
    SeeInCamera(scene, {&b});
    EXPECT_TRUE(VisibilityLog().empty());
    // Frame 3: a's became-invisible comes at the start.
    scene.EndFrameVisibility();
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"a invisible"}));
    EXPECT_FALSE(a.IsVisibleInScene());
    EXPECT_TRUE(b.IsVisibleInScene());
    // Leaving the scene while visible says so at once.
    VisibilityLog().clear();
    SeeInCamera(scene, {&b});
    b.SetEnabled(false);
    EXPECT_EQ(VisibilityLog(), (std::vector<std::string>{"b invisible"}));
}

class OcclusionTest : public RenderingTest
{
protected:
    SceneSettings& MakeSettings(const std::vector<int32_t>& objectUserIDs)
    {
        SceneSettings* settings =
            static_cast<SceneSettings*>(CreateGameManagerFromCode(SceneSettings::kClassID));
        SetManagerInContext(ManagerContext::kSceneSettings, settings);
        const std::vector<uint8_t> bytes = WriteOcclusionData(objectUserIDs, {});
        EXPECT_TRUE(settings->SetOcclusionData(bytes.data(), bytes.size()));
        return *settings;
    }
};

TEST_F(OcclusionTest, ObjectsTakeTheirSlotsAndMissingOnesGetReservedNodes)
{
    RendererScene& scene = GetRendererScene();
    TestRenderer& dynamic = MakeRenderer("dynamic");
    TestRenderer& first = MakeRenderer("first");
    TestRenderer& second = MakeRenderer("second");
    TestRenderer& gone = MakeRenderer("gone");
    const int32_t goneID = gone.GetInstanceID();
    Kelto::DestroyObjectChecked(&gone, false);
    // Objects: 0 -> second, 1 -> a renderer not loaded, 2 -> first, 3 -> past
    // the array (oversized data), 4 -> first again.
    SceneSettings& settings = MakeSettings({1, 2, 0, 7, 0});
    settings.GetPVSObjectsArray() = {PPtr<Renderer>(&first), PPtr<Renderer>(&second), PPtr<Renderer>(goneID)};
    scene.ResetOcclusion();
    scene.RebuildOcclusionIfPending();

    ASSERT_NE(scene.GetOcclusionQuery(), nullptr);
    EXPECT_EQ(scene.GetStaticNodeCount(), 5);
    ASSERT_EQ(scene.GetNodeCount(), 6);
    EXPECT_EQ(second.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetNode(1).renderer, nullptr);
    EXPECT_EQ(first.GetSceneHandle(), 2);
    EXPECT_EQ(scene.GetNode(3).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(4).renderer, nullptr) << "a renderer owns one slot";
    EXPECT_EQ(dynamic.GetSceneHandle(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scene.GetNode(i).occlusionObjectIndex, i);
    ExpectConsistentHandles(scene);

    // A static renderer leaving keeps its slot empty; dynamic ones stay packed.
    first.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 6);
    EXPECT_EQ(scene.GetNode(2).renderer, nullptr);
    EXPECT_EQ(dynamic.GetSceneHandle(), 5);

    // Unloading the level's settings drops the reserved slots.
    SetManagerInContext(ManagerContext::kSceneSettings, nullptr);
    DestroySingleObject(&settings);
    EXPECT_EQ(scene.GetOcclusionData(), nullptr);
    EXPECT_EQ(scene.GetStaticNodeCount(), 0);
    ASSERT_EQ(scene.GetNodeCount(), 2);
    ExpectConsistentHandles(scene);
}

TEST_F(OcclusionTest, DeprecatedDataIsDroppedWithAWarning)
{
    SceneSettings& settings = MakeSettings({});
    const std::vector<uint8_t> old = WriteOcclusionData({0}, {}, kOcclusionDataDeprecatedVersion);
    ConsoleCapture console;
    EXPECT_FALSE(settings.SetOcclusionData(old.data(), old.size()));
    EXPECT_EQ(console.Count("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion "
                            "culling data."),
              1);
    EXPECT_EQ(settings.GetOcclusionData(), nullptr);
    GetRendererScene().RebuildOcclusionIfPending();
    GetRendererScene().ResetOcclusion();
    GetRendererScene().RebuildOcclusionIfPending();
    EXPECT_EQ(GetRendererScene().GetOcclusionQuery(), nullptr);
}

TEST(LODGroupTable, LevelsAndFadeBandsByDistance)
{
    LODGroupTable table;
    LODGroupRecord group;
    group.worldReferencePoint = Vector3f(0, 0, 0);
    group.cullDistance = 100;
    group.lodDistances[0] = 10;
    group.lodDistances[1] = 20;
    group.lodCount = 2;
    group.fadeWidth = 2;
    table.GetRecords().push_back(group);
    LODGroupRecord forced = group;
    forced.forcedLODMask = 2;
    table.GetRecords().push_back(forced);

    // fov 90: scale 2 x tan(45) = 2, so camera distance d reads as 2d.
    struct Case
    {
        float distance;
        uint32_t mask;
        float fade;
    };
    const Case cases[] = {
        {1.0f, 1, 1.0f},        // level 0, far from its edge
        {4.5f, 3, 0.5f},        // 9 of 10: in the fade band
        {7.0f, 2, 1.0f},        // level 1
        {9.75f, 6, 0.25f},      // 19.5 of 20: fading out of level 1
        {30.0f, 0, 0.0f},       // past every level
        {60.0f, 0, 0.0f},       // culled
    };
    std::vector<uint32_t> masks;
    std::vector<float> fades;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        LODParameters camera;
        camera.fieldOfView = 90;
        camera.cameraPosition = Vector3f(0, 0, c.distance);
        table.Evaluate(camera, masks, fades);
        ASSERT_EQ(masks.size(), 3u);
        EXPECT_EQ(masks[0], 0u) << "record 0 is reserved";
        EXPECT_EQ(masks[1], c.mask);
        EXPECT_NEAR(fades[1], c.fade, 1e-5f);
        EXPECT_EQ(masks[2], 2u);
        EXPECT_EQ(fades[2], 1.0f);
    }

    LODParameters ortho;
    ortho.isOrthographic = true;
    ortho.orthographicSize = 4.75f; // scale 9.5: inside level 0's band
    table.Evaluate(ortho, masks, fades);
    EXPECT_EQ(masks[1], 3u);
    EXPECT_NEAR(fades[1], 0.25f, 1e-5f);

    // The maximum level skips the finer levels.
    table.SetMaximumLODLevel(1);
    LODParameters near;
    near.fieldOfView = 90;
    near.cameraPosition = Vector3f(0, 0, 1);
    table.Evaluate(near, masks, fades);
    EXPECT_EQ(masks[1], 2u);
}
} // namespace
