#pragma once
// Game.LightFade: after delay seconds, fades its object's light to dark
// over |duration| seconds (one second when the duration is 0), in scaled
// time. Without a light it removes itself. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class LightFade : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LightFade, KeltoEngine::ScriptBehaviour)

    // Seconds before the fade; counts down.
    KELTO_FIELD(public, float, delay);
    KELTO_FIELD(public, float, duration);
    // Intensity lost per second, set at start.
    KELTO_FIELD(public, float, rate);
    KELTO_FIELD(public, float, intensity);

private:
    void Start();
    void Update();
};
} // namespace Game
