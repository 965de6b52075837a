#include "Game/Battle/BattleControllerModeC.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

void BattleControllerModeC::ctor()
{
    pointsPerKill = 100;
    factor = 1.0f;
    appliedQuality = -1;
    resultDelay = 3.0f;
    killQuota = 10;
    waveInterval = 3.0f;
    modeGravity = KeltoEngine::Vector3(0, -3, 0);
}

// Not built yet: each raises, naming itself.
void BattleControllerModeC::TargetGone() { NotBuilt("BattleControllerModeC::TargetGone"); }
void BattleControllerModeC::OnTargetDestroyed(Ref<GameObject>) { NotBuilt("BattleControllerModeC::OnTargetDestroyed"); }
void BattleControllerModeC::OnEnemyKilled(Ref<GameObject>) { NotBuilt("BattleControllerModeC::OnEnemyKilled"); }
void BattleControllerModeC::ShowScorePopup(Ref<GameObject>) { NotBuilt("BattleControllerModeC::ShowScorePopup"); }
void BattleControllerModeC::OnSpawned(int32_t) { NotBuilt("BattleControllerModeC::OnSpawned"); }
int32_t BattleControllerModeC::GetWaveRemaining() { NotBuilt("BattleControllerModeC::GetWaveRemaining"); }
void BattleControllerModeC::EndBattle(bool) { NotBuilt("BattleControllerModeC::EndBattle"); }
void BattleControllerModeC::SetPaused(bool) { NotBuilt("BattleControllerModeC::SetPaused"); }
void BattleControllerModeC::RestoreTimeScale() { NotBuilt("BattleControllerModeC::RestoreTimeScale"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleControllerModeC, "Assembly-CSharp", "Game", "BattleControllerModeC") {}
