// BattleController's wave run: a wave's enemies made at its start, inactive,
// from the templates and the stage's records; released one a frame by their
// spawn times on the scaled clock; the pause between waves; the countdown of
// the enemies that leave, and the progress texts.
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleController_Local.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Core/DevelopmentLog.h"
#include "Game/Data/GameData.h"
#include "Game/Effects/Enemies/EffectAttachment.h"
#include "Game/Effects/Enemies/EffectSpawner.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"

namespace Game
{
using KeltoEngine::GameObject;
using KeltoEngine::Time;
using KeltoScript::Lang::KeltoScriptArray;
using System::Collections::Hashtable;

namespace
{
// The schedule entry [spawn time, code, spawn group] of slot in wave.
Ref<KeltoScriptArray> ScheduleEntry(const Ref<Hashtable>& schedules, int32_t wave, int32_t slot)
{
    // Both keys count from 0 and are boxed as int32, which the table compares by type and value; a
    // key of another integer type would not be found.
    Ref<Hashtable> schedule = Cast<Hashtable>(schedules->get_Item(BoxValue(wave).Get()));
    return KeltoScriptArray::From(schedule->get_Item(BoxValue(slot).Get()).Get());
}
} // namespace

// The timer is tested before it grows, so the call that crosses the limit still answers false.
// With a delay of 2, a timer of 1.99 and a frame of 0.02, the timer becomes 2.01 and the next call
// answers true. It stays true until StartNextWave resets both the timer and the skip flag.
bool BattleController::IsWaveDelayOver()
{
    if (skipWaveDelay || waveDelayTimer > waveDelay)
        return true;
    waveDelayTimer = waveDelayTimer + Time::get_deltaTime();
    return false;
}

// Resets the per-wave counters, then makes all the wave's enemies at once, so that UpdateWave only
// has to switch them on. waveEnemies is reused from wave to wave and must have a slot for each
// enemy of the largest one.
void BattleController::StartNextWave()
{
    // Lowered before the text is written, because the text shows total minus left: 10 waves with 9
    // left reads 1.
    runWavesLeft = runWavesLeft - 1;
    if (GameState::Statics().currentMode == 1)
        UpdateProgressText();
    enemiesAlive = 0;
    // waveIndex counts from 1 for the display while the tables count from 0, hence waveIndex - 1
    // in the lookups: the wave shown as 1 reads key 0.
    waveIndex = waveIndex + 1;
    spawnCursor = 0;
    waveClock = 0;
    skipWaveDelay = false;
    waveDelayTimer = 0;
    Ref<KeltoScriptArray> list = KeltoScriptArray::From(waveCodes->get_Item(BoxValue(waveIndex - 1).Get()).Get());
    enemiesPending = list->get_length();
    LogInDevelopment(System::String::Concat(list.Get(), " enemies "_s, BoxValue(enemiesPending).Get()));
    waveEnemiesLeft = enemiesPending;
    if (waveEnemiesText)
        waveEnemiesText->set_text(System::String::Concat(BattleTexts::WaveEnemiesLabel(), BoxValue(waveEnemiesLeft).Get()));
    if (waveText)
        waveText->set_text(System::String::Concat(BattleTexts::WaveLabel(), BoxValue(waveIndex).Get()));
    // A fresh array, all false, so marks of the last wave cannot hide an enemy of this one from
    // CountOutEnemy.
    enemyCounted = Array<bool>::New(waveEnemies->Length());
    spawnedCount = 0;
    for (int32_t m = 0; m < enemiesPending; ++m)
    {
        waveEnemies[m] = SpawnEnemy(m);
        // Raised only after the slot is filled, so slots below spawnedCount belong to this wave.
        spawnedCount = m + 1;
    }
}

// The schedule entry gives the enemy's code; the code leads to its record, and the record's
// columns choose the prefab and the behaviour component added to it. waveIndex must already be
// that of the new wave.
Ref<GameObject> BattleController::SpawnEnemy(int32_t slot)
{
    const GameData::StaticFields& data = GameData::Statics();
    Ref<KeltoScriptArray> entry = ScheduleEntry(waveSchedules, waveIndex - 1, slot);
    LogInDevelopment(System::String::Concat("BattleController: spawn slot "_s, BoxValue(slot).Get()));
    const int32_t code = System::Convert::ToInt32(entry->get_Item(1).Get());
    Ref<Array<int32_t>> record = GameData::GetRecordByCode(code);
    Ref<GameObject> enemy = Cast<GameObject>(
        KeltoEngine::Object::Instantiate(Cast<KeltoEngine::Object>(waveSpawnInfo->get_Item(BoxValue(record[data.colPrefab]).Get()))));
    Ref<EnemyBase> kind = As<EnemyBase>(enemy->AddComponent(data.enemyKindComponentNames[record[data.colKind]]));
    enemyScratch = kind;
    kind->stunnable = record[data.colHitReaction] == 1;
    kind->stunMinTime = record[data.colMinReactionTime];
    kind->stunDamageOffset = record[data.colReactionReduction];
    LogInDevelopment(System::String::Concat("stunnable "_s, BoxValue(kind->stunnable).Get()) +
                     System::String::Concat(" shortest "_s, BoxValue(kind->stunMinTime).Get()) +
                     System::String::Concat(" offset "_s, BoxValue(kind->stunDamageOffset).Get()));
    kind->enemyCode = code;
    // The code is stored first, since LoadRecord is not handed one.
    kind->LoadRecord();
    kind->spawnGroup = System::Convert::ToInt32(entry->get_Item(2).Get());
    Ref<Array<int32_t>> limits = Cast<Array<int32_t>>(codeLimits->get_Item(BoxValue(code).Get()));
    Ref<EffectAttachment> attachment = enemy->GetComponent<EffectAttachment>();
    // Health and attack come from the limits kept for the code, not from the record. The prefab
    // must carry an EffectAttachment.
    attachment->SetHealth(static_cast<float>(limits[2]));
    attachment->SetAttack(static_cast<float>(limits[3]));
    // The enemy stays off until UpdateWave reaches its slot.
    enemy->SetActiveRecursively(false);
    return enemy;
}

// Looks only at the entry under spawnCursor, so a wave's entries must be in rising order of spawn
// time: a late entry holds back all those behind it. Two entries at 0.5 come out in two successive
// calls.
void BattleController::UpdateWave()
{
    // Also keeps spawnCursor from running past the last entry of the schedule.
    if (enemiesPending <= 0)
        return;
    waveClock = waveClock + Time::get_deltaTime();
    Ref<KeltoScriptArray> entry = ScheduleEntry(waveSchedules, waveIndex - 1, spawnCursor);
    if (!(System::Convert::ToSingle(entry->get_Item(0).Get()) < waveClock))
        return;
    // A count below zero would swallow this release; from 0 the enemy counts as 1.
    if (enemiesAlive < 0)
        enemiesAlive = 0;
    Ref<GameObject> enemy = waveEnemies[spawnCursor];
    enemy->SetActiveRecursively(true);
    if (enemyEffectActive)
    {
        // The rest of the running effect, not its whole length.
        if (Ref<EffectSpawner> spawner = enemy->GetComponent<EffectSpawner>())
            spawner->PulseIndicator(enemyEffectDuration - enemyEffectElapsed);
    }
    enemiesPending = enemiesPending - 1;
    enemiesAlive = enemiesAlive + 1;
    spawnCursor = spawnCursor + 1;
    LogInDevelopment(System::String::Concat("BattleController: still to release "_s, BoxValue(enemiesPending).Get()));
}

// Answers true once for each released enemy, so a second report of the same one is not counted
// again. It only sets the mark; lowering the counters is left to CountDownEnemies. Slots from
// spawnCursor on are not released yet and are not searched.
bool BattleController::CountOutEnemy(Ref<GameObject> enemy)
{
    if (!enemy || !enemyCounted)
        return false;
    for (int32_t i = 0; i < spawnCursor && i < enemyCounted->Length(); ++i)
    {
        if (!(waveEnemies[i] == enemy) || enemyCounted[i])
            continue;
        enemyCounted[i] = true;
        return true;
    }
    return false;
}

// Lowers both counters without a check of its own, so it must run once per enemy. The stage total
// falls in each mode but is shown only in mode 0.
void BattleController::CountDownEnemies()
{
    waveEnemiesLeft = waveEnemiesLeft - 1;
    if (waveEnemiesText)
        waveEnemiesText->set_text(System::String::Concat(BattleTexts::WaveEnemiesLabel(), BoxValue(waveEnemiesLeft).Get()));
    stageEnemiesLeft = stageEnemiesLeft - 1;
    if (GameState::Statics().currentMode == 0)
        UpdateProgressText();
}

void BattleController::UpdateProgressText()
{
    // The scene provides both texts; a scene without them only loses the line.
    if (GameState::Statics().currentMode != 0)
    {
        // Waves started so far, the current one included.
        if (runWavesText)
            runWavesText->set_text(System::String::Format(BattleTexts::NumberFormat(), BoxValue(runWaveTotal - runWavesLeft).Get()));
        return;
    }
    if (stageEnemiesText)
        stageEnemiesText->set_text(System::String::Format(BattleTexts::NumberFormat(), BoxValue(stageEnemiesLeft).Get()));
    if (stageEnemiesGauge)
        stageEnemiesGauge->SetValue(static_cast<float>(stageEnemiesLeft));
}
} // namespace Game
