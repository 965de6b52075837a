/*
 * Runs a wave battle by passing the controller itself to the shared WaveBattle functions, which
 * work on its fields. Kept here are the start values, the order of waves in RunWaves and the
 * bookkeeping when a target leaves play. waveRemaining links the parts: RunWaves fills it from
 * waveSizes and does not move on until it is back at 0. A target that leaves play goes through
 * OnTargetDestroyed or OnEnemyKilled; both lower alive, then count it as a hit or a miss.
 */
#include "Game/Battle/BattleControllerModeB.h"

#include "Game/Battle/Dialogs/StageSelectScreenB.h"
#include "Game/Battle/WaveBattle.h"
#include "Game/Core/PlayTrace.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

namespace
{
// Debris, mark groups (none in this mode), impacts, sounds by quality level.
constexpr WaveBattle::CapRow kModeBCaps[3] = {{2, 0, 2, 2}, {3, 0, 3, 4}, {5, 0, 5, 8}};
} // namespace

void BattleControllerModeB::ctor()
{
    factor = 1.0f;
    // Lies outside rows 0 to 2 of kModeBCaps, so it matches none of them.
    appliedQuality = -1;
    resultDelay = 3.0f;
    killQuota = 10;
    waveInterval = 3.0f;
}

void BattleControllerModeB::ShowPanel(int32_t index) { WaveBattle::ShowPanel(*this, index); }

void BattleControllerModeB::Awake() { WaveBattle::Awake(*this, "Mode B battle: awake"); }

void BattleControllerModeB::Start()
{
    BattleControllerBase::Start();
    // The last two arguments are the types of the fields pausePanel and resultPanel; keep them in
    // step with the header.
    WaveBattle::Start<BattleControllerModeB, PanelTwinA, StageSelectScreenB>(*this);
}

void BattleControllerModeB::Update() { WaveBattle::Update(*this); }

void BattleControllerModeB::RunWaves()
{
    Ref<Array<SpawnerBase>> spawners = WaveBattle::Spawners(*this);
    while (waveIndex < waveSizes->get_Length())
    {
        // A wave with a size above 0 ends the call here on the next pass. With sizes 4 and 6, the
        // first start sets waveRemaining to 4 and waveIndex to 1, and the second pass returns.
        if (waveRemaining != 0)
            return;
        // Halted before the interval is checked, so the spawners stand still while the gap between
        // waves runs.
        WaveBattle::HaltAll(spawners);
        if (!WaveBattle::BetweenWavesOver(*this))
            return;
        waveRemaining = waveSizes[waveIndex];
        WaveBattle::BeginAll(spawners, waveIndex);
        waveTimer = 0.0f;
        waveIndex = waveIndex + 1;
        NextWaveNumber();
    }
    // Past the last wave the spawners keep it, and its size comes again.
    if (waveRemaining == 0)
    {
        // Neither HaltAll nor BeginAll is called, and no interval is waited for. The last entry is
        // read directly, so waveSizes must not be empty.
        waveRemaining = waveSizes[waveSizes->get_Length() - 1];
        NextWaveNumber();
    }
}

void BattleControllerModeB::OnTargetDestroyed(Ref<GameObject> target)
{
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log(target->get_name() + " destroyed"_s);
    alive = alive - 1;
    WaveBattle::WriteAlive(*this);
    CountDestroyed();
    // The targets report here what was knocked down.
    if (IsPlayTraced())
        TracePlay("knock-down "_s + target->get_name() + ", "_s + destroyedCount + " down"_s);
}

void BattleControllerModeB::OnEnemyKilled(Ref<GameObject> target)
{
    alive = alive - 1;
    WaveBattle::WriteAlive(*this);
    // The targets report here what was missed; the quota is the misses'.
    if (IsPlayTraced())
        TracePlay("miss "_s + target->get_name() + ", "_s + (kills + 1) + " of "_s + killQuota);
    // Counted after the trace, which is why the trace adds 1 to kills: with kills at 3 and
    // killQuota at 10 it reads 4 of 10.
    WaveBattle::CountKill(*this);
}

void BattleControllerModeB::CountDestroyed() { WaveBattle::CountDestroyed(*this); }

void BattleControllerModeB::NextWaveNumber() { WaveBattle::NextWaveNumber(*this); }

void BattleControllerModeB::OnSpawned(int32_t count) { WaveBattle::OnSpawned(*this, count); }

int32_t BattleControllerModeB::GetWaveRemaining() { return waveRemaining; }

void BattleControllerModeB::OnShotFired() { WaveBattle::OnShotFired(*this); }

void BattleControllerModeB::OnShotResult(bool hit) { WaveBattle::OnShotResult(*this, hit); }

void BattleControllerModeB::EndBattle(bool failed) { WaveBattle::EndBattle(*this, failed); }

void BattleControllerModeB::ReserveHeap() { WaveBattle::ReserveHeap(); }

// Changes the flag alone; SetPaused goes through WaveBattle instead.
void BattleControllerModeB::SetPausedFlag() { paused = true; }

void BattleControllerModeB::ClearPausedFlag() { paused = false; }

void BattleControllerModeB::SetPaused(bool pause) { WaveBattle::SetPaused(*this, pause); }

void BattleControllerModeB::RefreshTexts() { WaveBattle::RefreshTexts(*this); }

// Null stands where mode C passes its mark group setter, matching the 0 in the table's second
// column.
void BattleControllerModeB::SetupCaps() { WaveBattle::SetupCaps(*this, kModeBCaps, nullptr); }

void BattleControllerModeB::RestoreTimeScale() { KeltoEngine::Time::set_timeScale(1.0f); }

void BattleControllerModeB::ShowPausePanel(bool show) { WaveBattle::ShowPausePanel(*this, show); }

void BattleControllerModeB::OnMenuKey(bool down) { WaveBattle::OnMenuKey(*this, down); }

void BattleControllerModeB::ClearRegistries() { WaveBattle::ClearRegistries(*this); }

float BattleControllerModeB::GetFactor() { return factor; }

void BattleControllerModeB::OnDestroy() { ClearRegistries(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleControllerModeB, "Assembly-CSharp", "Game", "BattleControllerModeB") {}
