// The frame render with the recording null device: the render queues and
// replacement choice, the camera loop against stand-alone renders, the
// vertex-lit pass filter, and the lifetime of intermediate renderers.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/RenderLoops/RenderLoop_Local.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/IntermediateRenderer.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/Testing/RenderingTestSupport.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Renders whole frames through cameras and the render manager, and judges them by the recorded
// draws, the object lists a loop leaves behind and the messages scripts receive. A draw is
// registered as an intermediate renderer, either with one camera or, given a null list, for the
// cameras of the frame. Culling and list building turn it into a request; rendering draws it and
// then clears the camera's own list unless told to keep it. The last test needs no scene and
// checks how a sorted order is reused between frames.
const char kVertexLitShader[] = "Shader \"V\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
                                "Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } } }";

class RenderLoopTest : public FrameRenderTest
{
protected:
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        // Empty material slots fall back to the error shader, so this built-in must be in place
        // before a test draws without a material.
        s_Builtins["Internal-ErrorShader.shader"] = NewShader(kVertexLitShader);
        // The viewport test relies on this width: a camera covering half of it gets 100 pixels.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 200, 100));
        m_Mesh = NewTestTriangleMesh();
    }

    Camera& MakeCamera(const char* name = "camera")
    {
        Kelto::GameObject* go = Kelto::CreateGameObjectWithName(name);
        std::string error;
        Camera* camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetClearFlags(kClearNothing);
        return *camera;
    }

    // A triangle in front of the origin (cameras look along +z).
    MeshIntermediateRenderer* AddDraw(Kelto::Material* material, IntermediateRenderers* list, float scale = 1)
    {
        Matrix4x4f matrix;
        matrix.SetTRS(Vector3f(0, 0, 5), Quaternionf(0, 0, 0, 1), Vector3f(scale, scale, scale));
        // A null list registers the draw globally instead of with one camera, and a scale of 0
        // collapses the triangle to a point.
        return AddMeshIntermediateRenderer(matrix, m_Mesh, PPtr<Kelto::Material>(material), 0, false, false, 0, list);
    }

    // Culls and renders the camera as the camera loop does; the loop's lists
    // stay filled afterwards.
    RenderLoop& CullAndRender(Camera& camera)
    {
        // The cull results end with this call, so a caller should read only the loop's own object
        // lists from the returned loop.
        CullResults results;
        camera.StandardCull(results);
        camera.Render(results, kRenderFlagSetTargets);
        return GetCameraRenderLoop(camera);
    }

    Mesh* m_Mesh = nullptr;
};

TEST_F(RenderLoopTest, QueuesSplitAtTwentyFiveHundredAndEmptySlotsTakeTheErrorShader)
{
    // Queue 2500 is the last opaque one and 2501 the first transparent one. A custom queue of -1
    // leaves the choice to the shader, which names none and so gets 2000.
    const struct
    {
        int customQueue;
        bool emptySlot;
        size_t opaque, transparent;
    } kCases[] = {{2500, false, 1, 0}, {2501, false, 0, 1}, {-1, false, 1, 0}, {-1, true, 1, 0}};
    Camera& camera = MakeCamera();
    Shader* shader = NewShader(kVertexLitShader);
    for (const auto& c : kCases)
    {
        Kelto::Material* material = c.emptySlot ? nullptr : NewMaterial(shader);
        if (material)
            material->SetCustomRenderQueue(c.customQueue);
        // Rendering clears the camera's own list, so each turn starts with no draws and the sizes
        // below count just this one.
        AddDraw(material, &camera.GetIntermediateRenderers());
        RenderLoop& loop = CullAndRender(camera);
        ASSERT_EQ(loop.opaqueObjects.size(), c.opaque) << c.customQueue;
        ASSERT_EQ(loop.transparentObjects.size(), c.transparent) << c.customQueue;
        // The two asserts above leave exactly one request, so the list picked here has an element
        // 0.
        const RenderObjectData& data = c.opaque ? loop.opaqueObjects[0] : loop.transparentObjects[0];
        EXPECT_EQ(data.queueIndex, c.customQueue >= 0 ? c.customQueue : 2000);
        if (c.emptySlot)
        {
            // A request without a material still gets a material and a shader, so code that walks
            // the lists need not expect null there.
            EXPECT_EQ(data.material, Kelto::Material::GetShaderlessMaterial());
            EXPECT_EQ(data.shader, Shader::GetErrorShader());
        }
    }
}

TEST_F(RenderLoopTest, ZeroScaledNodeMakesNoRequest)
{
    Camera& camera = MakeCamera();
    AddDraw(NewMaterial(NewShader(kVertexLitShader)), &camera.GetIntermediateRenderers(), 0.0f);
    RenderLoop& loop = CullAndRender(camera);
    // Both lists are checked, so the result does not hang on the queue the shader would have
    // chosen.
    EXPECT_TRUE(loop.opaqueObjects.empty());
    EXPECT_TRUE(loop.transparentObjects.empty());
}

TEST_F(RenderLoopTest, ReplacementWithAndWithoutTag)
{
    Camera& camera = MakeCamera();
    Shader* tagged = NewShader(kVertexLitShader);
    Shader* untagged = NewShader("Shader \"U\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } } }");
    // The subshader that matches "Opaque" is put second, so that index 1 can only come from
    // comparing tags and index 0 from taking the first one.
    Shader* replacement = NewShader(
        "Shader \"R\" { SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } } "
        "SubShader { Tags { \"RenderType\" = \"Opaque\" \"QUEUE\" = \"Overlay\" } Pass { } } }");
    AddDraw(NewMaterial(tagged), &camera.GetIntermediateRenderers());
    AddDraw(NewMaterial(untagged), &camera.GetIntermediateRenderers());

    // With an empty tag both objects take subshader 0. With "RenderType" the tagged object finds
    // its "Opaque" in subshader 1, while the untagged one has no value to match and makes no
    // request.
    const struct
    {
        const char* tag;
        size_t requests;
        int subShader;
    } kCases[] = {{"", 2, 0}, {"RenderType", 1, 1}};
    for (const auto& c : kCases)
    {
        camera.SetReplacementShader(PPtr<Shader>(replacement), c.tag);
        CullResults results;
        camera.CustomCull(replacement, c.tag, results);
        // The draws were added once, before the loop. Without the keep flag the first render would
        // clear them and the second case would find nothing.
        camera.Render(results, kRenderFlagSetTargets | kRenderFlagKeepIntermediates);
        RenderLoop& loop = GetCameraRenderLoop(camera);
        // The requests of one case share a subshader and so a queue, which means one of the two
        // lists holds them all.
        const RenderObjectList& all = loop.opaqueObjects.empty() ? loop.transparentObjects : loop.opaqueObjects;
        ASSERT_EQ(loop.opaqueObjects.size() + loop.transparentObjects.size(), c.requests) << c.tag;
        for (const RenderObjectData& data : all)
        {
            EXPECT_EQ(data.subShaderIndex, c.subShader) << c.tag;
            EXPECT_EQ(data.shader, replacement) << c.tag;
        }
        if (c.subShader == 1)
        {
            EXPECT_EQ(loop.transparentObjects.size(), 1u); // the replacement subshader's overlay queue
        }
    }
}

class CameraRenderTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        // The message log is static and outlives a test, so entries of an earlier test have to go
        // before this one compares it.
        s_RenderMessages.clear();
    }
};

TEST_F(CameraRenderTest, DisabledCameraRendersOnlyStandAlone)
{
    Camera& camera = MakeCamera();
    // Registered globally, the draw is still there after the camera loop has passed the disabled
    // camera by, and the stand-alone render can pick it up.
    AddDraw(NewMaterial(NewShader(kVertexLitShader)), nullptr);
    camera.SetEnabled(false);
    Device().ClearCalls();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Device().CountCalls("Draw"), 0);
    camera.StandaloneRender(kRenderFlagSetTargets, nullptr, "");
    EXPECT_EQ(Device().CountCalls("Draw"), 1);
}

TEST_F(CameraRenderTest, FlagEightLeavesTheCameraMatricesAndViewport)
{
    Camera& camera = MakeCamera();
    // Half of the 200 wide window gives this camera a viewport 100 wide, unlike the 30 set on the
    // device below.
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    Matrix4x4f before;
    before.SetScale(Vector3f(2, 2, 2));
    // The device gets a matrix and a viewport the camera would not produce, so a restored state
    // and one left by the camera cannot be mixed up.
    Device().SetProjectionMatrix(before);
    Device().SetViewport(1, 2, 30, 40);

    camera.StandaloneRender(kRenderFlagSetTargets, nullptr, "");
    EXPECT_EQ(Device().GetProjectionMatrix(), before);
    RectInt viewport;
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport.width, 30);

    // With the flag the device keeps what the camera set: its own projection and the width of 100
    // instead of 30.
    camera.StandaloneRender(kRenderFlagSetTargets | kRenderFlagDontRestore, nullptr, "");
    EXPECT_EQ(Device().GetProjectionMatrix(), camera.GetProjectionMatrix());
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport.width, 100);
}

TEST_F(CameraRenderTest, ReplacementRenderSendsNoRenderMessages)
{
    Camera& camera = MakeCamera();
    std::string error;
    ASSERT_NE(Kelto::AddComponent(*camera.GetGameObjectPtr(), RenderMessageProbe::kClassID, &error), nullptr) << error;
    Shader* replacement = NewShader(kVertexLitShader);
    // The plain render comes first to prove that the probe does receive messages. Otherwise the
    // empty log after the replacement render would show nothing.
    camera.StandaloneRender(kRenderFlagSetTargets, nullptr, "");
    EXPECT_EQ(s_RenderMessages, (std::vector<std::string>{"OnPreRender", "OnPostRender"}));
    s_RenderMessages.clear();
    camera.StandaloneRender(kRenderFlagSetTargets, replacement, "");
    EXPECT_TRUE(s_RenderMessages.empty());
}

TEST_F(RenderLoopTest, GlobalRequestsReachEveryCameraOfTheFrameOwnOnesOnlyTheirCamera)
{
    Camera& first = MakeCamera("first");
    Camera& second = MakeCamera("second");
    second.SetDepth(1);
    GetRenderManager().AddCamera(&second);
    Kelto::Material* material = NewMaterial(NewShader(kVertexLitShader));
    // The first camera has this draw to itself; the next one goes to the global list and is drawn
    // by both cameras, which makes three draws.
    AddDraw(material, &first.GetIntermediateRenderers());
    AddDraw(material, nullptr);

    Device().ClearCalls();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Device().CountCalls("Draw"), 3); // own + global for the first, global for the second
    EXPECT_EQ(first.GetIntermediateRenderers().GetRendererCount(), 0u); // cleared after its render

    // The camera loop clears only the cameras' own lists. Without this call the global draw would
    // be drawn again by both cameras in the next frame.
    GetRendererScene().ClearGlobalIntermediateRenderers(); // the player loop, after the frame
    Device().ClearCalls();
    GetRenderManager().RenderCameras();
    EXPECT_EQ(Device().CountCalls("Draw"), 0);
}

TEST_F(RenderLoopTest, VertexLitPassesFollowTheLightmapState)
{
    Camera& camera = MakeCamera();
    // Path 0 selects the vertex-lit loop, whose pass filter is under test.
    camera.SetRenderingPath(0);
    Shader* lightmappedOnly = NewShader(
        "Shader \"L\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"VertexLM\" } } } }");
    Shader* both = NewShader("Shader \"B\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } "
                             "Pass { Tags { \"LIGHTMODE\" = \"VertexLM\" } } } }");
    // No lightmap settings: index 0 has no first lightmap, so not lightmapped.
    const struct
    {
        Shader* shader;
        int draws;
    } kCases[] = {{lightmappedOnly, 0}, {both, 1}};
    // The index alone does not make the object lightmapped, so "VertexLM" passes are skipped. The
    // first shader then draws nothing, and the second draws once with its "Vertex" pass instead of
    // twice.
    for (const auto& c : kCases)
    {
        AddDraw(NewMaterial(c.shader), &camera.GetIntermediateRenderers())->SetLightmapIndex(0);
        Device().ClearCalls();
        CullAndRender(camera);
        EXPECT_EQ(Device().CountCalls("Draw"), c.draws);
    }
}
} // namespace

namespace
{
// Cameras "a" (depth 0, with the probe) and "b" (depth 1): a script on "a"
// changes "b" from "a"'s "OnPreRender", inside the camera loop.
TEST_F(CameraRenderTest, ListChangesDuringTheCameraLoopWaitForItsEnd)
{
    // A camera enabled inside the loop joins the list only after it and renders from the next
    // frame on. A camera disabled inside the loop stays listed until the end, yet is already
    // skipped when its turn comes in the same frame.
    const struct
    {
        const char* change;
        bool bEnabledBefore;
        bool bRenderedFirstFrame, bListedInsideLoop, bListedAfter, bRenderedNextFrame;
    } kCases[] = {
        {"enable", false, false, false, true, true},
        {"disable", true, false, true, false, false},
    };
    for (const auto& c : kCases)
    {
        Camera& a = MakeCamera("a");
        Camera& b = MakeCamera("b");
        // The higher depth puts "b" after "a", so the change made by "a" arrives before the turn
        // of "b".
        b.SetDepth(1);
        GetRenderManager().AddCamera(&b);
        b.SetEnabled(c.bEnabledBefore);
        std::string error;
        ASSERT_NE(Kelto::AddComponent(*a.GetGameObjectPtr(), RenderMessageProbe::kClassID, &error), nullptr);
        ASSERT_NE(Kelto::AddComponent(*b.GetGameObjectPtr(), RenderMessageProbe::kClassID, &error), nullptr);
        std::vector<std::string> rendered;
        bool listedInside = false;
        const bool enable = std::string(c.change) == "enable";
        // The action captures locals of this turn by reference, so it has to be replaced or reset
        // before they go out of scope.
        s_PreRenderAction = [&](RenderMessageProbe& probe) {
            const std::string name = probe.GetGameObjectPtr()->GetName();
            rendered.push_back(name);
            // Only the message from "a" makes the change; one from "b" is just noted as rendered.
            if (name != "a")
                return;
            b.SetEnabled(enable);
            const RenderManager::CameraList& list = GetRenderManager().GetScreenCameras();
            listedInside = std::any_of(list.begin(), list.end(), [&](const PPtr<Camera>& p) { return p == &b; });
        };
        GetRenderManager().RenderCameras();
        const RenderManager::CameraList& list = GetRenderManager().GetScreenCameras();
        const bool listedAfter = std::any_of(list.begin(), list.end(), [&](const PPtr<Camera>& p) { return p == &b; });
        EXPECT_EQ(std::count(rendered.begin(), rendered.end(), "b"), c.bRenderedFirstFrame ? 1 : 0) << c.change;
        EXPECT_EQ(listedInside, c.bListedInsideLoop) << c.change;
        EXPECT_EQ(listedAfter, c.bListedAfter) << c.change;
        rendered.clear();
        // The second frame only records names, so whether "b" renders is decided by what the first
        // frame left behind.
        s_PreRenderAction = [&](RenderMessageProbe& probe) { rendered.push_back(probe.GetGameObjectPtr()->GetName()); };
        GetRenderManager().RenderCameras();
        EXPECT_EQ(std::count(rendered.begin(), rendered.end(), "b"), c.bRenderedNextFrame ? 1 : 0) << c.change;
        s_PreRenderAction = nullptr;
        // The next turn makes its own "a" and "b". Cameras left from this one would still be
        // rendered and would add their names to the count.
        Kelto::DestroyObjectChecked(a.GetGameObjectPtr(), false);
        Kelto::DestroyObjectChecked(b.GetGameObjectPtr(), false);
    }
}
// A frame whose entries come as in the last frame takes the last order when
// it still holds (one comparison per neighbour pair); moved keys or other
// entries sort again. The result is always the sort's.
TEST(EntryOrderTest, ASteadyFrameReusesTheLastOrderOnlyWhileItHolds)
{
    std::vector<float> keys = {3, 1, 2, 5, 4};
    int comparisons = 0;
    // An entry is an index into the keys. Equal keys fall back to the entry number, so no two
    // entries tie and there is just one right order to compare with.
    const auto less = [&](uint64_t a, uint64_t b) {
        ++comparisons;
        return keys[size_t(a)] != keys[size_t(b)] ? keys[size_t(a)] < keys[size_t(b)] : a < b;
    };
    // Takes a copy and uses a comparison of its own that does not count, giving the expected order
    // without touching the entries or the counter.
    const auto sorted = [&](std::vector<uint64_t> entries) {
        std::sort(entries.begin(), entries.end(), [&](uint64_t a, uint64_t b) {
            return keys[size_t(a)] != keys[size_t(b)] ? keys[size_t(a)] < keys[size_t(b)] : a < b;
        });
        return entries;
    };
    const std::vector<uint64_t> made = {0, 1, 2, 3, 4};
    // Carries the order from one frame to the next, so the frames below build on each other and
    // their sequence matters.
    RenderLoop::EntryOrder last;
    const struct
    {
        const char* name;
        std::function<void(std::vector<uint64_t>&)> change;
        // The keys 3, 1, 2, 5, 4 sort the entries to 1, 2, 0, 4, 3. Raising key 1 to 6 breaks that
        // at the first pair and gives 2, 0, 4, 3, 1, which the next steady frame can reuse.
        bool reused;
    } kFrames[] = {
        {"first frame", nullptr, false},
        {"steady", nullptr, true},
        {"an object moved", [&](std::vector<uint64_t>&) { keys[1] = 6; }, false},
        {"steady after the move", nullptr, true},
        {"one entry less", [](std::vector<uint64_t>& entries) { entries.pop_back(); }, false},
    };
    for (const auto& frame : kFrames)
    {
        SCOPED_TRACE(frame.name);
        // The sort works in place, so each frame starts from the entries as made; these unsorted
        // entries are what must equal the last frame's.
        std::vector<uint64_t> entries = made;
        if (frame.change)
            frame.change(entries);
        // Taken after the change, which may alter the keys as well as the entries.
        const std::vector<uint64_t> expected = sorted(entries);
        comparisons = 0;
        SortEntriesReusingOrder(entries, &last, less);
        EXPECT_EQ(entries, expected);
        // Five entries have four neighbouring pairs, so confirming the old order costs exactly
        // four comparisons. Any more means that a sort took place.
        if (frame.reused)
            EXPECT_EQ(comparisons, int(entries.size()) - 1);
        else
            EXPECT_GT(comparisons, int(entries.size()) - 1);
    }
}
} // namespace
