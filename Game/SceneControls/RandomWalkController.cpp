/*
 * Drives a character by simulated taps and lets a real finger make it jump. Tick counts frames and
 * draws whether a tap is due, then StepMovement handles either the finger or the due tap, moves
 * the controller and turns the character. The steps share walkTarget, walking and carriedVelocity,
 * which are passed on to WalkerSteps from frame to frame.
 */
#include "Game/SceneControls/RandomWalkController.h"

#include "Game/SceneControls/WalkAnimationDriver.h"
#include "Game/SceneControls/WalkerSteps.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Rendering/Camera.h"
#include "ScriptingApi/Text/GUIElement.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

void RandomWalkController::ctor()
{
    airSteerFactor = 0.25f;
    minRetargetDistance = 1;
    autoTapPeriod = 200;
    // Starts at the period, so the first Tick reaches 201 >= 200 and draws at once; later draws
    // are 200 Ticks apart.
    frameCounter = 200;
}

void RandomWalkController::Start()
{
    ownTransform = get_transform();
    rayCamera = cameraObject->GetComponent<Camera>();
    controller = GetComponent<CharacterController>();
    walkAnimator = GetComponent<WalkAnimationDriver>();
    walkAnimator->runSpeedReference = walkSpeed;
    ClearAutoTap();
    WalkerSteps::PlaceAtSpawn(ownTransform);
}

void RandomWalkController::Update() { Tick(); }

void RandomWalkController::Tick()
{
    frameCounter += 1;
    if (frameCounter >= autoTapPeriod)
    {
        frameCounter = 0;
        // The upper bound is exclusive, giving 0 or 1. A 0 also cancels an earlier tap that is
        // still waiting.
        autoTapPending = Random::Range(0, 2);
    }
    StepMovement();
}

void RandomWalkController::StepMovement()
{
    // One finger holds a due tap back without clearing it; two or more fingers do not.
    if (Input::get_touchCount() == 1)
    {
        // The phase is not looked at: a finger resting on the area jumps on
        // every grounded frame.
        const Touch touch = Input::GetTouch(0);
        if (controller->get_isGrounded() && jumpTouchArea->HitTest(Vector3(touch.get_position())))
            carriedVelocity = WalkerSteps::JumpVelocity(controller, jumpVelocity);
    }
    else if (autoTapPending != 0)
    {
        // x is drawn before y (one statement each: C++ leaves the order of
        // arguments open).
        const int32_t x = Random::Range(0, 480);
        // The points lie in a fixed 480 x 800 area, at most (479, 799), whatever the screen size.
        const int32_t y = Random::Range(0, 800);
        const Vector3 point(static_cast<float>(x), static_cast<float>(y), 0);
        WalkerSteps::RetargetAlong(rayCamera->ScreenPointToRay(point), ownTransform, minRetargetDistance, walkTarget,
                                   walking);
        // Cleared whether or not a new target was found, so one draw casts one ray.
        autoTapPending = 0;
    }
    WalkerSteps::Move(controller, ownTransform, walkTarget, walking, walkSpeed, airSteerFactor, carriedVelocity);
    FaceMovementDirection();
}

void RandomWalkController::FaceMovementDirection() { WalkerSteps::FaceMotion(controller, ownTransform); }

void RandomWalkController::ClearAutoTap() { autoTapPending = 0; }

void RandomWalkController::DisableControls() { set_enabled(false); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::RandomWalkController, "Assembly-CSharp", "Game", "RandomWalkController") {}
