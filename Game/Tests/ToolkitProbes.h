#pragma once
// Test-kit probes of the toolkit's panels, pool, one-shot effects, removers
// and scene helpers: each logs what a script sees, frame by frame, for the
// Game.* runs and the panel frame test to check.

#include "Game/Toolkit/ButtonPanel.h"
#include "Game/Toolkit/ContextButtonPanel.h"
#include "Game/Toolkit/ObjectPool.h"

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game::Tests
{
using namespace Aotrun;

// A caption panel (buttons in slots 0 and 2) and a ContextButtonPanel10
// (three buttons, nine labels) made at start under the probe, their buttons
// tested each frame; logs "PanelProbe: <caption|context> panel tapped slot
// <n>" for each tap.
class PanelProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PanelProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, Ref<Game::CaptionButtonPanel>, caption);
    KELTO_FIELD(private, Ref<Game::ContextButtonPanel10>, context);
    void Start();
    void Update();
};

// Drives the pool, the one-shot effects, the removers and grid snapping of
// its scene and logs "HelperProbe: ..." lines of what happened.
class HelperProbe : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(HelperProbe, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(public, Ref<Game::ObjectPool>, pool);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, flash);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, doomed);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, doomedChild);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, destroyer);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, block);
    KELTO_FIELD(private, int32_t, frame);
    KELTO_FIELD(private, Ref<KeltoEngine::GameObject>, burst);
    KELTO_FIELD(private, int32_t, spawns);
    KELTO_FIELD(private, float, spawnTime);
    KELTO_FIELD(private, bool, flashGone);
    void Update();

private:
    void SpawnBurst();
    static int32_t ParticlesOf(const Ref<KeltoEngine::GameObject>& holder);
};
} // namespace Game::Tests
