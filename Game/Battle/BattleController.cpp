#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Core/NotBuilt.h"
#include "Game/Effects/FloatingPopup.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Rendering/MeshFilter.h"
#include "ScriptingApi/Rendering/TextMesh.h"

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
    popupNames = Array<System::String>::New({System::String::New(BattleHudTexts::kSpecialKillTexture),
                                             System::String::New(BattleHudTexts::kEnemyEffectTexture),
                                             System::String::New(BattleHudTexts::kSlowMotionTexture)});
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
void BattleController::Awake() { NotBuilt("BattleController::Awake"); }
void BattleController::Start() { NotBuilt("BattleController::Start"); }
void BattleController::SetPaused(bool) { NotBuilt("BattleController::SetPaused"); }
void BattleController::ClearRegistries() { NotBuilt("BattleController::ClearRegistries"); }
void BattleController::Update() { NotBuilt("BattleController::Update"); }
void BattleController::SpawnWave() { NotBuilt("BattleController::SpawnWave"); }
void BattleController::StartNextStage() { NotBuilt("BattleController::StartNextStage"); }
void BattleController::AssignEnemyCopies(int32_t, int32_t) { NotBuilt("BattleController::AssignEnemyCopies"); }
void BattleController::AssignEnemyToWave(int32_t) { NotBuilt("BattleController::AssignEnemyToWave"); }
bool BattleController::WaveAccepts(int32_t, int32_t) { NotBuilt("BattleController::WaveAccepts"); }
bool BattleController::ReserveSpawnKind(int32_t, int32_t) { NotBuilt("BattleController::ReserveSpawnKind"); }
int32_t BattleController::CountSpawnKinds(int32_t) { NotBuilt("BattleController::CountSpawnKinds"); }
Ref<Array<int32_t>> BattleController::PlaceEligibleCode(Ref<Array<int32_t>>, int32_t, int32_t) { NotBuilt("BattleController::PlaceEligibleCode"); }
bool BattleController::IsWaveDelayOver() { NotBuilt("BattleController::IsWaveDelayOver"); }
void BattleController::StartNextWave() { NotBuilt("BattleController::StartNextWave"); }
Ref<GameObject> BattleController::SpawnEnemy(int32_t) { NotBuilt("BattleController::SpawnEnemy"); }
void BattleController::UpdateWave() { NotBuilt("BattleController::UpdateWave"); }
void BattleController::SetupCaps() { NotBuilt("BattleController::SetupCaps"); }
void BattleController::RestoreTimeScale() { NotBuilt("BattleController::RestoreTimeScale"); }
float BattleController::GetFactor() { NotBuilt("BattleController::GetFactor"); }
void BattleController::OpenFirstPanel() { NotBuilt("BattleController::OpenFirstPanel"); }
void BattleController::CloseCurrentPanel() { NotBuilt("BattleController::CloseCurrentPanel"); }
void BattleController::ShowPanel(int32_t) { NotBuilt("BattleController::ShowPanel"); }
void BattleController::UpdateTutorial() { NotBuilt("BattleController::UpdateTutorial"); }
void BattleController::FinishTutorial() { NotBuilt("BattleController::FinishTutorial"); }
void BattleController::AdvanceTutorialStep() { NotBuilt("BattleController::AdvanceTutorialStep"); }
void BattleController::Continue(bool) { NotBuilt("BattleController::Continue"); }
void BattleController::StopContinueCountdown() { NotBuilt("BattleController::StopContinueCountdown"); }
void BattleController::CountDownEnemies() { NotBuilt("BattleController::CountDownEnemies"); }
void BattleController::UpdateProgressText() { NotBuilt("BattleController::UpdateProgressText"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleController, "Assembly-CSharp", "Game", "BattleController") {}
