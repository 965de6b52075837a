#pragma once
// Game.RandomWalkController: walks a character-controller character to
// random ground points. An automatic tap is drawn on a frame counter (every
// autoTapPeriod frames, with even odds); the next frame without exactly one
// finger down casts the ray camera's ray through a random screen point and
// walks to what it hits. A finger resting on the jump area jumps on every
// grounded frame. Gravity, air steering and facing are the touch walker's.
//
// The scene gives cameraObject (with a camera), jumpTouchArea, walkSpeed and
// jumpVelocity, and puts a CharacterController and a WalkAnimationDriver on
// the same object. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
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

class WalkAnimationDriver;

class RandomWalkController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(RandomWalkController, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, cameraObject);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, jumpTouchArea);
    // Units per second.
    KELTO_FIELD(public, float, walkSpeed);
    KELTO_FIELD(public, float, jumpVelocity);
    KELTO_FIELD(public, float, airSteerFactor);
    KELTO_FIELD(public, float, minRetargetDistance);
    KELTO_FIELD(public, Ref<KeltoEngine::Camera>, rayCamera);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, Ref<KeltoEngine::CharacterController>, controller);
    KELTO_FIELD(public, Ref<WalkAnimationDriver>, walkAnimator);
    KELTO_FIELD(public, KeltoEngine::Vector3, walkTarget);
    KELTO_FIELD(public, bool, walking);
    // Jump and fall velocity carried between frames.
    KELTO_FIELD(public, KeltoEngine::Vector3, carriedVelocity);
    // 0 or 1: an automatic tap is due.
    KELTO_FIELD(public, int32_t, autoTapPending);
    KELTO_FIELD(public, int32_t, autoTapPeriod);
    KELTO_FIELD(public, int32_t, frameCounter);

    void ctor();
    void Start();
    KELTO_METHOD(public_virtual, void, Tick, ());
    KELTO_METHOD(public_virtual, void, StepMovement, ());
    KELTO_METHOD(public_virtual, void, FaceMovementDirection, ());
    KELTO_METHOD(public_virtual, void, ClearAutoTap, ());
    KELTO_METHOD(public_virtual, void, DisableControls, ());

private:
    void Update();
};
} // namespace Game
