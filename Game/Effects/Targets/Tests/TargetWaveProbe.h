#pragma once
// Game.Tests.TargetWaveProbe: a mode-B battle controller standing in for
// the real one on the player's frames. On its first update it selects wave
// 0 of every spawner under spawnRoot and starts them; it allows
// waveRemaining spawns and logs "TargetWaveProbe: ..." for every spawn,
// hit and miss reported to it, and once for the first loose piece named
// pieceName (a cluster's piece that became a root object).

#include "Game/Battle/BattleControllerModeB.h"

namespace Game::Tests
{
using namespace Aotrun;

class TargetWaveProbe : public Game::BattleControllerModeB
{
    KELTO_MANAGED_CLASS(TargetWaveProbe, Game::BattleControllerModeB)
    KELTO_FIELD(public, Ref<System::String>, pieceName);
    KELTO_FIELD(private, bool, started);
    KELTO_FIELD(private, bool, pieceSeen);

    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, OnTargetDestroyed, (Ref<KeltoEngine::GameObject> target));
    KELTO_METHOD(public_override, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_override, void, OnSpawned, (int32_t count));
    KELTO_METHOD(public_override, int32_t, GetWaveRemaining, ());

private:
    void Update();
};
} // namespace Game::Tests
