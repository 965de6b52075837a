#pragma once
// Game.BattleController: runs one battle of the main game mode (and the stage
// runs of mode 1) on the player's object: plans and releases the stage's
// waves, rewards kills and pickups, keeps the battle's counters and HUD,
// offers a continue when the player's life runs out and ends with the stage
// screen. Split by aspect: _Lifecycle (start-up, the frame's state
// machine), _Planning (stage lists and wave planning), _Waves (the wave run),
// _Services (pause, caps, panels, clean-up), _Tutorial (tutorial, continue)
// and the reward, drop, counter and end aspects. Main thread only.
//
// References to classes that have not landed yet are typed as the engine
// class they derive from (noted beside them); their own work narrows them.

#include "Game/Battle/BattleControllerBase.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Text/GUIElement.h"

namespace KeltoEngine
{
class MeshFilter;
class TextMesh;
class Transform;
} // namespace KeltoEngine

namespace System::Collections
{
class Hashtable;
} // namespace System::Collections

namespace Game
{
using namespace Aotrun;

class EnemyBase;
class FloatingPopup;
class PausePanel;
class PlayerController;
class RealtimeTimerPanel;
class ResultScreen;

class BattleController : public BattleControllerBase
{
    KELTO_MANAGED_CLASS(BattleController, BattleControllerBase)

    // HUD texts (set in the scene).
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, waveText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, waveEnemiesText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, shotsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, hitsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, bonusCountText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, accuracyText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, stageEnemiesText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, runWavesText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, lifeText2);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, lifeText);
    // Gauges beside lifeText, lifeText2 and stageEnemiesText.
    KELTO_FIELD(public, Ref<GaugeBar>, lifeGauge);
    KELTO_FIELD(public, Ref<GaugeBar>, lifeGauge2);
    KELTO_FIELD(public, Ref<GaugeBar>, stageEnemiesGauge);
    // Hidden templates of the floating labels, each carrying a
    // FloatingPopup: A and B text meshes (money and texts), C an image (its
    // renderer takes the label texture), D the coin and penalty effect.
    KELTO_FIELD(public, Ref<KeltoEngine::TextMesh>, popupTemplateA);
    KELTO_FIELD(public, Ref<KeltoEngine::TextMesh>, popupTemplateB);
    KELTO_FIELD(public, Ref<KeltoEngine::MeshFilter>, popupTemplateC);
    KELTO_FIELD(public, Ref<KeltoEngine::MeshFilter>, popupTemplateD);
    // Texture resource paths: [0] special kill, [1] kind-3 and [2] kind-4
    // pickups (languages other than 0).
    KELTO_FIELD(public, Ref<Array<System::String>>, popupNames);
    KELTO_FIELD(public, Ref<FloatingPopup>, lastPopup);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, globalsPanelObject);
    // The GameGlobals panel.
    KELTO_FIELD(public, Ref<KeltoEngine::ScriptBehaviour>, globalsPanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, pauseMenuObject);
    KELTO_FIELD(public, Ref<PausePanel>, pauseMenu);
    KELTO_FIELD(public, Ref<ResultScreen>, stageScreen);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, panelButtonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, panelButtons);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, waveEnemies);
    KELTO_FIELD(public, bool, enemyEffectActive);
    KELTO_FIELD(public, float, enemyEffectDuration);
    KELTO_FIELD(public, float, enemyEffectElapsed);
    KELTO_FIELD(public, bool, slowMotionActive);
    KELTO_FIELD(public, float, slowMotionDuration);
    KELTO_FIELD(public, float, slowMotionElapsed);
    KELTO_FIELD(public, bool, invulnerable);
    KELTO_FIELD(public, float, invulnerableDuration);
    KELTO_FIELD(public, float, invulnerableElapsed);
    KELTO_FIELD(public, Ref<Array<int32_t>>, stageRecord);
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, codeLimits);
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, waveCodes);
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, waveSchedules);
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, waveSpawnInfo);
    KELTO_FIELD(public, Ref<System::Collections::Hashtable>, waveKindFlags);
    KELTO_FIELD(public, int32_t, waveIndex);
    KELTO_FIELD(public, int32_t, spawnCursor);
    KELTO_FIELD(public, int32_t, enemiesAlive);
    KELTO_FIELD(public, int32_t, enemiesPending);
    KELTO_FIELD(public, int32_t, stageEnemiesLeft);
    KELTO_FIELD(public, float, waveClock);
    KELTO_FIELD(public, int32_t, waveEnemiesLeft);
    KELTO_FIELD(public, bool, skipWaveDelay);
    KELTO_FIELD(public, float, waveDelay);
    KELTO_FIELD(public, float, waveDelayTimer);
    KELTO_FIELD(public, Ref<EnemyBase>, enemyScratch);
    KELTO_FIELD(public, float, battleFactor);
    // The PlayerController on the same object.
    KELTO_FIELD(public, Ref<PlayerController>, player);
    KELTO_FIELD(public, int32_t, appliedQuality);
    KELTO_FIELD(public, int32_t, stageInRun);
    KELTO_FIELD(public, int32_t, wavesPerPassStage);
    KELTO_FIELD(public, int32_t, runWaveTotal);
    KELTO_FIELD(public, int32_t, runWavesLeft);
    KELTO_FIELD(public, float, resultDelay);
    KELTO_FIELD(public, int32_t, endCounter);
    KELTO_FIELD(public, float, battleEndTime);
    KELTO_FIELD(public, bool, battleOver);
    KELTO_FIELD(public, int32_t, battleResult);
    KELTO_FIELD(public, Ref<PlayerProfile>, stats);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, bannerAnchor);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, bannerPrefabs);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    KELTO_FIELD(public, bool, bannerShowing);
    KELTO_FIELD(public, bool, finalBannerShown);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, tutorialGuide);
    KELTO_FIELD(public, float, tutorialTimer);
    KELTO_FIELD(public, float, tutorialTimer2);
    KELTO_FIELD(public, Ref<KeltoEngine::Component>, rewardCounter);
    KELTO_FIELD(public, float, continueSeconds);
    KELTO_FIELD(public, float, continueDeadline);
    // 0 playing, 1 continue offer open, 3 defeated.
    KELTO_FIELD(public, int32_t, state);
    KELTO_FIELD(public, bool, continueChosen);
    KELTO_FIELD(public, Ref<RealtimeTimerPanel>, continuePanel);

    // The stage record's columns.
    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, int32_t, COL_WAVE_COUNT);
        KELTO_FIELD(public, int32_t, COL_KIND_LIMIT);
        KELTO_FIELD(public, int32_t, COL_WAVE_CAPACITY);
        KELTO_FIELD(public, int32_t, COL_3);
        KELTO_FIELD(public, int32_t, COL_4);
        KELTO_FIELD(public, int32_t, COL_5);
    };
    KELTO_STATICS(StaticFields)

    void ctor();
    static void cctor();

    // The base's hooks this mode replaces.
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_override, void, OnShotFired, ());
    KELTO_METHOD(public_override, void, OnShotResult, (bool hit));
    KELTO_METHOD(public_override, void, ShowFloatingText, (int32_t kind, Ref<KeltoEngine::GameObject> target, int32_t value));
    KELTO_METHOD(public_override, void, ShowPausePanel, (bool show));
    KELTO_METHOD(public_override, void, SetPaused, (bool pause));
    KELTO_METHOD(public_override, void, GiveUp, ());
    KELTO_METHOD(public_override, void, ClearRegistries, ());

    // Its own operations.
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, SpawnWave, ());
    KELTO_METHOD(public_virtual, void, StartNextStage, ());
    KELTO_METHOD(public_virtual, void, AssignEnemyCopies, (int32_t code, int32_t count));
    KELTO_METHOD(public_virtual, void, AssignEnemyToWave, (int32_t code));
    KELTO_METHOD(public_virtual, bool, WaveAccepts, (int32_t wave, int32_t code));
    KELTO_METHOD(public_virtual, bool, ReserveSpawnKind, (int32_t wave, int32_t code));
    KELTO_METHOD(public_virtual, int32_t, CountSpawnKinds, (int32_t wave));
    KELTO_METHOD(public_virtual, Ref<Array<int32_t>>, PlaceEligibleCode, (Ref<Array<int32_t>> codes, int32_t index, int32_t from));
    KELTO_METHOD(public_virtual, bool, IsWaveDelayOver, ());
    KELTO_METHOD(public_virtual, void, StartNextWave, ());
    KELTO_METHOD(public_virtual, Ref<KeltoEngine::GameObject>, SpawnEnemy, (int32_t slot));
    KELTO_METHOD(public_virtual, void, UpdateWave, ());
    KELTO_METHOD(public_virtual, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2));
    KELTO_METHOD(public_virtual, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3));
    KELTO_METHOD(public_virtual, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3, bool b4));
    KELTO_METHOD(public_virtual, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5));
    KELTO_METHOD(public_virtual, void, OnEnemyRemoved, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_virtual, void, AwardEnemyKill, (Ref<KeltoEngine::GameObject> enemy, bool b1, bool b2, bool b3, bool b4, bool b5));
    KELTO_METHOD(public_virtual, void, SpawnDrop, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_virtual, void, SpawnDropKind, (Ref<KeltoEngine::GameObject> enemy, int32_t amount));
    KELTO_METHOD(public_virtual, void, TakeDamage, (float amount));
    KELTO_METHOD(public_virtual, void, AddBonusCount, ());
    KELTO_METHOD(public_virtual, Enumerator, FinishBattle, (bool failed));
    KELTO_METHOD(public_virtual, void, ReserveHeap, ());
    KELTO_METHOD(public_virtual, void, MarkPaused, ());
    KELTO_METHOD(public_virtual, void, MarkResumed, ());
    KELTO_METHOD(public_virtual, void, RefreshTexts, ());
    KELTO_METHOD(public_virtual, void, SetupCaps, ());
    KELTO_METHOD(public_virtual, void, RestoreTimeScale, ());
    KELTO_METHOD(public_virtual, float, GetFactor, ());
    KELTO_METHOD(public_virtual, void, OpenFirstPanel, ());
    KELTO_METHOD(public_virtual, void, CloseCurrentPanel, ());
    KELTO_METHOD(public_virtual, void, ShowPanel, (int32_t index));
    KELTO_METHOD(public_virtual, void, UpdateTutorial, ());
    KELTO_METHOD(public_virtual, void, FinishTutorial, ());
    // The tutorial's next step; the step prompts call it once dismissed.
    KELTO_METHOD(public_virtual, void, AdvanceTutorialStep, ());
    KELTO_METHOD(public_virtual, void, Continue, (bool paid));
    KELTO_METHOD(public_virtual, void, StopContinueCountdown, ());
    KELTO_METHOD(public_virtual, void, Defeat, ());

    // --- wave run
    // Entries of waveEnemies made for the current wave (StartNextWave).
    KELTO_FIELD(public, int32_t, spawnedCount);
    // Per entry of waveEnemies: the released enemy has been counted out, so
    // no later report for it moves a counter again.
    KELTO_FIELD(public, Ref<Array<bool>>, enemyCounted);
    // The battle scene is left: the class-wide registries are emptied.
    KELTO_METHOD(public, void, OnDestroy, ());
    // The kill and exit reports count an enemy down only when this answers
    // true: once for each released enemy of the current wave, never for an
    // object that is not one (null, not released yet, another wave's).
    KELTO_METHOD(public_virtual, bool, CountOutEnemy, (Ref<KeltoEngine::GameObject> enemy));
    // One enemy fewer in the wave and the stage, and their texts.
    KELTO_METHOD(public_virtual, void, CountDownEnemies, ());
    // The stage's enemies left (mode 0) or the run's waves done (modes 1, 2).
    KELTO_METHOD(public_virtual, void, UpdateProgressText, ());

    // --- rewards and end

private:
    // Update's steps (BattleController_Lifecycle.cpp).
    void StepEffectTimers();
    void ShowResultWhenDue();
    void StepWaves();
    // The lasting kill tally of the record edition grows by kills; the HUD's
    // reward counter is told the new total.
    void AddToKillTally(int32_t kills);
};
} // namespace Game
