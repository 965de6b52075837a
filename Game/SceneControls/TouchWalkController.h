#pragma once
// Game.TouchWalkController: a walking character driven by touch. One finger
// held past holdDelay (or lifted before it) on the ground walks the
// character to the touched point, and steers while held; one finger on the
// jump area jumps while grounded. Two fingers pinch (the rig camera's
// CameraDollyZoom moves along its forward axis) or twist (the yaw pivot
// turns, damped), told apart once per gesture.
//
// The engine runs TrackTouches then StepMovement on its update message, so a
// quick tap acts in its last frame, and SmoothPivotYaw on the late update.
// The scene sets cameraRig (a camera and a CameraDollyZoom), yawPivot and
// jumpTouchArea, and puts a CharacterController and a WalkAnimationDriver on
// the same object. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Input/Touch.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
class Camera;
class CharacterController;
class GameObject;
class GUIElement;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class CameraDollyZoom;
class WalkAnimationDriver;

KELTO_ENUM(TouchWalkState, int32_t, Idle = 0, OneFinger = 1, Walking = 2, TwoFingers = 3, Pinching = 4, Twisting = 5,
           Lifting = 6)

class TouchWalkController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TouchWalkController, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, cameraRig);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, yawPivot);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, jumpTouchArea);
    // Units per second; also the walk animation's run reference.
    KELTO_FIELD(public, float, walkSpeed);
    KELTO_FIELD(public, float, jumpVelocity);
    KELTO_FIELD(public, float, airSteerFactor);
    KELTO_FIELD(public, float, minRetargetDistance);
    // Seconds a lone finger is held before it walks.
    KELTO_FIELD(public, float, holdDelay);
    KELTO_FIELD(public, bool, pinchEnabled);
    // Pixels of change in the fingers' distance that make a pinch.
    KELTO_FIELD(public, float, pinchThreshold);
    // Dolly units per pixel of pinch per second.
    KELTO_FIELD(public, float, pinchRate);
    KELTO_FIELD(public, bool, twistEnabled);
    KELTO_FIELD(public, float, twistThresholdDegrees);
    KELTO_FIELD(public, Ref<CameraDollyZoom>, dollyZoom);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, rigCamera);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, Ref<KeltoEngine::CharacterController>, controller);
    KELTO_FIELD(public, Ref<WalkAnimationDriver>, walkAnimator);
    KELTO_FIELD(public, KeltoEngine::Vector3, walkTarget);
    KELTO_FIELD(public, bool, walking);
    // Degrees in [0, 360): the yaw the pivot is damped towards.
    KELTO_FIELD(public, float, targetYaw);
    KELTO_FIELD(public, float, yawDampSpeed);
    KELTO_FIELD(public, KeltoEngine::Vector3, carriedVelocity);
    KELTO_FIELD(public, TouchWalkState, gestureState);
    // The first and second tracked finger; -1 for none.
    KELTO_FIELD(public, Ref<Array<int32_t>>, trackedFingerIds);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Vector2>>, trackedStartPositions);
    KELTO_FIELD(public, Ref<Array<int32_t>>, trackedStartFrames);
    KELTO_FIELD(public, float, firstDownTime);

    void ctor();
    void Start();
    KELTO_METHOD(public, void, DisableControls, ());
    KELTO_METHOD(public, void, FaceMovementDirection, ());
    KELTO_METHOD(public, void, ApplyCameraGesture, (KeltoEngine::Touch first, KeltoEngine::Touch second));
    KELTO_METHOD(public, void, StepMovement, ());
    KELTO_METHOD(public, void, ResetGesture, ());
    KELTO_METHOD(public, void, TrackTouches, ());
    KELTO_METHOD(public, void, SmoothPivotYaw, ());

private:
    void Update();
    void LateUpdate();
};
} // namespace Game

KELTO_VALUE_TYPE(Game::TouchWalkState)
