#include "Game/Battle/BattleControllerModeB.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

void BattleControllerModeB::ctor()
{
    factor = 1.0f;
    appliedQuality = -1;
    resultDelay = 3.0f;
    killQuota = 10;
    waveInterval = 3.0f;
}

// Not built yet: each raises, naming itself.
void BattleControllerModeB::OnTargetDestroyed(Ref<GameObject>) { NotBuilt("BattleControllerModeB::OnTargetDestroyed"); }
void BattleControllerModeB::OnEnemyKilled(Ref<GameObject>) { NotBuilt("BattleControllerModeB::OnEnemyKilled"); }
void BattleControllerModeB::OnSpawned(int32_t) { NotBuilt("BattleControllerModeB::OnSpawned"); }
int32_t BattleControllerModeB::GetWaveRemaining() { NotBuilt("BattleControllerModeB::GetWaveRemaining"); }
void BattleControllerModeB::EndBattle(bool) { NotBuilt("BattleControllerModeB::EndBattle"); }
void BattleControllerModeB::SetPaused(bool) { NotBuilt("BattleControllerModeB::SetPaused"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleControllerModeB, "Assembly-CSharp", "Game", "BattleControllerModeB") {}
