/*
 * A static constructor assigns every tweening default in one place, in an order that lets a
 * derived value follow its source.
 */
#include "Game/Tweening/TweenDefaults.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TweenDefaults::cctor()
{
    StaticFields& s = Statics();
    s.duration = 1.0f;
    s.delay = 0.0f;
    s.colourProperty = NamedColour::_Color;
    s.easing = EaseKind::ExponentialOut;
    s.localSpace = false;
    s.coordinateSpace = KeltoEngine::Space::Self;
    s.lineColour = KeltoEngine::Color(1, 1, 1, 1);
    s.updateTimeFactor = 0.05f;
    // Computed from the factor set just above, so it has to come after it: 1.0 * 0.05 gives 0.05.
    s.updateTime = 1.0f * s.updateTimeFactor;
    s.cameraFadeDepth = 999999;
    s.aimAhead = 0.05f;
    s.unscaledTime = false;
    s.upAxis = KeltoEngine::Vector3(0, 1, 0);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::TweenDefaults, "Assembly-CSharp", "Game", "TweenDefaults") {}
