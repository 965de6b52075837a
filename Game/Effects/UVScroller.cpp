/*
 * Works out both offsets afresh from the total scaled time, so no error builds up and both stand
 * still at time scale 0.
 */
#include "Game/Effects/UVScroller.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Rendering/Material.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Vector2;

void UVScroller::Update()
{
    const float t = KeltoEngine::Time::get_time();
    const float u = 0.2f * t;
    // At t = 7.5 u is 1.5, on the way back, so pulse is 0.05 * 0.5 = 0.025.
    const float pulse = 0.05f * KeltoEngine::Mathf::Bounce(u, 1.0f);
    pulseRenderer->get_material()->set_mainTextureOffset(Vector2(pulse, pulse));
    scrollRenderer->get_material()->set_mainTextureOffset(Vector2(std::fmod(u, 1.0f), std::fmod(1.3f * t, 1.0f)));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::UVScroller, "Assembly-CSharp", "Game", "UVScroller") {}
