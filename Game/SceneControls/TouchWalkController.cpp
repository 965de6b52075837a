/*
 * Turns gesture state into walking, jumping and camera motion. TrackTouches has to run before
 * StepMovement, which reads the gestureState it leaves behind. StepMovement sets walkTarget,
 * walking and carriedVelocity through WalkerSteps, and these last between frames. A twist writes
 * just targetYaw, and the late update then moves the pivot towards it.
 */
#include "Game/SceneControls/TouchWalkController.h"

#include "Game/SceneControls/CameraDollyZoom.h"
#include "Game/SceneControls/TouchGesture_Local.h"
#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/SceneControls/WalkerSteps.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void TouchWalkController::ctor()
{
    airSteerFactor = 0.25f;
    minRetargetDistance = 1;
    holdDelay = 0.25f;
    twistThresholdDegrees = 1;
    trackedFingerIds = Array<int32_t>::New(2);
    trackedStartPositions = Array<Vector2>::New(2);
    trackedStartFrames = Array<int32_t>::New(2);
}

void TouchWalkController::Start()
{
    ownTransform = get_transform();
    dollyZoom = cameraRig->GetComponent<CameraDollyZoom>();
    rigCamera = cameraRig->GetComponent<Camera>();
    controller = GetComponent<CharacterController>();
    walkAnimator = GetComponent<WalkAnimationDriver>();
    // Copied once, so a later change to walkSpeed alters the movement but not the animation's
    // reference.
    walkAnimator->runSpeedReference = walkSpeed;
    ResetGesture();
    WalkerSteps::PlaceAtSpawn(ownTransform);
}

void TouchWalkController::Update()
{
    TrackTouches();
    StepMovement();
}

void TouchWalkController::LateUpdate() { SmoothPivotYaw(); }

void TouchWalkController::DisableControls() { set_enabled(false); }

void TouchWalkController::FaceMovementDirection() { WalkerSteps::FaceMotion(controller, ownTransform); }

void TouchWalkController::ApplyCameraGesture(Touch first, Touch second)
{
    if (twistEnabled && gestureState == TouchWalkState::Twisting)
    {
        const Vector2 current = TouchGesture::Direction(second.get_position() - first.get_position());
        // The same two fingers a frame earlier, so the angle found below is one frame's twist, not
        // the total since the gesture began.
        const Vector2 last = TouchGesture::Direction(TouchGesture::LastSpan(first, second));
        const float c = Vector2::Dot(current, last);
        // Not "c >= 1": a zero-length span gives not-a-numbers, which
        // must not reach the yaw.
        if (!(c < 1))
            return;
        // Acos gives an angle without a direction, so the sign comes from the cross product, which
        // has just a z part for two flat vectors. A turn from (1, 0) to (0, 1) gives c = 0 and z =
        // -1, a change of -90 degrees: a yaw of 30 becomes -60 and wraps to 300.
        const float sign = Vector3::Cross(Vector3(current), Vector3(last)).get_normalized().z;
        targetYaw += Mathf::Acos(c) * TouchGesture::kRadiansToDegrees * sign;
        // One correction is enough, since Acos is at most 180 degrees and the yaw was below 360
        // before the step.
        if (targetYaw < 0)
            targetYaw += 360;
        else if (targetYaw >= 360)
            targetYaw -= 360;
    }
    else if (pinchEnabled && gestureState == TouchWalkState::Pinching)
    {
        dollyZoom->dolly += TouchGesture::PinchDelta(first, second) * pinchRate * Time::get_deltaTime();
    }
}

void TouchWalkController::StepMovement()
{
    if (Input::get_touchCount() == 1 && gestureState == TouchWalkState::Walking)
    {
        const Touch touch = Input::GetTouch(0);
        const Vector3 point(touch.get_position());
        const bool onJumpArea = jumpTouchArea->HitTest(point);
        // A touch on the jump area never sets a walk target, even in the air, because the second
        // branch excludes it. Elsewhere the frame in which the touch began is skipped.
        if (controller->get_isGrounded() && onJumpArea)
            carriedVelocity = WalkerSteps::JumpVelocity(controller, jumpVelocity);
        else if (!onJumpArea && touch.get_phase() != TouchPhase::Began)
            WalkerSteps::RetargetAlong(rigCamera->ScreenPointToRay(point), ownTransform, minRetargetDistance,
                                       walkTarget, walking);
    }
    // Runs with or without a touch, so the character goes on to its last target after the finger
    // lifts, and gravity keeps acting on it.
    WalkerSteps::Move(controller, ownTransform, walkTarget, walking, walkSpeed, airSteerFactor, carriedVelocity);
    // Comes after the move because it reads the controller's velocity.
    FaceMovementDirection();
}

void TouchWalkController::ResetGesture()
{
    gestureState = TouchWalkState::Idle;
    trackedFingerIds[0] = -1;
    trackedFingerIds[1] = -1;
}

void TouchWalkController::TrackTouches()
{
    // The callback starts the walk and leaves the tracked finger ids as they are, so the finger
    // can go on steering.
    TouchGesture::Track<TouchWalkState>(*this, holdDelay, [this] { gestureState = TouchWalkState::Walking; });
}

void TouchWalkController::SmoothPivotYaw()
{
    const Vector3 angles = yawPivot->get_eulerAngles();
    const float yaw = Mathf::DampAngleTowards(angles.y, targetYaw, yawDampSpeed, 0.3f);
    // The x and z angles go back as they were read, so the pivot's tilt is kept.
    yawPivot->set_eulerAngles(Vector3(angles.x, yaw, angles.z));
}
} // namespace Game

KELTO_REGISTER_VALUE_TYPE(Game::TouchWalkState, "Assembly-CSharp", "Game", "TouchWalkState") {}
KELTO_REGISTER_CLASS(Game::TouchWalkController, "Assembly-CSharp", "Game", "TouchWalkController") {}
