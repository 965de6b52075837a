/*
 * Sets every spawner under one root going on wave 0, then serves as the controller that logs what
 * is reported back. Awake and Start are empty overrides, so nothing of the base controller's
 * versions runs here. spawnRoot and pieceName must be filled in before the first update.
 */
#include "Game/Effects/Targets/Tests/TargetWaveProbe.h"

#include "Game/Effects/Targets/SpawnerBase.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

void TargetWaveProbe::Awake() {}

void TargetWaveProbe::Start() {}

void TargetWaveProbe::Update()
{
    if (!started)
    {
        started = true;
        Ref<Array<KeltoEngine::Component>> spawners = spawnRoot->FindComponentsInChildren(TypeObjectOf<SpawnerBase>());
        for (int32_t i = 0; i < spawners->get_Length(); ++i)
        {
            Ref<SpawnerBase> spawner = Cast<SpawnerBase>(spawners[i]);
            spawner->SelectWave(0);
            spawner->Play();
        }
    }
    // After the sighting, or when no name was given, later frames skip the search by name.
    if (pieceSeen || !pieceName)
        return;
    Ref<GameObject> piece = GameObject::Find(pieceName);
    if (piece && !piece->get_transform()->get_parent())
    {
        pieceSeen = true;
        Debug::Log("TargetWaveProbe: "_s + pieceName + " fell loose"_s);
    }
}

void TargetWaveProbe::OnTargetDestroyed(Ref<GameObject> target) { Debug::Log("TargetWaveProbe: hit "_s + target->get_name()); }

void TargetWaveProbe::OnEnemyKilled(Ref<GameObject> enemy) { Debug::Log("TargetWaveProbe: missed "_s + enemy->get_name()); }

void TargetWaveProbe::OnSpawned(int32_t count)
{
    // Lowered by one per call, whatever count says: from 3, OnSpawned(5) leaves 2. Nothing stops
    // it at zero.
    waveRemaining = waveRemaining - 1;
    Debug::Log("TargetWaveProbe: spawned "_s + count + ", "_s + waveRemaining + " left"_s);
}

int32_t TargetWaveProbe::GetWaveRemaining() { return waveRemaining; }
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::TargetWaveProbe, "Assembly-CSharp", "Game.Tests", "TargetWaveProbe") {}
