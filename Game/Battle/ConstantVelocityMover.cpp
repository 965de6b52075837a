/*
 * Keeps a rigid body moving at a set velocity: Launch stores and applies it, and each fixed update
 * corrects the body through Step until Stop clears the active flag.
 */
#include "Game/Battle/ConstantVelocityMover.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Rigidbody;
using KeltoEngine::Vector3;

void ConstantVelocityMover::Launch(float newSpeed)
{
    speed = newSpeed;
    active = true;
    velocity = get_transform()->get_right() * speed;
    GetComponent<Rigidbody>()->set_velocity(velocity);
}

void ConstantVelocityMover::Stop() { active = false; }

void ConstantVelocityMover::Step()
{
    if (!active || speed == 0.0f)
        return;
    Ref<Rigidbody> body = GetComponent<Rigidbody>();
    const float along = body->get_velocity().x;
    // The comparison turns with the sign: at speed -5, a body moving at -3 is still too slow, one
    // at -6 is not.
    const bool belowSpeed = speed > 0.0f ? along < speed : along > speed;
    if (belowSpeed)
        body->AddForce(velocity, KeltoEngine::ForceMode::Acceleration);
    else
        body->set_velocity(velocity);
}

void ConstantVelocityMover::FixedUpdate() { Step(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ConstantVelocityMover, "Assembly-CSharp", "Game", "ConstantVelocityMover") {}
