/*
 * Shared movement steps that keep no state of their own: the caller owns walkTarget, walking and
 * carriedVelocity and passes them in by reference. RetargetAlong and JumpVelocity prepare these
 * values, Move uses and updates them, and FaceMotion turns the character by the velocity that
 * results.
 */
#include "Game/SceneControls/WalkerSteps.h"

#include "Game/SceneControls/SceneControlsLiterals.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Physics/RaycastHit.h"

#include <limits>

namespace Game::WalkerSteps
{
using namespace KeltoEngine;

void PlaceAtSpawn(Ref<Transform> character)
{
    Ref<GameObject> spawn = GameObject::Find(SceneLiterals::SpawnPoint());
    // Without a spawn object the character stays where the scene put it.
    if (spawn)
        character->set_position(spawn->get_transform()->get_position());
}

Vector3 JumpVelocity(Ref<CharacterController> controller, float jumpVelocity)
{
    // Keeps the horizontal velocity, so a running jump carries on in its direction.
    Vector3 velocity = controller->get_velocity();
    velocity.y = jumpVelocity;
    return velocity;
}

void RetargetAlong(Ray ray, Ref<Transform> character, float minRetargetDistance, Vector3& walkTarget, bool& walking)
{
    RaycastHit hit;
    if (!Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity()))
        return;
    // A hit too close keeps the earlier target, yet walking is still set below. A ray that hits
    // nothing changes neither.
    if (Vector3::Distance(character->get_position(), hit.get_point()) > minRetargetDistance)
        walkTarget = hit.get_point();
    walking = true;
}

void Move(Ref<CharacterController> controller, Ref<Transform> character, Vector3 walkTarget, bool& walking,
          float walkSpeed, float airSteerFactor, Vector3& carriedVelocity)
{
    Vector3 motion = Vector3::get_zero();
    if (walking)
    {
        // Height is dropped so that slopes do not affect the pace: an offset of (3, 2, 4) becomes
        // (3, 0, 4), of length 5, and at walkSpeed 6 gives (3.6, 0, 4.8).
        motion = walkTarget - character->get_position();
        motion.y = 0;
        // The last stretch moves by the remaining offset as a rate.
        if (motion.get_magnitude() < 1)
            walking = false;
        else
            motion = motion.get_normalized() * walkSpeed;
    }
    const Vector3 gravity = Physics::get_gravity();
    const float dt = Time::get_deltaTime();
    if (!controller->get_isGrounded())
    {
        // The fall speed builds up from frame to frame, while the walking part is scaled afresh
        // each time: 3.6 with a factor of 0.25 gives 0.9.
        carriedVelocity.y += gravity.y * dt;
        motion.x *= airSteerFactor;
        motion.z *= airSteerFactor;
    }
    // Gravity is in every frame's motion, grounded or not: it keeps the
    // character pressed to the ground.
    controller->Move((motion + carriedVelocity + gravity) * dt);
    // Asked again because the move may have changed the answer. Landing drops the carried speed,
    // while a jump that has left the ground keeps it.
    if (controller->get_isGrounded())
        carriedVelocity = Vector3::get_zero();
}

void FaceMotion(Ref<CharacterController> controller, Ref<Transform> character)
{
    Vector3 velocity = controller->get_velocity();
    velocity.y = 0;
    // Near standstill the character keeps its facing, as so small a velocity gives no reliable
    // direction.
    if (velocity.get_magnitude() > 0.1f)
        character->set_forward(velocity.get_normalized());
}
} // namespace Game::WalkerSteps
