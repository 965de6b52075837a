// The touch walker and its lens-zoom twin as gesture traces: touches
// injected frame by frame, the walker's TrackTouches, StepMovement and
// SmoothPivotYaw run in the engine's order, its state read back.
#include "Game/SceneControls/Tests/SceneControlsTestFixture.h"

#include "Game/SceneControls/CameraDollyZoom.h"
#include "Game/SceneControls/CameraLensZoom.h"
#include "Game/SceneControls/TouchLensZoomController.h"
#include "Game/SceneControls/TouchWalkController.h"
#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/Toolkit/GuiInputState.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/CharacterController.h"

#include <cmath>
#include <vector>

namespace TouchGestureTests
{
using namespace SceneControlsTest;
using Game::CameraDollyZoom;
using Game::CameraLensZoom;
using Game::TouchLensZoomController;
using Game::TouchLensZoomState;
using Game::TouchWalkController;
using Game::TouchWalkState;
using Game::WalkAnimationDriver;
using KeltoEngine::Camera;
using KeltoEngine::GameObject;
using KeltoEngine::Rect;
using KeltoEngine::Vector3;
using ToolkitTest::FingerEvent;

constexpr int32_t kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3;
constexpr float kDt = 0.02f;

// Flat ground, the rig camera up and behind looking down at the origin, the
// jump button in the lower right corner and a walker (a small capsule on
// the ignore-raycast layer, so rays pass it) standing at the origin.
class TouchWalkTest : public SceneControlsTest
{
protected:
    void Build() override
    {
        camera = NewGroundAndCamera();
        pivot = NewObject("Pivot", Vector3(0, 0, 0), {});
        rig = NewObject("Rig", Vector3(0, 0, 0), {});
        camera->get_transform()->set_parent(rig->get_transform());
        dolly = AddScript<CameraDollyZoom>(camera->get_gameObject(), "CameraDollyZoom");
        jumpArea = MakeTexture("Jump", Rect(1000, 20, 100, 100));

        walker = NewCapsuleWalker(Vector3(0, 0.6f, 0));
        AddScript<WalkAnimationDriver>(walker, "WalkAnimationDriver");
        control = AddScript<TouchWalkController>(walker, "TouchWalkController");
        control->cameraRig = camera->get_gameObject();
        control->yawPivot = pivot->get_transform();
        control->jumpTouchArea = jumpArea;
        control->walkSpeed = 4;
        control->jumpVelocity = 15;
        control->pinchEnabled = true;
        control->pinchThreshold = 10;
        control->pinchRate = 0.5f;
        control->twistEnabled = true;
        control->Start();
        // Settle on the ground: the controller is grounded after a move.
        for (int i = 0; i < 5; ++i)
            Frame({});
    }

    // One frame: the touches, then the walker's steps in the engine's order.
    void Frame(const std::vector<FingerEvent>& events)
    {
        AdvanceTime(kDt);
        if (events.empty())
            NextFrame();
        else
            TouchFrame(events);
        control->TrackTouches();
        control->StepMovement();
        control->SmoothPivotYaw();
    }
    // A finger held still for that many frames.
    void Hold(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame({});
    }

    // Where on the screen the ground point is seen.
    KeltoEngine::Vector2 ScreenOf(Vector3 ground) const
    {
        const Vector3 p = camera->WorldToScreenPoint(ground);
        return KeltoEngine::Vector2(p.x, p.y);
    }
    FingerEvent On(int32_t finger, int32_t phase, Vector3 ground) const
    {
        const KeltoEngine::Vector2 p = ScreenOf(ground);
        return {finger, phase, p.x, p.y};
    }
    Vector3 Position() const { return walker->get_transform()->get_position(); }
    TouchWalkState State() const { return control->gestureState; }

    Ref<GameObject> pivot, rig, walker;
    Ref<Camera> camera;
    Ref<CameraDollyZoom> dolly;
    Ref<KeltoEngine::GUITexture> jumpArea;
    Ref<TouchWalkController> control;
};

void ExpectNear(Vector3 actual, Vector3 expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << Show(actual);
    EXPECT_NEAR(actual.y, expected.y, tolerance) << Show(actual);
    EXPECT_NEAR(actual.z, expected.z, tolerance) << Show(actual);
}

TEST_F(TouchWalkTest, AFingerLiftedBeforeTheHoldDelayWalksInItsLastFrame)
{
    const Vector3 target(3, 0, 4);
    Frame({On(0, kBegan, target)});
    EXPECT_EQ(State(), TouchWalkState::OneFinger);
    EXPECT_FALSE(control->walking);

    Frame({On(0, kEnded, target)});
    EXPECT_EQ(State(), TouchWalkState::Walking);
    EXPECT_TRUE(control->walking);
    ExpectNear(control->walkTarget, target, 0.05f);

    // The walk goes on to the target after the finger is gone.
    Frame({});
    EXPECT_EQ(State(), TouchWalkState::Idle);
    Hold(100);
    EXPECT_FALSE(control->walking);
    EXPECT_LT(std::hypot(Position().x - target.x, Position().z - target.z), 1.0f);
}

TEST_F(TouchWalkTest, AFingerHeldPastTheDelayWalksAndSteers)
{
    const Vector3 first(-4, 0, 3);
    Frame({On(0, kBegan, first)});
    Hold(12); // 0.24 s: not past the delay yet
    EXPECT_EQ(State(), TouchWalkState::OneFinger);
    EXPECT_FALSE(control->walking);
    Hold(1);
    EXPECT_EQ(State(), TouchWalkState::Walking);
    ExpectNear(control->walkTarget, first, 0.05f);

    const Vector3 second(5, 0, 6);
    Frame({On(0, kMoved, second)});
    ExpectNear(control->walkTarget, second, 0.05f);
    EXPECT_TRUE(control->walking);
    // It faces where it goes.
    Hold(3);
    const Vector3 forward = walker->get_transform()->get_forward();
    Vector3 toTarget = second - Position();
    toTarget.y = 0;
    toTarget = toTarget.get_normalized();
    EXPECT_GT(forward.x * toTarget.x + forward.z * toTarget.z, 0.95f)
        << Show(forward) << Show(toTarget) << Show(control->controller->get_velocity()) << Show(Position());
}

TEST_F(TouchWalkTest, TheJumpAreaNeverSetsATargetAndJumpsOnlyGrounded)
{
    ASSERT_TRUE(control->controller->get_isGrounded());
    Frame({{0, kBegan, 1050, 70}});
    Hold(12);
    EXPECT_EQ(control->carriedVelocity.y, 0);
    // The frame the hold counts jumps: the jump speed, less gravity, lifts
    // the character off the ground, and the speed is carried.
    Hold(1);
    EXPECT_EQ(State(), TouchWalkState::Walking);
    EXPECT_FALSE(control->controller->get_isGrounded());
    EXPECT_EQ(control->carriedVelocity.y, 15);
    // Airborne with the finger still there: gravity only, no second jump.
    float lastRise = control->carriedVelocity.y;
    int airborneFrames = 0;
    for (; airborneFrames < 200; ++airborneFrames)
    {
        Hold(1);
        if (control->controller->get_isGrounded())
            break;
        EXPECT_NEAR(control->carriedVelocity.y, lastRise - 9.81f * kDt, 1e-3f);
        lastRise = control->carriedVelocity.y;
    }
    // Up at 15 - 9.81 units per second, slowing by 9.81 per second.
    EXPECT_GT(airborneFrames, 45);
    EXPECT_LT(airborneFrames, 60);
    EXPECT_FALSE(control->walking);
    ExpectNear(control->walkTarget, Vector3(0, 0, 0), 0);
    // Back on the ground under the same finger: it jumps again.
    Hold(1);
    EXPECT_EQ(control->carriedVelocity.y, 15);
}

TEST_F(TouchWalkTest, ATargetWithinTheRetargetDistanceKeepsTheOldOneButWalks)
{
    // Under one unit from the capsule's centre: the old target (the origin
    // of the default) stays, and the walker heads there.
    const Vector3 near(0.4f, 0, 0.3f);
    control->walkTarget = Vector3(0, 0, 5);
    Frame({On(0, kBegan, near)});
    Frame({On(0, kEnded, near)});
    EXPECT_TRUE(control->walking);
    ExpectNear(control->walkTarget, Vector3(0, 0, 5), 0);
    Hold(2);
    EXPECT_GT(Position().z, 0.05f);
}

TEST_F(TouchWalkTest, ArrivalMovesByTheRemainingOffsetTimesTheFrameTime)
{
    const Vector3 start = Position();
    control->walkTarget = start + Vector3(0.5f, 0, -0.25f);
    control->walking = true;
    Frame({});
    EXPECT_FALSE(control->walking);
    EXPECT_NEAR(Position().x - start.x, 0.5f * kDt, 1e-3f);
    EXPECT_NEAR(Position().z - start.z, -0.25f * kDt, 1e-3f);
}

TEST_F(TouchWalkTest, ASecondFingerDuringAWalkChangesNothingUntilItLifts)
{
    const Vector3 first(2, 0, 2), other(-3, 0, 5);
    Frame({On(0, kBegan, first)});
    Frame({On(0, kEnded, first)});
    Frame({On(0, kBegan, first)});
    Hold(13);
    ASSERT_EQ(State(), TouchWalkState::Walking);
    Frame({On(0, kMoved, other), On(1, kBegan, Vector3(4, 0, 8))});
    EXPECT_EQ(State(), TouchWalkState::Walking);
    ExpectNear(control->walkTarget, first, 0.05f);
    Frame({On(1, kEnded, Vector3(4, 0, 8))});
    // The lifted finger is still counted this frame: two touches.
    ExpectNear(control->walkTarget, first, 0.05f);
    Hold(1);
    ExpectNear(control->walkTarget, other, 0.05f);
    EXPECT_EQ(control->trackedFingerIds[1], -1);
}

// Two fingers land together; the second is taken in their first frame and
// classified from the next.
class TwoFingerTest : public TouchWalkTest
{
protected:
    void Land(float ax, float ay, float bx, float by)
    {
        Frame({{0, kBegan, ax, ay}, {1, kBegan, bx, by}});
        ASSERT_EQ(State(), TouchWalkState::TwoFingers);
    }
};

TEST_F(TwoFingerTest, ASpreadIsAPinchThatMovesTheDolly)
{
    Land(400, 300, 600, 300);
    Frame({{0, kMoved, 380, 300}, {1, kMoved, 620, 300}});
    EXPECT_EQ(State(), TouchWalkState::Pinching);
    // 40 pixels wider this frame, 0.5 units per pixel per second.
    EXPECT_NEAR(dolly->dolly, 40 * 0.5f * kDt, 1e-5f);
    Frame({{0, kMoved, 370, 300}, {1, kMoved, 630, 300}});
    EXPECT_NEAR(dolly->dolly, (40 + 20) * 0.5f * kDt, 1e-5f);
    EXPECT_EQ(control->targetYaw, 0);
    // The first finger's last frame still counts; then the gesture is over
    // until no finger is down.
    Frame({{0, kEnded, 370, 300}, {1, kMoved, 700, 300}});
    EXPECT_NEAR(dolly->dolly, (60 + 70) * 0.5f * kDt, 1e-5f);
    Frame({{1, kMoved, 750, 300}});
    EXPECT_EQ(State(), TouchWalkState::Lifting);
    EXPECT_NEAR(dolly->dolly, 130 * 0.5f * kDt, 1e-5f);
    Frame({{1, kEnded, 750, 300}});
    Frame({});
    EXPECT_EQ(State(), TouchWalkState::Idle);
}

TEST_F(TwoFingerTest, ATurnIsATwistAndTheYawStaysWithinOneTurn)
{
    Land(400, 300, 600, 300);
    // About 5.7 degrees counter-clockwise on the screen.
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 320}});
    ASSERT_EQ(State(), TouchWalkState::Twisting);
    const float turn = std::atan2(20.0f, 200.0f) * 57.29578f;
    EXPECT_NEAR(control->targetYaw, 360 - turn, 1e-3f);
    EXPECT_NEAR(dolly->dolly, 0, 0);
    // And back, past the start: the yaw wraps the other way.
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 300}});
    EXPECT_NEAR(control->targetYaw, 0, 1e-3f);
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 280}});
    EXPECT_NEAR(control->targetYaw, turn, 1e-3f);
    EXPECT_GE(control->targetYaw, 0);
    EXPECT_LT(control->targetYaw, 360);
    // The pivot is damped towards it, the short way round.
    Hold(200);
    EXPECT_NEAR(pivot->get_transform()->get_eulerAngles().y, turn, 0.05f);
}

TEST_F(TwoFingerTest, ADisabledTwistBlocksThePinchUntilTheFingersLift)
{
    control->twistEnabled = false;
    Land(400, 300, 600, 300);
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 330}});
    ASSERT_EQ(State(), TouchWalkState::Twisting);
    Frame({{0, kMoved, 300, 300}, {1, kMoved, 700, 330}});
    EXPECT_EQ(State(), TouchWalkState::Twisting);
    EXPECT_EQ(control->targetYaw, 0);
    EXPECT_EQ(dolly->dolly, 0);
    // Lifted and landed again: now the spread pinches.
    Frame({{0, kEnded, 300, 300}, {1, kEnded, 700, 330}});
    Frame({});
    Land(400, 300, 600, 300);
    Frame({{0, kMoved, 380, 300}, {1, kMoved, 620, 300}});
    EXPECT_EQ(State(), TouchWalkState::Pinching);
    EXPECT_GT(dolly->dolly, 0);
}

TEST_F(TwoFingerTest, AZeroLengthFingerSpanClassifiesAndTurnsNothing)
{
    // Both fingers at one point: no direction, so no twist; the pinch test
    // still reads the lengths.
    Land(500, 300, 500, 300);
    Frame({{0, kMoved, 500, 300}, {1, kMoved, 505, 300}});
    EXPECT_EQ(State(), TouchWalkState::TwoFingers);
    Frame({{0, kMoved, 500, 300}, {1, kMoved, 520, 300}});
    EXPECT_EQ(State(), TouchWalkState::Pinching);

    // A twist whose fingers meet: the yaw is left as it was, a number.
    Frame({{0, kEnded, 500, 300}, {1, kEnded, 520, 300}});
    Frame({});
    Land(400, 300, 600, 300);
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 330}});
    ASSERT_EQ(State(), TouchWalkState::Twisting);
    const float yaw = control->targetYaw;
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 400, 300}});
    EXPECT_EQ(control->targetYaw, yaw);
    Frame({{0, kStationary, 400, 300}, {1, kMoved, 600, 300}});
    EXPECT_FALSE(std::isnan(control->targetYaw));
    EXPECT_EQ(control->targetYaw, yaw);
}

// The twin on a camera with its lens zoom; its zoom buttons overlap in the
// middle.
class LensZoomTest : public SceneControlsTest
{
protected:
    void Build() override
    {
        camera = NewMainCamera(Vector3(0, 0, -10));
        lens = AddScript<CameraLensZoom>(camera->get_gameObject(), "CameraLensZoom");
        lens->damped = false;
        zoomIn = MakeTexture("ZoomIn", Rect(0, 0, 100, 100));
        zoomOut = MakeTexture("ZoomOut", Rect(50, 0, 100, 100));
        Ref<GameObject> holder = NewObject("Controls", Vector3(0, 0, 0), {});
        control = AddScript<TouchLensZoomController>(holder, "TouchLensZoomController");
        control->zoomInArea = zoomIn;
        control->zoomOutArea = zoomOut;
    }
    // One frame of the twin as the camera scene runs it: the buttons; then
    // the lens step.
    void ButtonFrame(const std::vector<FingerEvent>& events)
    {
        AdvanceTime(kDt);
        TouchFrame(events);
        control->CheckZoomButtons();
        lens->StepIfAnimating();
        Game::GuiInputState::Reset();
    }
    Ref<Camera> camera;
    Ref<CameraLensZoom> lens;
    Ref<KeltoEngine::GUITexture> zoomIn, zoomOut;
    Ref<TouchLensZoomController> control;
};

TEST_F(LensZoomTest, TheAwakeFindsTheLensAndTheButtonsActOnTouchZerosEndOnly)
{
    EXPECT_EQ(control->lensZoom, lens);
    EXPECT_EQ(control->gestureState, TouchLensZoomState::Idle);
    struct Case
    {
        const char* what;
        std::vector<FingerEvent> events;
        float fieldOfView;
    };
    const Case cases[] = {
        {"touch 0 lands on zoom in", {{0, kBegan, 20, 50}}, 60},
        {"touch 0 lifts on zoom in", {{0, kEnded, 20, 50}}, 50},
        {"touch 0 lifts on zoom out", {{0, kBegan, 140, 50}}, 50},
        {"", {{0, kEnded, 140, 50}}, 45},
        {"touch 0 lifts where both lie: in wins", {{0, kBegan, 75, 50}}, 45},
        {"", {{0, kEnded, 75, 50}}, 50},
        {"a second finger's tap zooms nothing", {{0, kBegan, 600, 300}, {1, kBegan, 20, 50}}, 50},
        {"", {{0, kStationary, 600, 300}, {1, kEnded, 20, 50}}, 50},
        {"", {{0, kEnded, 600, 300}}, 50},
    };
    // The perspective limits are 10 to 50: the first zoom in from 60 stops
    // at 50.
    for (const Case& c : cases)
    {
        ButtonFrame(c.events);
        EXPECT_EQ(camera->get_fieldOfView(), c.fieldOfView) << c.what;
    }
}

TEST_F(LensZoomTest, APinchZoomsTheLensAndALoneFingerStartsOver)
{
    lens->Zoom(-20); // 40
    lens->StepZoom();
    auto frame = [&](const std::vector<FingerEvent>& events) {
        AdvanceTime(kDt);
        TouchFrame(events);
        control->TrackTouches();
        lens->StepIfAnimating();
    };
    frame({{0, kBegan, 400, 300}});
    EXPECT_EQ(control->gestureState, TouchLensZoomState::OneFinger);
    for (int i = 0; i < 12; ++i)
        frame({{0, kStationary, 400, 300}});
    EXPECT_EQ(control->gestureState, TouchLensZoomState::OneFinger);
    // Past the tap window a lone finger is let go, and taken again next frame.
    frame({{0, kStationary, 400, 300}});
    EXPECT_EQ(control->gestureState, TouchLensZoomState::Idle);
    EXPECT_EQ(control->trackedFingerIds[0], -1);
    frame({{0, kStationary, 400, 300}, {1, kBegan, 600, 300}});
    EXPECT_EQ(control->gestureState, TouchLensZoomState::TwoFingers);
    // 30 pixels: past the threshold of 25; the lens widens by 30 x 1.5 x dt.
    frame({{0, kMoved, 385, 300}, {1, kMoved, 615, 300}});
    EXPECT_EQ(control->gestureState, TouchLensZoomState::Pinching);
    EXPECT_NEAR(camera->get_fieldOfView(), 40 + 30 * 1.5f * kDt, 1e-4f);
}
} // namespace TouchGestureTests
