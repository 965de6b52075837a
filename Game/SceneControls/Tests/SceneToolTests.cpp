// The small scene tools as tables of their edge cases: the GUI-text state
// label, the pointer dragger, the drag on a plane, the axis rotation limit
// and the world-anchored label.
#include "Game/SceneControls/Tests/SceneControlsTestFixture.h"

#include "Game/SceneControls/AxisRotationLimit.h"
#include "Game/SceneControls/MouseDragOnPlane.h"
#include "Game/SceneControls/PointerDragger.h"
#include "Game/SceneControls/TargetStateLabel.h"
#include "Game/SceneControls/WorldAnchoredLabel.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/IMGUI/GUI.h"
#include "ScriptingApi/IMGUI/GUIContent.h"
#include "ScriptingApi/IMGUI/GUISkin.h"
#include "ScriptingApi/IMGUI/GUIStyle.h"
#include "ScriptingApi/Math/Quaternion.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Core/Math/Rectf.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/KeyNames.h"

#include <string>
#include <vector>

namespace SceneToolTests
{
using namespace SceneControlsTest;
using Game::AxisRotationLimit;
using Game::MouseDragOnPlane;
using Game::PointerDragger;
using Game::RotationAxis;
using Game::TargetStateLabel;
using Game::WorldAnchoredLabel;
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::Quaternion;
using KeltoEngine::Rect;
using KeltoEngine::Vector2;
using KeltoEngine::Vector3;

// Each axis is checked by itself, so the tolerance is per component and not a distance. A
// tolerance of 0 demands equal values.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " " << Show(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " " << Show(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " " << Show(actual);
}

// ---- TargetStateLabel ----

class TargetLabelTest : public SceneControlsTest
{
protected:
    // A label object with a GUI text; the target and camera when asked.
    Ref<TargetStateLabel> MakeLabel(bool withTarget, bool withCamera)
    {
        Ref<KeltoEngine::GUIText> text = MakeText("Label");
        // This is the position that the tests of an unmoved label expect to read back.
        text->get_transform()->set_position(Vector3(0.5f, 0.5f, 0));
        Ref<TargetStateLabel> label = AddScript<TargetStateLabel>(text->get_gameObject(), "TargetStateLabel");
        // The fields are filled after the script is added and before the test calls Start. The
        // follow test projects this same point (2, 1, 0), so the two must stay equal.
        if (withTarget)
            label->target = NewObject("Crate", Vector3(2, 1, 0), {});
        if (withCamera)
            label->viewCamera = NewMainCamera(Vector3(0, 1, -10));
        return label;
    }
    static Vector3 LabelAt(const Ref<TargetStateLabel>& label) { return label->get_transform()->get_position(); }
};

TEST_F(TargetLabelTest, ItFollowsTheTargetByTheResolutionReadAtStart)
{
    Ref<TargetStateLabel> label = MakeLabel(true, true);
    // Changed after the label was added but before Start. The expected divisors 1000 and 500, not
    // the 1136 x 640 of SetUp, show that the value is taken in Start.
    SetResolution(1000, 500);
    label->Start();
    EXPECT_EQ(label->textElement->get_text()->ToUtf8(), "Crate : idle");
    EXPECT_TRUE(Log().Contains("Label text enabled: True"));
    // Projected once and used for all the cases, which relies on SetResolution leaving the
    // camera's own pixel size alone.
    const Vector3 seen = label->viewCamera->WorldToScreenPoint(Vector3(2, 1, 0));
    struct Case
    {
        const char* what;
        int32_t platform;
        int32_t width, height; // the resolution after start
        float x, y;
    };
    // The rows share one label and Start is not called again, so the platform must be read in
    // FollowTarget while the resolution is remembered. A pixel x of 400 would give 400 / 1000 =
    // 0.4 in the player and 400 / 800 = 0.5 in the editor.
    const Case cases[] = {
        {"the player divides by the resolution", 8, 1000, 500, seen.x / 1000, seen.y / 500},
        {"a later resolution is not followed", 8, 2000, 2000, seen.x / 1000, seen.y / 500},
        {"the editor divides by 800 x 640", 7, 1000, 500, seen.x / 800, seen.y / 640},
    };
    for (const Case& c : cases)
    {
        SetPlatform(c.platform);
        SetResolution(c.width, c.height);
        label->FollowTarget();
        ExpectNear(LabelAt(label), Vector3(c.x, c.y, 0), 1e-5f, c.what);
    }
}

TEST_F(TargetLabelTest, WithoutItsCameraOrTargetTheLabelStaysAndShowsWhatItHas)
{
    struct Case
    {
        const char* what;
        bool target, camera;
        const char* text;
    };
    // The text is the target's name, " : " and the state. With no target the name part is empty,
    // which leaves the leading space.
    const Case cases[] = {
        {"no camera: named, never moves", true, false, "Crate : idle"},
        {"neither: an empty name", false, false, " : idle"},
    };
    for (const Case& c : cases)
    {
        Ref<TargetStateLabel> label = MakeLabel(c.target, c.camera);
        label->Start();
        label->FollowTarget();
        EXPECT_EQ(label->textElement->get_text()->ToUtf8(), c.text) << c.what;
        // Tolerance 0: the position must be exactly the one MakeLabel wrote.
        ExpectNear(LabelAt(label), Vector3(0.5f, 0.5f, 0), 0, c.what);
        // Only the label goes. The first row's crate stays in the scene, and the second label,
        // given no target, still has to show an empty name.
        KeltoEngine::Object::DestroyImmediate(label->get_gameObject());
    }
}

TEST_F(TargetLabelTest, ADisabledTextKeepsItsTextAndSaysSo)
{
    Ref<TargetStateLabel> label = MakeLabel(true, true);
    label->Start();
    // The element is still there but disabled, so SetText must log and leave the text from Start.
    // The same call succeeds once the element is enabled, so the flag has to be looked at on each
    // call.
    label->textElement->set_enabled(false);
    label->SetText("hit"_s);
    EXPECT_EQ(label->textElement->get_text()->ToUtf8(), "Crate : idle");
    EXPECT_TRUE(Log().Contains("Label has no text to show the state on"));
    label->textElement->set_enabled(true);
    label->SetText("hit"_s);
    EXPECT_EQ(label->textElement->get_text()->ToUtf8(), "Crate : hit");
}

// ---- Pointer tools: the mouse and its button through the input manager ----

class PointerTest : public SceneControlsTest
{
protected:
    // The camera looks along +z from z = -10, so the plane z = 0 lies 10 units ahead. The pointer
    // arithmetic in the tests depends on that distance.
    void Build() override { camera = NewMainCamera(Vector3(0, 0, -10)); }
    // One frame: the pointer and the button's change, the script, the end.
    template<class Script>
    void Frame(Script& script, Vector3 world, int buttonChange)
    {
        // Tests name the pointer by a world point, and projecting it gives the pixel. Any other
        // point on the same camera ray would give the same pointer.
        const Vector3 p = camera->WorldToScreenPoint(world);
        Input().SetMousePosition(Vector2f(p.x, p.y));
        // Only a change is reported; with 0 the button stays as the last frame left it.
        if (buttonChange != 0)
            Input().ReportKey(kFirstMouseButtonKeyCode, buttonChange > 0);
        script->UpdateDrag();
        // Ends the input frame after the script has run, so a press or release counts as new for
        // one UpdateDrag only.
        Input().EndFrame();
    }
    // A unit cube reaches 0.5 to each side of its centre, so a pointer at (0.2, 0.1) hits a crate
    // at the origin and one at (3, 3) misses it.
    Ref<GameObject> NewCrate(Vector3 at) { return NewBox("Crate", at, Vector3(1, 1, 1)); }
    Ref<Camera> camera;
};

// Frame reads the sign: above zero the button goes down, below zero it comes up, and zero reports
// nothing.
constexpr int kPress = 1, kHold = 0, kRelease = -1;

TEST_F(PointerTest, ThePointerDraggerCarriesWhatTheFireButtonGrabs)
{
    Ref<PointerDragger> dragger = AddScript<PointerDragger>(camera->get_gameObject(), "PointerDragger");
    Ref<GameObject> crate = NewCrate(Vector3(0, 0, 0));
    // A press on empty space grabs nothing.
    Frame(dragger, Vector3(3, 3, 0), kPress);
    EXPECT_FALSE(dragger->held);
    // The button has to come up here, or the next kPress would not be a fresh press.
    Frame(dragger, Vector3(3, 3, 0), kRelease);
    // A press on the crate: carried on a plane parallel to the near plane.
    Frame(dragger, Vector3(0.2f, 0.1f, 0), kPress);
    ASSERT_EQ(dragger->held, crate->get_transform());
    const Vector3 grabbed = crate->get_transform()->get_position();
    // The grab frame may shift the crate slightly, hence the wide tolerance. The later checks
    // measure from this grabbed position and not from the origin.
    ExpectNear(grabbed, Vector3(0, 0, 0), 0.05f, "the grab frame");
    Frame(dragger, Vector3(2.2f, 1.1f, 0), kHold);
    const Vector3 carried = crate->get_transform()->get_position();
    EXPECT_NEAR(carried.z, grabbed.z, 1e-4f);
    // The pointer moved 2 units on the target's plane: the crate moves by
    // that as seen on the near plane (0.3 of 10 units away).
    EXPECT_NEAR(carried.x - grabbed.x, 2 * 0.3f / 10.0f, 1e-3f);
    // A release lets go; a destroyed crate is no longer moved.
    Frame(dragger, Vector3(2.2f, 1.1f, 0), kRelease);
    EXPECT_FALSE(dragger->held);
    // The crate has moved by only a few hundredths, so a pointer at the origin still hits it.
    Frame(dragger, Vector3(0, 0, 0), kPress);
    ASSERT_TRUE(dragger->held);
    // The button is still down, so the next frame begins with a held transform whose object is
    // gone. It must neither raise nor leave anything held.
    KeltoEngine::Object::DestroyImmediate(crate);
    EXPECT_EQ(Raised([&] { Frame(dragger, Vector3(1, 1, 0), kHold); }), "");
    EXPECT_FALSE(dragger->held);
}

TEST_F(PointerTest, TheDragOnAPlaneMovesThePickWithinItsPlane)
{
    Ref<GameObject> holder = NewObject("Tool", Vector3(0, 0, 0), {});
    Ref<MouseDragOnPlane> drag = AddScript<MouseDragOnPlane>(holder, "MouseDragOnPlane");
    Ref<GameObject> crate = NewCrate(Vector3(0, 0, 0));
    struct Step
    {
        const char* what;
        Vector3 pointer; // on the plane z = 0
        int button;
        Vector3 crateAt;
    };
    // The plane z = 0 faces the camera: the crate follows the pointer on it.
    drag->planeNormal = Vector3(0, 0, 1);
    // One continuous gesture: each row starts from the state the row before left, so the order
    // matters. In the second row the pointer reaches the crate with the button already down, and
    // nothing is picked because only the press frame picks. The later press at (0.3, 0.2) on a
    // crate at the origin gives an offset of (-0.3, -0.2), so a pointer at (2.3, -0.8) puts the
    // crate at (2, -1).
    const Step steps[] = {
        {"a press on empty space picks nothing", Vector3(5, 5, 0), kPress, Vector3(0, 0, 0)},
        {"nothing moves while held", Vector3(0, 0, 0), kHold, Vector3(0, 0, 0)},
        {"", Vector3(0, 0, 0), kRelease, Vector3(0, 0, 0)},
        {"the press frame does not move the pick", Vector3(0.3f, 0.2f, 0), kPress, Vector3(0, 0, 0)},
        {"dragged on the plane, keeping the offset", Vector3(2.3f, -0.8f, 0), kHold, Vector3(2, -1, 0)},
        {"the release frame moves nothing", Vector3(4, 4, 0), kRelease, Vector3(2, -1, 0)},
        {"and it stays", Vector3(-3, -3, 0), kHold, Vector3(2, -1, 0)},
    };
    for (const Step& s : steps)
    {
        Frame(drag, s.pointer, s.button);
        ExpectNear(crate->get_transform()->get_position(), s.crateAt, 1e-3f, s.what);
    }
    EXPECT_FALSE(drag->picked);
    EXPECT_TRUE(Log().Contains("Picked Crate"));
    // Only the start of the line is matched; the printed offset is left open.
    EXPECT_TRUE(Log().Contains("Grab offset "));
}

TEST_F(PointerTest, ANewNormalWaitsForTheNextPickAndADestroyedPickIsDropped)
{
    Ref<GameObject> holder = NewObject("Tool", Vector3(0, 0, 0), {});
    Ref<MouseDragOnPlane> drag = AddScript<MouseDragOnPlane>(holder, "MouseDragOnPlane");
    Ref<GameObject> crate = NewCrate(Vector3(0, 0, 0));
    drag->planeNormal = Vector3(0, 0, 1);
    // The press at the crate's centre makes the grab offset zero, so the crate's position should
    // equal the pointer's from here on.
    Frame(drag, Vector3(0, 0, 0), kPress);
    // Y pressed during the drag: the plane through the pick stays z = 0.
    Input().ReportKey(121, true);
    // The key changes planeNormal, which the next pick will use, while dragPlane keeps the normal
    // it got at the press. The crate reaching y = 1 confirms it: a drag on the plane y = 0 could
    // not lift it.
    Frame(drag, Vector3(1, 1, 0), kHold);
    Input().ReportKey(121, false);
    EXPECT_EQ(Show(drag->planeNormal), Show(Vector3(0, 1, 0)));
    EXPECT_EQ(Show(drag->dragPlane.get_normal()), Show(Vector3(0, 0, 1)));
    ExpectNear(crate->get_transform()->get_position(), Vector3(1, 1, 0), 1e-3f);
    // 122 and 120 are the character codes of lower-case z and x. The button has not been released
    // since the press, so these frames still belong to the same drag.
    for (auto [key, normal] : {std::pair{122, Vector3(0, 0, 1)}, std::pair{120, Vector3(1, 0, 0)}})
    {
        Input().ReportKey(key, true);
        Frame(drag, Vector3(1, 1, 0), kHold);
        // Each key is released before the next is reported, so a frame sees one axis key at a
        // time.
        Input().ReportKey(key, false);
        EXPECT_EQ(Show(drag->planeNormal), Show(normal)) << key;
    }
    // Destroyed in mid-drag. The hold frame and the release frame are both run afterwards, since
    // either could still reach for the lost pick.
    KeltoEngine::Object::DestroyImmediate(crate);
    EXPECT_EQ(Raised([&] { Frame(drag, Vector3(2, 2, 0), kHold); }), "");
    EXPECT_EQ(Raised([&] { Frame(drag, Vector3(2, 2, 0), kRelease); }), "");
}

// ---- AxisRotationLimit ----

class RotationLimitTest : public SceneControlsTest
{
};

TEST_F(RotationLimitTest, TheAngleAboutTheAxisIsHeldWithinTheLimits)
{
    struct Case
    {
        const char* what;
        RotationAxis axis;
        float minAngle, maxAngle;
        float turnedTo; // degrees about the axis, before the limit step
        float heldAt;
    };
    // An angle outside the range goes to the limit nearer around the circle. For -30 to 40, 60 is
    // 20 away from 40 and 90 away from -30, so it is held at 40. For 0 to 40, 200 is 160 away from
    // both, going either way round, and the lower limit wins the tie.
    const Case cases[] = {
        {"inside", RotationAxis::Y, -30, 40, 25, 25},
        {"past the upper limit", RotationAxis::Y, -30, 40, 60, 40},
        {"past the lower limit", RotationAxis::Y, -30, 40, -50, -30},
        {"about x", RotationAxis::X, -10, 20, 30, 20},
        {"about z", RotationAxis::Z, 0, 45, -20, 0},
        {"as far from both: the lower limit", RotationAxis::Y, 0, 40, 200, 0},
        {"equal limits hold the angle", RotationAxis::Y, 15, 15, 70, 15},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> door = NewObject("Door", Vector3(0, 0, 0), {});
        Ref<AxisRotationLimit> limit = AddScript<AxisRotationLimit>(door, "AxisRotationLimit");
        limit->axis = c.axis;
        limit->minAngle = c.minAngle;
        limit->maxAngle = c.maxAngle;
        // Start runs with the limits set and the door still unturned; the turn comes after it, so
        // the expected angles count from the unrotated pose.
        limit->Start();
        Vector3 axis(0, 0, 0);
        // Uses the enum value as a component index, so the order of RotationAxis matters: Y has to
        // give (0, 1, 0).
        axis.set_Item(int32_t(c.axis), 1);
        door->get_transform()->set_localRotation(Quaternion::AngleAxis(c.turnedTo, axis));
        const Quaternion before = door->get_transform()->get_localRotation();
        limit->ApplyLimit();
        const Quaternion after = door->get_transform()->get_localRotation();
        // Compares the rotations as an angle in degrees, so a quaternion and its negation count as
        // equal.
        EXPECT_LT(Quaternion::Angle(after, Quaternion::AngleAxis(c.heldAt, axis)), 0.01f) << c.what;
        // Only the "inside" row gets here. The dots are compared exactly: an untouched rotation
        // gives the same value to the last bit, while one rebuilt from its angle could differ by
        // rounding.
        if (c.turnedTo == c.heldAt)
        {
            EXPECT_EQ(Quaternion::Dot(before, after), Quaternion::Dot(before, before)) << c.what << ": written";
        }
        KeltoEngine::Object::DestroyImmediate(door);
    }
}

// ---- WorldAnchoredLabel: its GUI label recorded ----

std::vector<std::pair<Rect, std::string>> s_Labels;

// Takes the place of the native label drawing. Each call adds one entry, so the size of s_Labels
// is the number of labels drawn. The text is copied into a std::string at once, so no script
// object is kept; the style pointer is ignored.
void RecordLabel(const Rectf* rect, System::Object* content, void*)
{
    Ref<KeltoEngine::GUIContent> text = Cast<KeltoEngine::GUIContent>(Ref<System::Object>(content));
    s_Labels.emplace_back(Rect(rect->x, rect->y, rect->width, rect->height), text->get_text()->ToUtf8());
}

class AnchoredLabelTest : public SceneControlsTest
{
protected:
    void SetUp() override
    {
        s_Labels.clear();
        // Bound ahead of the base SetUp, which ends by running Build. The string has to spell out
        // the full signature, parameter types included.
        Aotrun::AddInternalCall(
            "KeltoEngine.GUI::INTERNAL_CALL_DoLabel(KeltoEngine.Rect&,KeltoEngine.GUIContent,System.IntPtr)",
            &RecordLabel);
        SceneControlsTest::SetUp();
    }
    void Build() override
    {
        camera = NewMainCamera(Vector3(0, 0, -10));
        // The test calls DrawLabel directly, outside the engine's GUI pass, so the current skin is
        // supplied here. A label takes its style from that skin, so the label style is the only
        // one filled in.
        Ref<KeltoEngine::GUISkin> skin = New<KeltoEngine::GUISkin>();
        skin->set_label(New<KeltoEngine::GUIStyle>());
        KeltoEngine::GUI::Statics().currentSkin = skin;
    }
    void TearDown() override
    {
        // The skin sits in static state that would outlast the test, so it is dropped before the
        // base class tears the engine down.
        KeltoEngine::GUI::Statics().currentSkin = nullptr;
        SceneControlsTest::TearDown();
    }
    Ref<Camera> camera;
};

TEST_F(AnchoredLabelTest, TheLabelSitsAtTheProjectedPointAndKeepsItsSize)
{
    struct Case
    {
        const char* what;
        Vector3 at;
    };
    // The second point is 10 units behind the camera at z = -10. One label is expected there too,
    // so DrawLabel must not skip points out of view.
    const Case cases[] = {
        {"in view", Vector3(1, 2, 0)},
        {"behind the camera, still labelled", Vector3(0, 0, -20)},
    };
    for (const Case& c : cases)
    {
        Ref<GameObject> walker = NewObject("Walker", c.at, {});
        Ref<WorldAnchoredLabel> label = AddScript<WorldAnchoredLabel>(walker, "WorldAnchoredLabel");
        label->Start();
        label->SetText("WalkForward"_s);
        // Cleared just before drawing, so the count below belongs to this one DrawLabel call.
        s_Labels.clear();
        label->DrawLabel();
        const Vector3 p = camera->WorldToScreenPoint(c.at);
        // An ASSERT, because the next line reads the first entry.
        ASSERT_EQ(s_Labels.size(), 1u) << c.what;
        const Rect rect = s_Labels[0].first;
        EXPECT_FLOAT_EQ(rect.get_x(), p.x - 32) << c.what;
        // Screen y grows upwards and GUI y downwards, so the label's top is measured from the
        // upper edge to a point 64 pixels above the anchor. With a height of 640, a y of 320 gives
        // |384 - 640| = 256. Near the top the absolute value folds it back into view: 600 gives
        // |664 - 640| = 24.
        EXPECT_FLOAT_EQ(rect.get_y(), std::abs(p.y + 64 - camera->get_pixelHeight())) << c.what;
        EXPECT_EQ(rect.get_width(), 200) << c.what;
        EXPECT_EQ(rect.get_height(), 30) << c.what;
        EXPECT_EQ(s_Labels[0].second, "Walker : WalkForward") << c.what;
        KeltoEngine::Object::DestroyImmediate(walker);
    }
}
} // namespace SceneToolTests
