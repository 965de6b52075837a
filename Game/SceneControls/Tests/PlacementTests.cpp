// The grid placement, its play area and the touch pan, frame by frame with
// injected touches (their steps called directly, as the sequencer calls
// them).
#include "Game/SceneControls/Tests/CameraSceneTestFixture.h"

#include "Game/Effects/ContactLogger.h"
#include "Game/Menus/ViewModeScreen.h"
#include "Game/SceneControls/GridPlacementController.h"
#include "Game/SceneControls/TouchPanOnPlane.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include <gtest/gtest.h>

namespace PlacementTests
{
using namespace CameraSceneTest;
using KeltoEngine::Color;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// Colours are compared as text with two decimals, so a float error in a tint does not fail a test
// while a wrong channel still shows up in the message.
std::string ShowColor(Color c)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f, %.2f)", c.r, c.g, c.b, c.a);
    return text;
}

// Equal to a hundredth (a -0.00 is 0).
::testing::AssertionResult Near(Vector3 a, Vector3 b)
{
    if ((a - b).get_magnitude() < 0.01f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(a) << " is not " << Show(b);
}

// Reads the colour from the object's renderer without a check, so the object needs a Renderer with
// a material, as the boxes from NewPickable have.
Color MaterialColor(const Ref<GameObject>& object)
{
    return object->GetComponent<KeltoEngine::Renderer>()->get_material()->get_color();
}

// Runs UpdatePlacement alone in each frame. The sequencer is not stepped, so neither the pan nor
// the screen buttons can use up a touch meant for the placement.
class PlacementTest : public CameraSceneTest
{
protected:
    // Only x and y of the screen point go into the touch; the z that ScreenOf returns is dropped.
    void Place(int32_t phase, Vector3 screen)
    {
        TouchStep(phase, screen.x, screen.y, [this] { placement->UpdatePlacement(); });
    }
    void Place(int32_t phase, Vector3 screen, const std::function<void()>& before)
    {
        TouchStep(phase, screen.x, screen.y, [&] {
            before();
            placement->UpdatePlacement();
        });
    }
    Vector3 CrateAt() const { return crate->get_transform()->get_position(); }
    // Valid only between a pick and the frame after the release; the tests assert placement->ghost
    // before they call it.
    Ref<GameObject> Ghost() const { return placement->ghost->get_gameObject(); }
};

// Uses the camera as the fixture leaves it. The 50 pixel drag starts right on the crate, so the
// projection is the one thing that can keep it from being picked.
TEST_F(PlacementTest, APerspectiveCameraNeitherPicksNorDragsNorPlaces)
{
    ASSERT_FALSE(camera->get_orthographic());
    const Vector3 crateScreen = ScreenOf(CrateAt());
    Place(kBegan, crateScreen);
    Place(kMoved, crateScreen + Vector3(50, 0, 0));
    Place(kEnded, crateScreen + Vector3(50, 0, 0));
    EXPECT_FALSE(placement->ghost);
    EXPECT_TRUE(crate->get_activeSelf());
    EXPECT_EQ(Show(CrateAt()), "(-20.00, 1.00, 10.00)");
}

// A pick hides the crate behind a translucent ghost that follows the
// pointer with warning tints; the release snaps the ghost to the 10-unit
// grid and moves the crate there only when the ghost is free and inside
// the area. The crate is shown again, opaque, either way.
TEST_F(PlacementTest, TheReleaseMovesTheObjectOnlyToAFreeCellInsideTheArea)
{
    struct Case
    {
        const char* what;
        Vector3 to;
        bool touching;
        std::string tint; // the ghost's colour on the last drag frame
        std::string placed;
        int32_t cell = 10;
    };
    // The crate's own colour at half opacity: the tint of a ghost that has nothing to warn about.
    const std::string own = "(0.80, 0.60, 0.20, 0.50)";
    // Cells of 10 have their centres at 5, 15 and so on, so a drop at x 0, z 10 lands on x 5, z
    // 15. Red marks a contact and cyan a ghost outside the area. In the 20-unit case the ghost
    // keeps its own colour at x 40, yet the snap puts its centre on the limit of 50 and half of it
    // beyond, so the release has to test the area again after snapping.
    const Case cases[] = {
        {"free, inside", Vector3(0, 1, 10), false, own, "(5.00, 1.00, 15.00)"},
        {"free, inside, across the origin", Vector3(-12, 1, -3), false, own, "(-5.00, 1.00, -5.00)"},
        {"touching another collider", Vector3(0, 1, 10), true, "(1.00, 0.00, 0.00, 0.50)", "(-20.00, 1.00, 10.00)"},
        // 20-unit cells: inside at 40, the snap takes it to 50.
        {"out on x once snapped", Vector3(40, 1, 10), false, own, "(-20.00, 1.00, 10.00)", 20},
        {"out on x", Vector3(60, 1, 10), false, "(0.00, 1.00, 1.00, 0.50)", "(-20.00, 1.00, 10.00)"},
        {"out on z", Vector3(0, 1, -47), false, "(0.00, 1.00, 1.00, 0.50)", "(-20.00, 1.00, 10.00)"},
    };
    screen->SetOrthographic(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An accepted release in an earlier case has moved the crate, and each case expects to
        // start from here.
        crate->get_transform()->set_position(Vector3(-20, 1, 10));
        // Only the x cell changes; z keeps its size in all cases.
        placement->gridSizeX = c.cell;
        Place(kBegan, ScreenOf(CrateAt()));
        ASSERT_TRUE(placement->ghost);
        EXPECT_FALSE(crate->get_activeSelf());
        EXPECT_TRUE(Ghost()->get_activeSelf()) << "the copy of the hidden crate is shown";
        EXPECT_EQ(ShowColor(MaterialColor(Ghost())), own);
        EXPECT_EQ(Show(placement->ghost->get_position()), "(-20.00, 1.00, 10.00)");
        // Set by hand in place of a real overlap. It has to come after the press, since the ghost
        // and its contact sensor exist only from the pick on, and before the drag frame that reads
        // it for the tint.
        placement->ghostContact->touching = c.touching;
        Place(kMoved, ScreenOf(c.to));
        // Compared with a tolerance because the point has gone to the screen and back, which can
        // leave small errors or a -0.00 that the text comparison would reject.
        EXPECT_TRUE(Near(placement->ghost->get_position(), c.to)) << "the ghost follows the pointer";
        EXPECT_EQ(ShowColor(MaterialColor(Ghost())), c.tint);
        Place(kEnded, ScreenOf(c.to));
        EXPECT_EQ(Show(CrateAt()), c.placed);
        EXPECT_TRUE(crate->get_activeSelf());
        EXPECT_EQ(MaterialColor(crate).a, 1.0f);
        // A frame without touches. It lets the old ghost go, so the next case's press starts with
        // none.
        Place(-1, Vector3());
        EXPECT_FALSE(placement->ghost) << "the ghost is gone after its frame";
    }
}

// The play area's limits count as inside, in x and z only.
TEST_F(PlacementTest, BoundsOnTheAreasBorderAreInsideAndAnyHeightIsAllowed)
{
    struct Case
    {
        const char* what;
        Vector3 centre, size;
        bool inside;
    };
    // The area spans x -50 to 50 and z -40 to 40. A box 5 wide centred at 47.5 ends exactly on 50
    // and counts as inside; centred at 48 it ends at 50.5 and does not. The whole box is tested,
    // not its centre, which is inside in nearly all of the failing rows.
    const Case cases[] = {
        {"minimum x on -50", Vector3(-47.5f, 1, 0), Vector3(5, 2, 5), true},
        {"maximum x on 50", Vector3(47.5f, 1, 0), Vector3(5, 2, 5), true},
        {"minimum z on -40", Vector3(0, 1, -37.5f), Vector3(5, 2, 5), true},
        {"maximum z on 40", Vector3(0, 1, 37.5f), Vector3(5, 2, 5), true},
        {"the whole area", Vector3(0, 1, 0), Vector3(100, 2, 80), true},
        {"reaching x 50.5", Vector3(48, 1, 0), Vector3(5, 2, 5), false},
        {"reaching x 50.5 at z 0 and far in z", Vector3(48, 1, 300), Vector3(5, 2, 5), false},
        {"reaching x -50.5", Vector3(-48, 1, 0), Vector3(5, 2, 5), false},
        {"reaching z 40.5", Vector3(0, 1, 38), Vector3(5, 2, 5), false},
        {"reaching z -40.5", Vector3(0, 1, -38), Vector3(5, 2, 5), false},
        {"a kilometre tall", Vector3(0, 500, 0), Vector3(5, 1000, 5), true},
        {"far below the ground", Vector3(0, -900, 0), Vector3(5, 2, 5), true},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> box = NewBox(c.what, c.centre, c.size);
        EXPECT_EQ(placement->IsInsideArea(box->get_transform()), c.inside) << c.what;
        // Destroyed at once because delayed destruction happens in Step, which this loop never
        // calls; the boxes would otherwise pile up in the scene.
        KeltoEngine::Object::DestroyImmediate(box);
    }
}

TEST_F(PlacementTest, TheSecondaryButtonTurnsOnlyTheGhost)
{
    screen->SetOrthographic(true);
    // The rejected release comes first because it leaves the crate where it was, so the second
    // round starts from the same place.
    for (const bool valid : {false, true})
    {
        SCOPED_TRACE(valid ? "a valid release" : "a release out of the area");
        crate->get_transform()->set_eulerAngles(Vector3(0, 0, 0));
        Place(kBegan, ScreenOf(CrateAt()));
        // The crate is hidden by now, but its transform still holds the place where it was picked.
        const Vector3 at = ScreenOf(CrateAt());
        // Touch 0 stays down to keep the drag going while a second finger lands 200 pixels to its
        // right. The pointer follows touch 0 only, so the secondary button is set separately
        // through Key.
        TouchFrame({{0, kStationary, at.x, at.y}, {1, kBegan, at.x + 200, at.y}});
        Key("mouse 1", true);
        Step([this] { placement->UpdatePlacement(); });
        TouchFrame({{1, kEnded, at.x + 200, at.y}});
        Key("mouse 1", false);
        Step([this] { placement->UpdatePlacement(); });
        // Checked after both the press and the release frame of the button, so it demands one
        // quarter turn in total: a turn on each of the two frames would give 180.
        EXPECT_NEAR(placement->ghost->get_eulerAngles().y, 90, 1e-3f);
        EXPECT_NEAR(crate->get_transform()->get_eulerAngles().y, 0, 1e-3f);
        // x 70 lies beyond the limit of 50. The valid target is the crate's own starting point,
        // which is enough because the rotation is what is checked.
        const Vector3 to = valid ? Vector3(-20, 1, 10) : Vector3(70, 1, 10);
        Place(kMoved, ScreenOf(to));
        Place(kEnded, ScreenOf(to));
        // The ghost's turn reaches the crate only with an accepted release; a rejected one
        // discards it together with the position.
        EXPECT_NEAR(crate->get_transform()->get_eulerAngles().y, valid ? 90 : 0, 1e-3f);
        Place(-1, Vector3());
    }
}

TEST_F(PlacementTest, APressOnAnUntaggedObjectOnlyLogs)
{
    screen->SetOrthographic(true);
    // The press hits the ground, which lacks the pick tag. The move and release that follow check
    // that a drag begun on nothing pickable does not pick something up later.
    Place(kBegan, ScreenOf(Vector3(30, 0, 30)));
    Place(kMoved, ScreenOf(Vector3(0, 0, 0)));
    Place(kEnded, ScreenOf(Vector3(0, 0, 0)));
    EXPECT_FALSE(placement->ghost);
    EXPECT_TRUE(Log().Contains("Placement: press"));
    EXPECT_TRUE(Log().Contains("Placement: hit Ground"));
    EXPECT_EQ(Show(CrateAt()), "(-20.00, 1.00, 10.00)");
}

// ---- the touch pan (perspective camera 50 above the ground, plane y 0) ----

class PanTest : public CameraSceneTest
{
protected:
    // An empty list stands for a frame in which no touch event is injected; UpdatePan still runs
    // in it, which is how a pan gets to end.
    void PanStep(std::vector<::ToolkitTest::FingerEvent> touches)
    {
        if (touches.empty())
            NextFrame();
        else
            TouchFrame(touches);
        Step([this] { pan->UpdatePan(); });
    }
    Vector3 CameraAt() const { return camera->get_transform()->get_position(); }
    // The pan plane's point under a screen point, as the camera sees it now.
    Vector3 GroundUnder(Vector3 screenPoint) const
    {
        const KeltoEngine::Ray ray = camera->ScreenPointToRay(screenPoint);
        // Solves origin.y + t * direction.y = 0 for t. From a height of 50 with a direction y of
        // -0.5, t is 100. The ray must point downwards: a level one would divide by zero.
        return ray.GetPoint(ray.get_origin().y / -ray.get_direction().y);
    }
};

TEST_F(PanTest, ADragFromAPickableKeepsTheGrabbedGroundPointUnderTheFinger)
{
    const Vector3 start = ScreenOf(crate->get_transform()->get_position());
    // The grabbed point lies on the plane, not on the crate. Seen from (0, 50, 0), the crate's
    // centre at (-20, 1, 10) covers the ground near (-20.4, 0, 10.2).
    const Vector3 grabbed = GroundUnder(start);
    PanStep({{0, kBegan, start.x, start.y}});
    EXPECT_TRUE(pan->panning);
    EXPECT_EQ(Show(pan->grabPoint), Show(grabbed));
    // Each offset counts from the start, not from the previous frame, so the last step jumps 160
    // pixels back. GroundUnder is read after the camera has moved, so an error carried from one
    // frame to the next would show.
    for (float dx : {-40.0f, -100.0f, 60.0f})
    {
        PanStep({{0, kMoved, start.x + dx, start.y + dx / 2}});
        EXPECT_EQ(Show(GroundUnder(Vector3(start.x + dx, start.y + dx / 2, 0))), Show(grabbed)) << dx;
        EXPECT_EQ(CameraAt().y, 50) << "the camera moves in the plane";
    }
    PanStep({{0, kEnded, start.x + 60, start.y + 30}});
    EXPECT_TRUE(pan->panning) << "still a touch this frame";
    PanStep({});
    EXPECT_FALSE(pan->panning) << "a frame without touches ends the pan";
}

TEST_F(PanTest, OnlyAMovingFirstTouchThatBeganOnAPickablePans)
{
    const Vector3 onCrate = ScreenOf(crate->get_transform()->get_position());
    const Vector3 onGround = ScreenOf(Vector3(10, 0, -5));
    struct Case
    {
        const char* what;
        std::vector<std::vector<::ToolkitTest::FingerEvent>> frames;
    };
    // Each case is a list of frames, and each frame a list of touches; an empty frame injects
    // none. Phase 4 in the last case is the cancelled phase, which has no constant in the fixture.
    const Case cases[] = {
        {"began on the ground", {{{0, kBegan, onGround.x, onGround.y}}, {{0, kMoved, onGround.x + 80, onGround.y}}}},
        {"a second finger moving",
         {{{0, kBegan, onCrate.x, onCrate.y}},
          {{0, kStationary, onCrate.x, onCrate.y}, {1, kBegan, onGround.x, onGround.y}},
          {{0, kStationary, onCrate.x, onCrate.y}, {1, kMoved, onGround.x + 80, onGround.y}}}},
        {"a finger held still", {{{0, kBegan, onCrate.x, onCrate.y}}, {}, {}}},
        {"lifted somewhere else", {{{0, kBegan, onCrate.x, onCrate.y}}, {{0, kEnded, onCrate.x + 80, onCrate.y}}}},
        {"cancelled somewhere else", {{{0, kBegan, onCrate.x, onCrate.y}}, {{0, 4, onCrate.x + 80, onCrate.y}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& frame : c.frames)
        {
            if (frame.empty())
            {
                NextFrame();
                Step([this] { pan->UpdatePan(); });
            }
            else
            {
                PanStep(frame);
            }
        }
        EXPECT_EQ(Show(CameraAt()), "(0.00, 50.00, 0.00)");
        // Lifts both fingers whatever the case left down. The empty step after it then clears the
        // panning flag, so a press on the crate cannot carry over into the next case.
        TouchFrame({{0, kEnded, 0, 0}, {1, kEnded, 0, 0}});
        PanStep({});
    }
}

// With the plane behind the camera the ray's origin stands in for the plane
// point, so the camera moves by what the origin moved.
TEST_F(PanTest, APlaneTheRayDoesNotMeetInFrontUsesTheRaysOrigin)
{
    pan->planePoint = Vector3(0, 80, 0);
    // Changing planePoint alone is not enough: the pan works on the plane built from it. At y 80
    // that plane is above the camera, which looks down from 50, so no ray meets it in front.
    pan->BuildPlane();
    const Vector3 start = ScreenOf(crate->get_transform()->get_position());
    PanStep({{0, kBegan, start.x, start.y}});
    ASSERT_TRUE(pan->panning);
    EXPECT_EQ(Show(pan->grabPoint), Show(camera->ScreenPointToRay(start).get_origin()));
    const Vector3 to = start + Vector3(-120, 0, 0);
    // Has to be worked out before the step, because the step moves the camera and with it the
    // ray's origin.
    const Vector3 expected = CameraAt() + (pan->grabPoint - camera->ScreenPointToRay(to).get_origin());
    PanStep({{0, kMoved, to.x, to.y}});
    EXPECT_EQ(Show(CameraAt()), Show(expected));
}
} // namespace PlacementTests
