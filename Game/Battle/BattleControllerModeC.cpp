/*
 * Runs a wave battle on the shared WaveBattle functions, with a wave plan added up from the
 * spawners and a gravity of its own. Awake saves the physics gravity and replaces it, and
 * ClearRegistries, also called from OnDestroy, puts the saved one back. Start builds waveSizes,
 * which RunWaves then works through, starting a wave when the last is used up, all spawners have
 * finished and the interval is over. After the plan's end the last wave is started again and
 * again. Targets leaving play lower alive and count as destroyed or killed, while points are added
 * with the score popup.
 */
#include "Game/Battle/BattleControllerModeC.h"

#include "Game/Battle/Dialogs/StageSelectScreenC.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/Battle/WaveBattle.h"

#include "ScriptingApi/Math/Color.h"
#include "ScriptingApi/Physics/Physics.h"
#include "ScriptingApi/Rendering/Material.h"
#include "ScriptingApi/Rendering/Renderer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::GameObject;

namespace
{
// Debris, mark groups, impacts, sounds by quality level.
constexpr WaveBattle::CapRow kModeCCaps[3] = {{2, 5, 2, 2}, {3, 10, 3, 4}, {5, 20, 5, 8}};

// Gives SetupCaps a plain function whose address it can hand to WaveBattle.
void SetMarkGroups(int32_t capacity) { MarkGroupCapList::SetCapacity(capacity); }

// Joined with pointsPerKill in ShowScorePopup, so 100 points read +100.
inline Ref<System::String> ScorePopupPrefix() { return "+"_s; }
} // namespace

void BattleControllerModeC::ctor()
{
    pointsPerKill = 100;
    factor = 1.0f;
    appliedQuality = -1;
    resultDelay = 3.0f;
    killQuota = 10;
    waveInterval = 3.0f;
    // Points down the y axis. Awake applies it to the whole physics world, not to single targets.
    modeGravity = KeltoEngine::Vector3(0, -3, 0);
}

void BattleControllerModeC::ShowPanel(int32_t index) { WaveBattle::ShowPanel(*this, index); }

void BattleControllerModeC::Awake()
{
    // No message is passed here; this mode logs its own line once the gravity is set.
    WaveBattle::Awake(*this, nullptr);
    // Fixed whatever the quality level.
    DebrisCapList::SetCapacity(3);
    RespawnQueue::SetCapacity(3);
    MarkGroupCapList::SetCapacity(20);
    ImpactCapList::SetCapacity(3);
    EffectCapList::SetCapacity(20);
    scorePopupTemplate->get_gameObject()->set_active(false);
    // Must be read before the next line overwrites it. In the other order ClearRegistries would
    // restore modeGravity, and it would outlast the battle.
    savedGravity = KeltoEngine::Physics::get_gravity();
    KeltoEngine::Physics::set_gravity(modeGravity);
    if (KeltoEngine::Debug::get_isDebugBuild())
        KeltoEngine::Debug::Log("Mode C battle: awake"_s);
}

void BattleControllerModeC::Start()
{
    BattleControllerBase::Start();
    // Comes before the plan is built; whatever waveSizes holds after this call is dropped below.
    WaveBattle::Start<BattleControllerModeC, PanelTwinB, StageSelectScreenC>(*this);
    // Each wave's size summed over the spawners, the plan as long as the
    // longest spawner's.
    waveSizes = Array<int32_t>::New(0);
    Ref<Array<SpawnerBase>> spawners = WaveBattle::Spawners(*this);
    for (int32_t s = 0; s < spawners->get_Length(); ++s)
    {
        const int32_t n = spawners[s]->GetWaveCount();
        // The plan grows when a spawner has more waves than those before it, and the sums so far
        // are copied over. With spawners of 2, 3 and 1, 1, 4 the plan goes from 2, 3 to 2, 3, 0
        // and ends as 3, 4, 4.
        if (waveSizes->get_Length() < n)
        {
            Ref<Array<int32_t>> longer = Array<int32_t>::New(n);
            for (int32_t k = 0; k < waveSizes->get_Length(); ++k)
                longer[k] = waveSizes[k];
            waveSizes = longer;
        }
        for (int32_t k = 0; k < n; ++k)
            waveSizes[k] = waveSizes[k] + spawners[s]->GetObjectCount(k);
    }
}

void BattleControllerModeC::Update() { WaveBattle::Update(*this); }

void BattleControllerModeC::RunWaves()
{
    Ref<Array<SpawnerBase>> spawners = WaveBattle::Spawners(*this);
    // Halts every spawner and answers whether all of them are ready.
    auto haltAndCheckReady = [&spawners]() {
        // Counts instead of leaving at the first busy spawner, because every one has to be
        // stopped. With no spawners 0 equals 0, which counts as ready.
        int32_t ready = 0;
        for (int32_t i = 0; i < spawners->get_Length(); ++i)
        {
            spawners[i]->Stop();
            if (spawners[i]->IsFinished())
                ready = ready + 1;
        }
        return ready == spawners->get_Length();
    };
    bool started = false;
    while (waveIndex < waveSizes->get_Length() && waveRemaining == 0)
    {
        // The interval is not asked about until all spawners have finished. Leaving by break
        // rather than return lets a wave of size 0, begun earlier in this call, still raise the
        // wave number.
        if (!haltAndCheckReady() || !WaveBattle::BetweenWavesOver(*this))
            break;
        waveRemaining = waveSizes[waveIndex];
        WaveBattle::BeginAll(spawners, waveIndex);
        waveTimer = 0.0f;
        waveIndex = waveIndex + 1;
        started = true;
    }
    // Past the last wave it comes again, under the same conditions.
    if (waveIndex >= waveSizes->get_Length() && waveRemaining == 0 && waveSizes->get_Length() > 0 &&
        haltAndCheckReady() && WaveBattle::BetweenWavesOver(*this))
    {
        // waveIndex stays at the plan's length, so this branch is taken again next time. With
        // sizes 3 and 5, waveIndex rests at 2 and wave 1 with its 5 is begun anew.
        const int32_t last = waveSizes->get_Length() - 1;
        waveRemaining = waveSizes[last];
        WaveBattle::BeginAll(spawners, last);
        waveTimer = 0.0f;
        started = true;
    }
    // Raises the number once per call, even when the loop ran through several waves of size 0.
    if (started)
        NextWaveNumber();
}

void BattleControllerModeC::TargetGone()
{
    alive = alive - 1;
    WaveBattle::WriteAlive(*this);
}

void BattleControllerModeC::OnTargetDestroyed(Ref<GameObject>)
{
    TargetGone();
    CountDestroyed();
}

void BattleControllerModeC::OnEnemyKilled(Ref<GameObject>)
{
    TargetGone();
    WaveBattle::CountKill(*this);
}

void BattleControllerModeC::CountDestroyed() { WaveBattle::CountDestroyed(*this); }

// More than an effect: the points are added to score here, and OnTargetDestroyed does not add
// them. A kill without this call brings no points.
void BattleControllerModeC::ShowScorePopup(Ref<GameObject> at)
{
    Ref<KeltoEngine::TextMesh> popup = KeltoEngine::Object::Instantiate(scorePopupTemplate);
    // The template sleeps from Awake on; its clone would too.
    popup->get_gameObject()->set_active(true);
    popup->get_transform()->set_position(at->get_transform()->get_position());
    popup->set_text(ScorePopupPrefix() + pointsPerKill);
    // The template needs a Renderer on the same object as its TextMesh.
    popup->GetComponent<KeltoEngine::Renderer>()->get_material()->set_color(KeltoEngine::Color::get_yellow());
    score = score + pointsPerKill;
}

void BattleControllerModeC::NextWaveNumber() { WaveBattle::NextWaveNumber(*this); }

void BattleControllerModeC::OnSpawned(int32_t count) { WaveBattle::OnSpawned(*this, count); }

int32_t BattleControllerModeC::GetWaveRemaining() { return waveRemaining; }

void BattleControllerModeC::OnShotFired() { WaveBattle::OnShotFired(*this); }

void BattleControllerModeC::OnShotResult(bool hit) { WaveBattle::OnShotResult(*this, hit); }

void BattleControllerModeC::EndBattle(bool failed) { WaveBattle::EndBattle(*this, failed); }

void BattleControllerModeC::ReserveHeap() { WaveBattle::ReserveHeap(); }

void BattleControllerModeC::SetPausedFlag() { paused = true; }

void BattleControllerModeC::ClearPausedFlag() { paused = false; }

void BattleControllerModeC::SetPaused(bool pause) { WaveBattle::SetPaused(*this, pause); }

void BattleControllerModeC::RefreshTexts() { WaveBattle::RefreshTexts(*this); }

void BattleControllerModeC::SetupCaps() { WaveBattle::SetupCaps(*this, kModeCCaps, &SetMarkGroups); }

void BattleControllerModeC::RestoreTimeScale() { KeltoEngine::Time::set_timeScale(1.0f); }

void BattleControllerModeC::ShowPausePanel(bool show) { WaveBattle::ShowPausePanel(*this, show); }

void BattleControllerModeC::OnMenuKey(bool down) { WaveBattle::OnMenuKey(*this, down); }

void BattleControllerModeC::ClearRegistries()
{
    // Gravity belongs to the physics world and does not go away with this object. Awake must have
    // run first, since it fills savedGravity; a second call just writes the same value again.
    KeltoEngine::Physics::set_gravity(savedGravity);
    WaveBattle::ClearRegistries(*this);
}

float BattleControllerModeC::GetFactor() { return factor; }

void BattleControllerModeC::OnDestroy() { ClearRegistries(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleControllerModeC, "Assembly-CSharp", "Game", "BattleControllerModeC") {}
