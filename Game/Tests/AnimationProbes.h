#pragma once
// Test-kit script of legacy animation: a fighter driven through the
// scripting API on the player's frames.

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// Plays "walk" at its start, cross-fades to "attack" (0.25 s) once half a
// second of game time has passed and queues "idle" behind it with the same
// fade. Logs each event its clips send as "FighterProbe: <time, 3 places>
// <handler> <state name>".
class FighterProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FighterProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, attacked);

    KELTO_METHOD(public, void, Footstep, (Ref<KeltoEngine::AnimationEvent> event));
    KELTO_METHOD(public, void, Strike, (Ref<KeltoEngine::AnimationEvent> event));
    KELTO_METHOD(public, void, Breathe, (Ref<KeltoEngine::AnimationEvent> event));

private:
    void Start();
    void Update();
    Ref<KeltoEngine::Animation> Body();
    void Note(const char* handler, Ref<KeltoEngine::AnimationEvent> event);
};
} // namespace Game::Tests
