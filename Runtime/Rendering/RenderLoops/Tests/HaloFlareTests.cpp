// Halos and lens flares on the recording null device: halo handles, the
// 3120 cap, the depth colour scaling and layer culling; flare visibility at
// the viewport border, fading, hiding by the ray-cast service, handle reuse,
// cameras without a flare layer, and the image layouts.
#include "Runtime/Rendering/RenderLoops/Tests/FrameRenderTestFixture.h"

#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CullResults.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/RenderManager.h"

#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/DataBuilderJson.h"

#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Managers/TimeManager.h"

#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"

#include "Runtime/Core/Tests/FileTestFolder.h"

#include <string>
#include <vector>

namespace
{
// Checks that halos and lens flares get the right handles, brightness and vertex counts, with no
// real renderer behind them. The fixture sets up one orthographic camera and one-pass halo and
// flare shaders registered by name, then the tests drive the halo or flare manager directly.
// Results are read back from the managers or from the bytes recorded by the device's dynamic
// vertex buffer. The flare manager, its ray caster, the play state and this flag are global, so
// they have to be put back between tests.
bool s_FlareRayHits = false;
bool FlareTestRayCaster(const Vector3f&, const Vector3f&, float, uint32_t) { return s_FlareRayHits; }

class HaloFlareTest : public FrameRenderTest
{
protected:
    // The base class comes first, because its SetUp makes the device current and the shaders and
    // objects below are built on top of it.
    void SetUp() override
    {
        FrameRenderTest::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 100, 100));
        m_Mapper = NewObject<ScriptMapper>();
        m_Mapper->AddShader(PPtr<Shader>(NewShader(ShaderTextWithPasses("Hidden/Internal-Halo", 1))), "Hidden/Internal-Halo");
        m_Mapper->AddShader(PPtr<Shader>(NewShader(ShaderTextWithPasses("Hidden/Internal-Flare", 1))), "Hidden/Internal-Flare");
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        m_Halos = NewObject<HaloManager>();
        SetManagerInContext(ManagerContext::kHaloManager, m_Halos);
        // The ray caster is static and outlives a test, so it starts out empty; nothing hides a
        // flare until a test installs one.
        FlareManager::SetRayCaster(nullptr);
        s_FlareRayHits = false;

        Kelto::GameObject* go = Kelto::CreateGameObjectWithName("camera");
        std::string error;
        m_Camera = static_cast<Camera*>(Kelto::AddComponent(*go, Camera::kClassID, &error));
        ASSERT_NE(m_Camera, nullptr) << error;
        m_Camera->SetOrthographic(true);
        // Half the view height: with the square window the camera sees x and y from -5 to 5, which
        // is why a flare at x = -5 lies exactly on the border.
        m_Camera->SetOrthographicSize(5);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    // The context slots are emptied before the base teardown, so they don't point at this test's
    // objects afterwards. Cleaning up the flare manager makes handles start from 0 again, which
    // the handle reuse test counts on.
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kHaloManager, nullptr);
        SetManagerInContext(ManagerContext::kScriptMapper, nullptr);
        CleanupFlareManager();
        FlareManager::SetRayCaster(nullptr);
        FrameRenderTest::TearDown();
    }

    template<class T>
    T* NewObject()
    {
        T* object = KELTO_NEW(T, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(object);
        object->ResetToDefaults();
        return object;
    }

    size_t DrawnHaloVertices()
    {
        auto* vbo = static_cast<RecordingNullDynamicVBO*>(Device().GetDynamicVBO());
        // A recorded vertex takes 24 bytes, so a quad of 96 bytes gives 4 here.
        return vbo->GetDrawnVertices().size() / 24;
    }

    // One flare record for the camera, a flare asset of one element.
    int AddTestFlare(const Vector3f& position, bool directional, float fadeSpeed)
    {
        Flare* flare = NewObject<Flare>();
        flare->GetElements().push_back(FlareElement());
        // AddFlare only hands out the handle and UpdateFlare then fills the record, so a usable
        // flare takes both calls.
        const int handle = GetFlareManager().AddFlare();
        GetFlareManager().UpdateFlare(handle, flare, position, directional, ColorRGBA(1, 1, 1, 1), 1.0f, 1, 6,
                                      fadeSpeed);
        return handle;
    }

    ScriptMapper* m_Mapper = nullptr;
    HaloManager* m_Halos = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST_F(HaloFlareTest, HaloHandlesFollowTheLastRecordAndDeleteKeepsOrder)
{
    EXPECT_EQ(m_Halos->AddHalo(), 1);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    m_Halos->DeleteHalo(2);
    EXPECT_EQ(m_Halos->AddHalo(), 4) << "a freed handle in the middle is not reused";
    m_Halos->DeleteHalo(4);
    m_Halos->DeleteHalo(3);
    // Only handle 1 is left, so the next is 1 + 1 = 2. Numbers freed at the end do come back, and
    // a handle kept after DeleteHalo can later name a different halo.
    EXPECT_EQ(m_Halos->AddHalo(), 2) << "the last record's handle + 1";
    m_Halos->UpdateHalo(99, Color32(1, 2, 3, 4), 1, Vector3f(0, 0, 0), 5);
    ASSERT_EQ(m_Halos->GetHalos().size(), 2u);
    EXPECT_EQ(m_Halos->GetHalos()[1].size, 1.0f) << "an unknown handle changes nothing";
}

TEST_F(HaloFlareTest, HaloColourDimsOnlyWithinTwiceTheRadius)
{
    // z is in units of the halo size 4 and is scaled up in the loop. At -1.5 the depth is -6,
    // halfway between one and two sizes, and red becomes 200 * 129 / 256 = 100 in whole numbers;
    // at -1 it is 0, and from -2 on it stays 200.
    const struct
    {
        float z;
        int expected; // of channel 200
    } kCases[] = {{-1.5f, 200 * 129 / 256}, {-2.0f, 200}, {-3.0f, 200}, {-1.0f, 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(HaloManager::FadeHaloColor(Color32(200, 200, 200, 200), c.z * 4, 4).r, c.expected) << c.z;
}

TEST_F(HaloFlareTest, HalosAreCappedCulledByLayerAndSkippedBehindTheCamera)
{
    // One halo more than the cap is added, so an exact match with kMaxHalos shows that the extra
    // one isn't drawn.
    for (int i = 0; i < HaloManager::kMaxHalos + 1; ++i)
    {
        const int handle = m_Halos->AddHalo();
        m_Halos->UpdateHalo(handle, Color32(255, 255, 255, 255), 1, Vector3f(0, 0, 10), 1);
    }
    CullResults results;
    m_Halos->RenderRenderable(results);
    EXPECT_EQ(DrawnHaloVertices(), size_t(HaloManager::kMaxHalos * HaloManager::kVerticesPerHalo));

    // A copy, since DeleteHalo changes the list that the loop would otherwise be walking.
    const std::vector<HaloManager::Halo> halos = m_Halos->GetHalos();
    for (const HaloManager::Halo& halo : halos)
        m_Halos->DeleteHalo(halo.handle);
    const int hidden = m_Halos->AddHalo();
    m_Halos->UpdateHalo(hidden, Color32(255, 255, 255, 255), 1u << 8, Vector3f(0, 0, 10), 1);
    const int behind = m_Halos->AddHalo();
    m_Halos->UpdateHalo(behind, Color32(255, 255, 255, 255), 1, Vector3f(0, 0, -10), 1);
    const int shown = m_Halos->AddHalo();
    m_Halos->UpdateHalo(shown, Color32(255, 255, 255, 255), 1, Vector3f(0, 0, 10), 1);
    m_Camera->SetCullingMask(~(1u << 8));
    // Nothing is cleared between the two renderings, so the count of one halo relies on the
    // recorded vertices being those of the latest draw, not a running total.
    m_Halos->RenderRenderable(results);
    EXPECT_EQ(DrawnHaloVertices(), size_t(HaloManager::kVerticesPerHalo));
}

TEST_F(HaloFlareTest, OnlyCamerasWithAFlareLayerTrackFlares)
{
    EXPECT_FALSE(GetFlareManager().HasCamera(*m_Camera));
    std::string error;
    // Adding the component is enough to register its camera, and disabling it takes the camera out
    // again, with no Update in between.
    auto* layer = static_cast<FlareLayer*>(Kelto::AddComponent(*m_Camera->GetGameObjectPtr(), FlareLayer::kClassID, &error));
    ASSERT_NE(layer, nullptr) << error;
    EXPECT_TRUE(GetFlareManager().HasCamera(*m_Camera));
    layer->SetEnabled(false);
    EXPECT_FALSE(GetFlareManager().HasCamera(*m_Camera));
}

// At speed 3 and 60 frames per second a step is 3 / 60 = 0.05, so 20 frames reach 1. Fading out
// takes half that step, 0.025, hence 40 frames back to 0.
TEST_F(HaloFlareTest, FlaresFadeInInTwentyFramesAndOutInFortyAtSixtyPerSecondUnlessOnTheBorder)
{
    // Playing at 60 frames per second with the lights' default fade speed.
    TimeManager* time = NewObject<TimeManager>();
    SetManagerInContext(ManagerContext::kTimeManager, time);
    // Gradual fading needs play mode: the handle reuse test, which doesn't turn it on, expects
    // full visibility after a single Update.
    SetIsPlaying(true);
    int frame = 0;
    const auto nextFrame = [&] {
        ++frame;
        // Computed from the frame number instead of being summed up, so rounding doesn't build up
        // over the frames.
        time->SetFrameTime(frame / 60.0);
        GetFlareManager().Update();
    };
    GetFlareManager().AddCamera(*m_Camera);
    const int centre = AddTestFlare(Vector3f(0, 0, 10), false, 3.0f);
    const int border = AddTestFlare(Vector3f(-5, 0, 10), false, 3.0f);
    for (int i = 1; i <= 20; ++i)
    {
        nextFrame();
        // Comparing two truth values checks both sides: full visibility before frame 20 fails, and
        // so does anything but exactly 1 at frame 20.
        EXPECT_EQ(GetFlareManager().GetVisibility(*m_Camera, centre) == 1.0f, i == 20) << i;
        EXPECT_EQ(GetFlareManager().GetVisibility(*m_Camera, border), 0.0f) << "the border counts as off screen";
    }
    s_FlareRayHits = true;
    nextFrame();
    EXPECT_EQ(GetFlareManager().GetVisibility(*m_Camera, centre), 1.0f) << "no ray-cast service: nothing hides it";
    FlareManager::SetRayCaster(&FlareTestRayCaster);
    // Half steps out: forty frames, give or take the rounding of the frame
    // times' deltas in the last one.
    for (int i = 1; i <= 41; ++i)
    {
        nextFrame();
        const float value = GetFlareManager().GetVisibility(*m_Camera, centre);
        // After 39 frames 1 - 39 * 0.025 = 0.025 is left, just above the bound. Frame 40 may leave
        // a tiny remainder, and frame 41 must end at exactly 0.
        if (i < 40)
            EXPECT_GT(value, 0.02f) << "hidden for " << i;
        else if (i == 40)
            EXPECT_LT(value, 1e-5f);
        else
            EXPECT_EQ(value, 0.0f);
    }
    // The play state is global and would change how flares fade in later tests. The slot is
    // emptied before the time manager is destroyed, so it doesn't point at a dead object.
    SetIsPlaying(false);
    SetManagerInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}

TEST_F(HaloFlareTest, ADeletedFlareHandleIsReusedWithItsVisibilityReset)
{
    GetFlareManager().AddCamera(*m_Camera);
    const int first = AddTestFlare(Vector3f(0, 0, 10), false, 1.0f);
    AddTestFlare(Vector3f(0, 0, 10), false, 1.0f);
    GetFlareManager().Update();
    EXPECT_EQ(GetFlareManager().GetVisibility(*m_Camera, first), 1.0f);
    GetFlareManager().DeleteFlare(first);
    // Handles 0 and 1 were in use. The freed 0 is handed out before a new number is made, and it
    // must not inherit the visibility of 1 from the flare that had it.
    EXPECT_EQ(GetFlareManager().AddFlare(), first);
    EXPECT_EQ(GetFlareManager().GetVisibility(*m_Camera, first), 0.0f);
    EXPECT_EQ(GetFlareManager().AddFlare(), 2);
}

TEST_F(HaloFlareTest, FlareImageRectanglesFollowTheLayout)
{
    // Layout 4, index 4 is the centre cell of a 3 by 3 grid, 1/3 to 2/3 both ways; layout 0, index
    // 0 takes the full width and half the height.
    const struct
    {
        int layout, index;
        FlareImageRect rect;
    } kCases[] = {
        {0, 0, {0, 1, 0, 0.5f}},          {0, 1, {0, 0.5f, 0.5f, 0.75f}}, {0, 4, {0.5f, 1, 0.75f, 1}},
        {1, 2, {0, 0.5f, 0.75f, 1}},      {1, 4, {0.75f, 1, 0.5f, 0.625f}}, {4, 4, {1 / 3.0f, 2 / 3.0f, 1 / 3.0f, 2 / 3.0f}},
    };
    for (const auto& c : kCases)
    {
        const FlareImageRect rect = GetFlareImageRect(c.layout, c.index, 0, 0);
        EXPECT_FLOAT_EQ(rect.uMin, c.rect.uMin) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(rect.uMax, c.rect.uMax) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(rect.vMin, c.rect.vMin) << c.layout << "/" << c.index;
        EXPECT_FLOAT_EQ(rect.vMax, c.rect.vMax) << c.layout << "/" << c.index;
    }
}

TEST_F(HaloFlareTest, AVisibleFlareDrawsOneQuadPerElement)
{
    GetFlareManager().AddCamera(*m_Camera);
    AddTestFlare(Vector3f(0, 0, 10), false, 1.0f);
    // No Update runs first, so outside play mode RenderFlares alone has to bring the flare out.
    GetFlareManager().RenderFlares();
    auto* vbo = static_cast<RecordingNullDynamicVBO*>(Device().GetDynamicVBO());
    EXPECT_EQ(vbo->GetDrawnVertices().size(), 4u * 24u);
}

TEST_F(HaloFlareTest, DataBuilderFlaresLoadWithTheirElements)
{
    FileTestFolder folder;
    {
        DataBuilder builder;
        std::string error;
        const char* description = R"({ "files": [ { "name": "sharedassets0.assets", "objects": [
            { "id": 1, "class": "Flare", "fields": { "m_Name": "sun", "m_TextureLayout": 4, "m_UseFog": false,
              "m_Elements": [ { "m_ImageIndex": 4, "m_Position": 0.5, "m_Size": 20, "m_Rotate": true },
                              { "m_ImageIndex": 1, "m_Position": -0.25 } ] } } ] } ] })";
        ASSERT_TRUE(LoadJsonDescription(description, builder, error)) << error;
        ASSERT_TRUE(builder.WriteFiles(folder.Path())) << builder.GetError();
    }
    // The base path is set before the persistent manager is created, and the file is then found by
    // its bare name. The 1 passed below is the object's id in the description.
    SetBasePath(folder.Path());
    CreatePathNamePersistentManager();
    Flare* sun = PPtr<Flare>(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1))
                     .Dereference();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->GetTextureLayout(), 4);
    EXPECT_FALSE(sun->GetUseFog());
    ASSERT_EQ(sun->GetElements().size(), 2u);
    EXPECT_EQ(sun->GetElements()[0].m_ImageIndex, 4);
    EXPECT_FLOAT_EQ(sun->GetElements()[0].m_Size, 20.0f);
    EXPECT_TRUE(sun->GetElements()[0].m_Rotate);
    EXPECT_FLOAT_EQ(sun->GetElements()[1].m_Position, -0.25f);
    // Object, manager and base path go in that order while the folder still exists; it's only
    // released when the function returns.
    DestroySingleObject(sun);
    DeletePersistentManager();
    ClearBasePath();
}
