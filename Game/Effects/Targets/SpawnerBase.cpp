/*
 * Holds the run state, prefabs and timing that the spawners share, with neutral answers for those
 * that override nothing: no waves, no objects, never finished.
 */
#include "Game/Effects/Targets/SpawnerBase.h"

#include "Game/Core/DevelopmentLog.h"
#include "Game/Effects/Targets/TargetTexts.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game
{
void SpawnerBase::ctor()
{
    prefabs = New<List<KeltoEngine::GameObject>>();
    waveTime = 3.0f;
}

// Changes only the state: the wave and its elapsed time carry on from where they were.
void SpawnerBase::Play() { state = kRunning; }

void SpawnerBase::Stop() { state = kStopped; }

void SpawnerBase::SelectWave(int32_t wave) { LogInDevelopment(System::String::New(TargetTexts::kSelectWave) + wave); }

bool SpawnerBase::IsFinished() { return false; }

int32_t SpawnerBase::GetWaveCount() { return 0; }

int32_t SpawnerBase::GetObjectCount(int32_t) { return 0; }

void SpawnerBase::Start()
{
    // A spawner stays stopped until Play or an overriding SelectWave sets it running.
    state = kStopped;
    waveIndex = 0;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SpawnerBase, "Assembly-CSharp", "Game", "SpawnerBase") {}
