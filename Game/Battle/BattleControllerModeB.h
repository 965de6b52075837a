#pragma once
// Game.BattleControllerModeB: runs a battle of the second game mode: the
// spawners under spawnRoot send knock-down targets in numbered waves; each
// one knocked down scores, and the battle ends when killQuota of them have
// been missed. The first wave starts once the player has closed the first
// information panel; the result screen follows the battle's end after
// resultDelay real seconds. ClearRegistries runs on
// OnDestroy. Main thread only.
//
// stats is the player profile; banner the information panel now shown
// (bannerShowing until the player closed it), cloned from bannerPrefabs at
// bannerAnchor.

#include "Game/Battle/BattleControllerBase.h"
#include "Game/Menus/Battle/PanelTwinA.h"
#include "Game/State/PlayerProfile.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Text/GUIElement.h"

namespace KeltoEngine
{
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class PlayerController;
class StageSelectScreenB;

class BattleControllerModeB : public BattleControllerBase
{
    KELTO_MANAGED_CLASS(BattleControllerModeB, BattleControllerBase)

    // HUD texts (set in the scene).
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, waveRemainingText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, shotsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, hitsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, killsText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, accuracyText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, aliveText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, waveNumberText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, destroyedText);
    KELTO_FIELD(public, Ref<KeltoEngine::GUIText>, quotaText);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, pausePanelObject);
    KELTO_FIELD(public, Ref<PanelTwinA>, pausePanel);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, resultPanelObject);
    KELTO_FIELD(public, Ref<StageSelectScreenB>, resultPanel);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GUITexture>>, buttonTextures);
    KELTO_FIELD(public, Ref<Array<TouchButton>>, buttons);
    // Targets in play now.
    KELTO_FIELD(public, int32_t, alive);
    // Spawns the current wave still allows.
    KELTO_FIELD(public, int32_t, waveRemaining);
    KELTO_FIELD(public, int32_t, destroyedCount);
    KELTO_FIELD(public, int32_t, kills);
    KELTO_FIELD(public, Ref<Array<int32_t>>, waveSizes);
    KELTO_FIELD(public, int32_t, waveIndex);
    KELTO_FIELD(public, int32_t, waveNumber);
    // Parent of the mode's spawners.
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, spawnRoot);
    KELTO_FIELD(public, float, factor);
    // The PlayerController on the same object.
    KELTO_FIELD(public, Ref<PlayerController>, player);
    KELTO_FIELD(public, int32_t, appliedQuality);
    // Real seconds between the battle's end and the result panel (3).
    KELTO_FIELD(public, float, resultDelay);
    KELTO_FIELD(public, float, endStartTime);
    KELTO_FIELD(public, bool, ending);
    // 1 cleared, 0 failed.
    KELTO_FIELD(public, int32_t, resultCode);
    KELTO_FIELD(public, Ref<PlayerProfile>, stats);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, bannerAnchor);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, bannerPrefabs);
    KELTO_FIELD(public, Ref<KeltoEngine::GameObject>, banner);
    KELTO_FIELD(public, bool, bannerShowing);
    KELTO_FIELD(public, int32_t, killQuota);
    // Scaled seconds between two waves (3).
    KELTO_FIELD(public, float, waveInterval);
    KELTO_FIELD(public, float, waveTimer);

    void ctor();
    // An information panel from bannerPrefabs; an index outside them changes
    // nothing.
    KELTO_METHOD(public_virtual, void, ShowPanel, (int32_t index));
    KELTO_METHOD(public_override, void, Awake, ());
    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, RunWaves, ());
    // A target was knocked down (hit): it left play and scores as destroyed.
    KELTO_METHOD(public_virtual, void, OnTargetDestroyed, (Ref<KeltoEngine::GameObject> target));
    // A target was missed: it left play and counts towards killQuota, the
    // misses that end the battle.
    KELTO_METHOD(public_virtual, void, OnEnemyKilled, (Ref<KeltoEngine::GameObject> enemy));
    KELTO_METHOD(public_virtual, void, CountDestroyed, ());
    // waveNumber up by one (shown after its text's prefix).
    KELTO_METHOD(public_virtual, void, NextWaveNumber, ());
    // A spawner made one spawn holding count targets.
    KELTO_METHOD(public_virtual, void, OnSpawned, (int32_t count));
    KELTO_METHOD(public_virtual, int32_t, GetWaveRemaining, ());
    KELTO_METHOD(public_override, void, OnShotFired, ());
    KELTO_METHOD(public_override, void, OnShotResult, (bool hit));
    // Ends the battle: the result screen is filled now and shown resultDelay
    // real seconds later.
    KELTO_METHOD(public_virtual, void, EndBattle, (bool failed));
    KELTO_METHOD(public_virtual, void, ReserveHeap, ());
    KELTO_METHOD(public_virtual, void, SetPausedFlag, ());
    // Also the result screen's way to lift the halt when it leaves.
    KELTO_METHOD(public_virtual, void, ClearPausedFlag, ());
    KELTO_METHOD(public_override, void, SetPaused, (bool pause));
    KELTO_METHOD(public_virtual, void, RefreshTexts, ());
    KELTO_METHOD(public_virtual, void, SetupCaps, ());
    KELTO_METHOD(public_virtual, void, RestoreTimeScale, ());
    KELTO_METHOD(public_override, void, ShowPausePanel, (bool show));
    // The player's pause key: the pause panel, unless play is halted already.
    KELTO_METHOD(public_override, void, OnMenuKey, (bool down));
    KELTO_METHOD(public_override, void, ClearRegistries, ());
    KELTO_METHOD(public_virtual, float, GetFactor, ());
    // The scene is left: ClearRegistries.
    KELTO_METHOD(public, void, OnDestroy, ());
};
} // namespace Game
