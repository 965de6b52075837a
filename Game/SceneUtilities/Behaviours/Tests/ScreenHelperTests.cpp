// The screen placement and display helpers: an element kept over a target
// in the viewport, the width scaler, the frame-rate read-out and its GUI
// label, and the texture sheet's cells.
#include "Game/SceneUtilities/Behaviours/Tests/SceneBehavioursTestFixture.h"

#include "Game/SceneUtilities/Behaviours/FrameRateDisplay.h"
#include "Game/SceneUtilities/Behaviours/ScreenWidthScaler.h"
#include "Game/SceneUtilities/Behaviours/TextureFrameSelector.h"
#include "Game/SceneUtilities/Behaviours/ViewportFollower.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Runtime/IMGUI/GUIEventType.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace SceneBehavioursTest
{
namespace
{
using KeltoEngine::GameObject;
using KeltoEngine::Transform;
using KeltoEngine::Vector3;

// Puts a main camera at the origin in every test, looking along +z with a 60 degree field of view.
// The expected placements rest on this: a point straight ahead is at viewport x = y = 0.5, and
// half the view's height at depth d is d * tan(30).
class ScreenHelperTest : public SceneBehavioursTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as it sets up the engine that the camera object is created in.
        SceneBehavioursTest::SetUp();
        NewMainCamera(Vector3(0, 0, 0), Vector3(0, 0, 1));
    }
};

TEST_F(ScreenHelperTest, FollowerPlacesItsElementOverTheTarget)
{
    // Each row expects the viewport position after one frame, with z as the depth. Kept in view, x
    // and y stop at 0.05 and 0.95. Behind the camera and kept, the depth becomes 1, where the lift
    // of 1 gives y = 0.5 + 0.5 / tan(30) = 1.37, cut to 0.95. Behind and not kept, the negative
    // depth mirrors the lift: y = 0.5 - 0.09 = 0.41.
    const struct
    {
        const char* name;
        Vector3 target;
        bool keepInView;
        std::string placed; // the element's position, or what each frame raised
    } kCases[] = {
        // The lift in world units: 1 up at 10 away is y = 0.5 + 0.5 * 0.1 / tan(30).
        {"in view, lifted in world units", Vector3(0, 0, 10), false, "(0.50, 0.59, 10.00)"},
        {"far left, kept in view", Vector3(-100, 0, 10), true, "(0.05, 0.59, 10.00)"},
        {"far above, kept in view", Vector3(0, 100, 10), true, "(0.50, 0.95, 10.00)"},
        {"behind the camera, placed 1 in front", Vector3(0, 0, -10), true, "(0.50, 0.95, 1.00)"},
        {"behind the camera, not kept", Vector3(2, 0, -10), false, "(0.40, 0.41, -10.00)"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<GameObject> target = NewObject("Target", c.target, {});
        Ref<GameObject> element = NewObject("Element", Vector3(0, 0, 0), {});
        Ref<Game::ViewportFollower> follower = element->AddComponent<Game::ViewportFollower>();
        follower->followed = target->get_transform();
        follower->keepInView = c.keepInView;
        Frame(0.02f, {element});
        EXPECT_EQ(Show(element->get_transform()->get_position()), c.placed);
        // Destroyed at once rather than at the end of a frame, so the next case starts without
        // this pair.
        KeltoEngine::Object::DestroyImmediate(element);
        KeltoEngine::Object::DestroyImmediate(target);
    }
}

TEST_F(ScreenHelperTest, FollowerWithoutATargetRaisesInEachFrame)
{
    Ref<GameObject> element = NewObject("Element", Vector3(0, 0, 0), {});
    element->AddComponent<Game::ViewportFollower>();
    Frame(0.02f, {element});
    // The first frame's count is the unit, so the test doesn't depend on how often one exception's
    // log text names the type.
    const int once = Log().Count("NullReferenceException");
    EXPECT_GT(once, 0);
    Frame(0.02f, {element});
    EXPECT_EQ(Log().Count("NullReferenceException"), 2 * once);
}

TEST_F(ScreenHelperTest, TwoWidthScalersScaleTwice)
{
    SetScreen(1704, 960); // a phone layout at 1.5 times its reference height
    Ref<GameObject> bar = NewObject("Bar", Vector3(0, 0, 0), {});
    bar->get_transform()->set_localScale(Vector3(2, 3, 4));
    bar->AddComponent<Game::ScreenWidthScaler>();
    bar->AddComponent<Game::ScreenWidthScaler>();
    Frame(0.02f, {bar});
    // Each scaler multiplies the x it finds by 960 / 640 = 1.5, so 2 becomes 3 and then 4.5, while
    // y and z keep their values.
    EXPECT_EQ(Show(bar->get_transform()->get_localScale()), "(4.50, 3.00, 4.00)");
}

TEST_F(ScreenHelperTest, FrameRateIsMeasuredOverGameTimeAndDrawnOnRepaintOnly)
{
    // 1/32 s frames: 16 of them make the first 0.5 s interval exactly.
    const float dt = 1.0f / 32;
    Ref<GameObject> meter = NewObject("Meter", Vector3(0, 0, 0), {});
    Ref<Game::FrameRateDisplay> display = meter->AddComponent<Game::FrameRateDisplay>();
    // A step of 1/32 has an exact binary value, so 15 steps stay just short of 0.5 s without
    // rounding, and the rate must still be unset.
    for (int frame = 1; frame <= 15; ++frame)
        Frame(dt, {meter});
    EXPECT_EQ(display->rate, 0.0f);
    Frame(dt, {meter});
    EXPECT_EQ(display->rate, 32.0f);
    // A finished interval starts the frame count again from zero.
    EXPECT_EQ(display->framesCounted, 0);

    // At half speed a frame's rate is still its real rate; the interval
    // takes twice the frames.
    Time().Manager()->SetTimeScale(0.5f);
    // Each frame now adds 1/64 s of game time, so 0.5 s needs 32 frames; after 31 the rate is
    // still the one from before.
    for (int frame = 1; frame <= 31; ++frame)
        Frame(dt, {meter});
    EXPECT_EQ(display->rate, 32.0f);
    Frame(dt, {meter});
    // The rate is 32 both before and after this interval, so only the count's return to zero shows
    // that the interval ended here.
    EXPECT_EQ(display->framesCounted, 0);

    // Stopped time: the countdown waits and the rate stays.
    Time().Manager()->SetTimeScale(0);
    const float left = display->countdown;
    for (int frame = 1; frame <= 40; ++frame)
        Frame(dt, {meter});
    EXPECT_EQ(display->countdown, left);
    EXPECT_EQ(display->rate, 32.0f);
    Time().Manager()->SetTimeScale(1);
    Frame(1.0f / 16, {meter}); // the first frame after a pause change runs a nominal step
    // At 1/16 s a frame, 0.5 s takes 8 frames. Seventeen cover the interval left open by the pause
    // and one more made only of these frames, so the rate read is exactly 16.
    for (int frame = 1; frame <= 17; ++frame)
        Frame(1.0f / 16, {meter});
    EXPECT_EQ(display->rate, 16.0f) << "no NaN from the stopped frames";

    // The label: only the repaint draws it.
    for (int32_t type : {kGUILayout, kGUIMouseDown, kGUIKeyDown})
        GUIEvent(type);
    // Taking the labels also empties the record, so the later count holds the repaint's label
    // alone.
    EXPECT_TRUE(TakeLabels().empty());
    GUIEvent(kGUIRepaint);
    const std::vector<DrawnLabel> labels = TakeLabels();
    ASSERT_EQ(labels.size(), 1u) << Log().Text();
    EXPECT_EQ(labels[0].text, std::string(Game::FrameRateDisplay::RateLabelPrefix) + "16");
    EXPECT_EQ((std::vector<float>{labels[0].x, labels[0].y, labels[0].width, labels[0].height}),
              (std::vector<float>{20, 60, 400, 100}));

    // Frames and GUI events leave the counter at 1, and AddToCounter adds to that: 1 + 4 = 5.
    EXPECT_EQ(display->GetCounter(), 1);
    display->AddToCounter(4);
    EXPECT_EQ(display->GetCounter(), 5);
}

TEST_F(ScreenHelperTest, FrameSelectorShowsTheCellsOfAFiveByTwoSheet)
{
    Ref<GameObject> sheet = NewObject("Sheet", Vector3(0, 0, 0), {"MeshRenderer"});
    Ref<KeltoEngine::Renderer> renderer = sheet->GetComponent<KeltoEngine::Renderer>();
    renderer->set_material(Wrap<KeltoEngine::Material>(NewTextMaterial("sheet")));
    Ref<Game::TextureFrameSelector> selector = sheet->AddComponent<Game::TextureFrameSelector>();
    // Cell 3 is column 3 of row 0, at 3 * 0.2 = 0.6. Cell 7 is column 2 of row 1, at (0.4, 0.5).
    // Cell 7 comes last because the bad index checks below expect its offset to stay.
    const struct
    {
        int32_t frame;
        const char* offset;
    } kCells[] = {{0, "(0.00, 0.00, 0.00)"}, {3, "(0.60, 0.00, 0.00)"}, {5, "(0.00, 0.50, 0.00)"},
                  {9, "(0.80, 0.50, 0.00)"}, {7, "(0.40, 0.50, 0.00)"}};
    for (const auto& c : kCells)
    {
        // SetFrame only stores the index; the frame's Update moves the texture.
        selector->SetFrame(c.frame);
        Frame(0.02f, {sheet});
        EXPECT_EQ(MainTextureOffset(renderer), c.offset) << c.frame;
    }
    // Outside the sheet: logged once, the cell stays.
    for (int32_t bad : {10, -1})
    {
        SCOPED_TRACE(bad);
        // Counted from here, so each bad index is judged on its own messages.
        const int before = Log().Count(Game::TextureFrameSelector::kBadIndexMessage);
        selector->SetFrame(bad);
        for (int i = 0; i < 3; ++i)
            Frame(0.02f, {sheet});
        EXPECT_EQ(Log().Count(Game::TextureFrameSelector::kBadIndexMessage) - before, 1);
        EXPECT_EQ(MainTextureOffset(renderer), "(0.40, 0.50, 0.00)");
        // Showing a valid cell lets the next bad index be logged again; without it, -1 would add
        // no message after 10.
        selector->SetFrame(7);
        Frame(0.02f, {sheet});
    }
}
} // namespace
} // namespace SceneBehavioursTest
