/*
 * Each update scales a per-axis rate by the frame time and one common factor, then rotates the
 * transform by the result.
 */
#include "Game/Effects/ConstantRotator.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ConstantRotator::ctor() { speed = 1.0f; }

void ConstantRotator::Update()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    const KeltoEngine::Vector3 rate = degreesPerSecond;
    // A rate of 90 on y at speed 2 turns 3.6 degrees in a 0.02 s frame.
    get_transform()->Rotate(KeltoEngine::Vector3(rate.x * dt * speed, rate.y * dt * speed, rate.z * dt * speed));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ConstantRotator, "Assembly-CSharp", "Game", "ConstantRotator") {}
