#include "Game/Battle/BattleController.h"

#include "Game/Battle/GaugeBar.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Data/GameData.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace Game
{
using KeltoEngine::GameObject;

void BattleController::ctor()
{
    codeLimits = New<System::Collections::Hashtable>();
    waveCodes = New<System::Collections::Hashtable>();
    waveSchedules = New<System::Collections::Hashtable>();
    waveSpawnInfo = New<System::Collections::Hashtable>();
    waveKindFlags = New<System::Collections::Hashtable>();
    waveDelay = 2.0f;
    battleFactor = 1.0f;
    appliedQuality = -1;
    wavesPerPassStage = 1;
    resultDelay = 3.5f;
    continueSeconds = 5.0f;
    state = 0;
    // --- wave run: the timed effects' lengths come from the game data.
    const GameData::StaticFields& data = GameData::Statics();
    enemyEffectDuration = data.waveEffectDuration;
    slowMotionDuration = data.slowMotionDuration;
    invulnerableDuration = data.invincibilityDuration;
}

void BattleController::cctor()
{
    StaticFields& s = Statics();
    s.COL_WAVE_COUNT = 0;
    s.COL_KIND_LIMIT = 1;
    s.COL_WAVE_CAPACITY = 2;
    s.COL_3 = 3;
    s.COL_4 = 4;
    s.COL_5 = 5;
}

// Not built yet: each raises, naming itself.
void BattleController::OnShotFired() { NotBuilt("BattleController::OnShotFired"); }
void BattleController::OnShotResult(bool) { NotBuilt("BattleController::OnShotResult"); }
void BattleController::ShowFloatingText(int32_t, Ref<GameObject>, int32_t) { NotBuilt("BattleController::ShowFloatingText"); }
void BattleController::ShowPausePanel(bool) { NotBuilt("BattleController::ShowPausePanel"); }
void BattleController::GiveUp() { NotBuilt("BattleController::GiveUp"); }
void BattleController::OnEnemyKilled(Ref<GameObject>, bool, bool) { NotBuilt("BattleController::OnEnemyKilled"); }
void BattleController::OnEnemyKilled(Ref<GameObject>, bool, bool, bool) { NotBuilt("BattleController::OnEnemyKilled"); }
void BattleController::OnEnemyKilled(Ref<GameObject>, bool, bool, bool, bool) { NotBuilt("BattleController::OnEnemyKilled"); }
void BattleController::OnEnemyKilled(Ref<GameObject>, bool, bool, bool, bool, bool) { NotBuilt("BattleController::OnEnemyKilled"); }
void BattleController::OnEnemyRemoved(Ref<GameObject>) { NotBuilt("BattleController::OnEnemyRemoved"); }
void BattleController::AwardEnemyKill(Ref<GameObject>, bool, bool, bool, bool, bool) { NotBuilt("BattleController::AwardEnemyKill"); }
void BattleController::SpawnDrop(Ref<GameObject>) { NotBuilt("BattleController::SpawnDrop"); }
void BattleController::SpawnDropKind(Ref<GameObject>, int32_t) { NotBuilt("BattleController::SpawnDropKind"); }
void BattleController::TakeDamage(float) { NotBuilt("BattleController::TakeDamage"); }
void BattleController::AddBonusCount() { NotBuilt("BattleController::AddBonusCount"); }
Enumerator BattleController::FinishBattle(bool) { NotBuilt("BattleController::FinishBattle"); }
void BattleController::ReserveHeap() { NotBuilt("BattleController::ReserveHeap"); }
void BattleController::MarkPaused() { NotBuilt("BattleController::MarkPaused"); }
void BattleController::MarkResumed() { NotBuilt("BattleController::MarkResumed"); }
void BattleController::RefreshTexts() { NotBuilt("BattleController::RefreshTexts"); }
void BattleController::Defeat() { NotBuilt("BattleController::Defeat"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleController, "Assembly-CSharp", "Game", "BattleController") {}
