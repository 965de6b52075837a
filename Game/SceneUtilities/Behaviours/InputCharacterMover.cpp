/*
 * Each frame builds one world-space velocity, moves the controller by it once and stores whether
 * that move met ground; that flag decides whether the next frame reads input or just goes on
 * falling.
 */
#include "Game/SceneUtilities/Behaviours/InputCharacterMover.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Physics/CharacterController.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Input;
using KeltoEngine::Vector3;

void InputCharacterMover::ctor()
{
    walkSpeed = 6.0f;
    jumpVelocity = 8.0f;
    fallAcceleration = 20.0f;
}

void InputCharacterMover::Update()
{
    if (onGround)
    {
        velocity = Vector3(Input::GetAxis(System::String::New(kHorizontalAxis)), 0,
                           Input::GetAxis(System::String::New(kVerticalAxis)));
        velocity = get_transform()->TransformDirection(velocity);
        velocity = velocity * walkSpeed;
        // Set after the scaling, so walkSpeed does not multiply the jump speed.
        if (Input::GetButton(System::String::New(kJumpButton)))
            velocity.y = jumpVelocity;
    }
    const float delta = KeltoEngine::Time::get_deltaTime();
    // Subtracted on the ground too, so a standing object still presses down and its move can
    // report Below; with a delta of 0.02 a jump starts at 8 - 20 * 0.02 = 7.6.
    velocity.y -= fallAcceleration * delta;
    Ref<KeltoEngine::CharacterController> controller =
        Cast<KeltoEngine::CharacterController>(GetComponent(TypeObjectOf<KeltoEngine::CharacterController>()));
    const KeltoEngine::CollisionFlags flags = controller->Move(velocity * delta);
    onGround = (int32_t(flags) & int32_t(KeltoEngine::CollisionFlags::Below)) != 0;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::InputCharacterMover, "Assembly-CSharp", "Game", "InputCharacterMover") {}
