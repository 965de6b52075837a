#pragma once
// Test-kit script of the splash scene through the player: it keeps the
// scene's game-state object (with its fade panel) across level loads, as the
// game's start-up does, and logs what the splash and the panel show:
// "SplashProbe: picture <name>" at each picture change of the "Splash"
// object, "SplashProbe: in <level>" on each arrival; on arriving in the
// splash's next scene it asks the fade panel for nextScene, then logs
// "SplashProbe: cover rose to <opacity>, gradually <b> (<n> frames)" (over
// 3 frames or more) before the load
// and "SplashProbe: in <level>, panel <b>, loading <b>" after it.
// Frames after the first arrival with a falling cover log
// "SplashProbe: cover fell".

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

namespace Game::Tests
{
using namespace Aotrun;

class SplashProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SplashProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, nextScene);
    KELTO_FIELD(private, Ref<KeltoEngine::Texture>, lastPicture);
    KELTO_FIELD(private, int32_t, levelsLoaded);
    KELTO_FIELD(private, int32_t, risingFrames);
    KELTO_FIELD(private, float, lastCover);
    KELTO_FIELD(private, bool, fading);

private:
    void Awake();
    void Update();
    void OnLevelWasLoaded(int32_t level);
};
} // namespace Game::Tests
