#pragma once
// Game.SpawnerBase: the base of the wave spawners that the battle
// controllers of modes B and C drive: each one below a controller's spawn
// root is stopped when a wave has used up its spawns, then given the next
// wave (SelectWave) and started (Play). The base holds the prefab list and
// the running state; the derived spawners give the waves their meaning.
// state is 0 until Start, then 2 (stopped) or 1 (running).
// Main thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/List.h"

namespace Game
{
using namespace Aotrun;
using System::Collections::Generic::List;

class SpawnerBase : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SpawnerBase, KeltoEngine::ScriptBehaviour)

    // What the spawner clones; the wave tables' prefab indices are
    // positions in it.
    KELTO_FIELD(public, Ref<List<KeltoEngine::GameObject>>, prefabs);
    // The current wave's time figure (3): the interval of an interval
    // spawner, the duration of a launch spawner.
    KELTO_FIELD(public, float, waveTime);
    KELTO_FIELD(public, float, elapsed);
    KELTO_FIELD(public, int32_t, waveIndex);
    KELTO_FIELD(public, int32_t, state);

    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kStopped = 2;

    void ctor();
    KELTO_METHOD(public_virtual, void, Play, ());
    KELTO_METHOD(public_virtual, void, Stop, ());
    // The base only logs the wave (development builds).
    KELTO_METHOD(public_virtual, void, SelectWave, (int32_t wave));
    // The base answers false, 0 and 0.
    KELTO_METHOD(public_virtual, bool, IsFinished, ());
    KELTO_METHOD(public_virtual, int32_t, GetWaveCount, ());
    KELTO_METHOD(public_virtual, int32_t, GetObjectCount, (int32_t wave));
    // Stopped at wave 0; every derived Start calls it first.
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
