#pragma once
// The steps both walkers (RandomWalkController, TouchWalkController) take
// alike: placing the character at the spawn object, the jump, taking a ray
// hit as the walk target, the frame's move with gravity and air steering,
// and turning to face the horizontal motion. The walkers' own fields are
// handed in by reference; main thread only.

#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Vector3.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class CharacterController;
class Transform;
} // namespace KeltoEngine

namespace Game::WalkerSteps
{
using namespace Aotrun;

// Moves the character to the spawn object when the scene has one.
void PlaceAtSpawn(Ref<KeltoEngine::Transform> character);
// The controller's velocity with the jump's upward speed.
KeltoEngine::Vector3 JumpVelocity(Ref<KeltoEngine::CharacterController> controller, float jumpVelocity);
// Casts ray (unlimited, every layer but 2); a hit farther than
// minRetargetDistance from the character becomes the target, and any hit
// starts walking. A miss changes nothing.
void RetargetAlong(KeltoEngine::Ray ray, Ref<KeltoEngine::Transform> character, float minRetargetDistance,
                   KeltoEngine::Vector3& walkTarget, bool& walking);
// One frame's move: towards the target at walkSpeed (the remaining offset
// under one unit, which ends the walk), gravity on the carried velocity and
// air steering while airborne, gravity always in the motion; the carried
// velocity is cleared when the move ends grounded.
void Move(Ref<KeltoEngine::CharacterController> controller, Ref<KeltoEngine::Transform> character,
          KeltoEngine::Vector3 walkTarget, bool& walking, float walkSpeed, float airSteerFactor,
          KeltoEngine::Vector3& carriedVelocity);
// Points the character along its horizontal velocity when that exceeds 0.1
// units per second; else the heading stays.
void FaceMotion(Ref<KeltoEngine::CharacterController> controller, Ref<KeltoEngine::Transform> character);
} // namespace Game::WalkerSteps
