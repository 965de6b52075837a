/*
 * Dims a light in a straight line: Start derives the loss per second from the light's own
 * intensity, then Update runs down the delay before subtracting.
 */
#include "Game/Effects/LightFade.h"

#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/Light.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Light;

void LightFade::Start()
{
    Ref<Light> light = GetComponent<Light>();
    if (!light)
    {
        Destroy(this);
        return;
    }
    intensity = light->get_intensity();
    duration = KeltoEngine::Mathf::Abs(duration);
    // Intensity 2 with duration 4 or -4 loses 0.5 a second.
    rate = duration > 0 ? intensity / duration : intensity;
}

void LightFade::Update()
{
    const float dt = KeltoEngine::Time::get_deltaTime();
    if (delay > 0)
    {
        delay = delay - dt;
        return;
    }
    // Once the value is 0 or less, the light is no longer written.
    if (intensity > 0)
    {
        intensity = intensity - rate * dt;
        GetComponent<Light>()->set_intensity(intensity);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LightFade, "Assembly-CSharp", "Game", "LightFade") {}
