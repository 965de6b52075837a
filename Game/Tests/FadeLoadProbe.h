#pragma once
// Test-kit script of the fade panel's scene changes through the player: it
// keeps the scene's game-state object (with its fade panel) across level
// loads, as the game's start-up does, and asks the panel for changes.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// In its second frame asks the fade panel of the "Game State" object twice
// for firstScene; on arrival logs "FadeLoadProbe: in <level> after 0.5 real
// seconds <b>, left <previousSceneName>, loading <b>, panel <b>, levels
// loaded <n>". With tour it goes on: at time scale 0 to secondScene
// ("FadeLoadProbe: paused, in ..."), to a scene the build lacks
// ("FadeLoadProbe: missing scene: loading <b>, panel <b>, still in
// <level>"), and back to firstScene ("FadeLoadProbe: in <level> again,
// levels loaded <n>"), then quits.
class FadeLoadProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FadeLoadProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<System::String>, firstScene);
    KELTO_FIELD(public, Ref<System::String>, secondScene);
    KELTO_FIELD(public, bool, tour);
    KELTO_FIELD(private, int32_t, frames);
    KELTO_FIELD(private, int32_t, step);
    KELTO_FIELD(private, int32_t, levelsLoaded);
    KELTO_FIELD(private, float, askedAt);

private:
    void Awake();
    void Update();
    void OnLevelWasLoaded(int32_t level);
    void Ask(Ref<System::String> scene);
    // "after 0.5 real seconds <b>, left <scene>, loading <b>, panel <b>".
    Ref<System::String> Arrival();
};
} // namespace Game::Tests
