/*
 * Gives a battle controller its starting values: ctor fills each new instance, while cctor sets
 * the column numbers that instances share. The battle's running logic is kept out of here.
 */
#include "Game/Battle/BattleController.h"

#include "Game/Battle/BattleHudTexts.h"
#include "Game/Battle/Dialogs/ResultScreen.h"
#include "Game/Battle/GaugeBar.h"
#include "Game/Battle/PausePanel.h"
#include "Game/Battle/Player/PlayerController.h"
#include "Game/Battle/RealtimeTimerPanel.h"
#include "Game/Data/GameData.h"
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
    // Each controller gets its own empty tables, so one battle's wave plans cannot leak into
    // another's.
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
    // Copied once at construction: a later change to the game data does not reach a controller
    // that already exists.
    enemyEffectDuration = data.waveEffectDuration;
    slowMotionDuration = data.slowMotionDuration;
    invulnerableDuration = data.invincibilityDuration;
    // The order is the index the popups use, so a new name belongs at the end.
    popupNames = Array<System::String>::New({System::String::New(BattleHudTexts::kSpecialKillTexture),
                                             System::String::New(BattleHudTexts::kEnemyEffectTexture),
                                             System::String::New(BattleHudTexts::kSlowMotionTexture)});
}

void BattleController::cctor()
{
    // These index stageRecord, so the numbers must match the order of its entries:
    // COL_WAVE_CAPACITY, 2, picks the third.
    StaticFields& s = Statics();
    s.COL_WAVE_COUNT = 0;
    s.COL_KIND_LIMIT = 1;
    s.COL_WAVE_CAPACITY = 2;
    s.COL_3 = 3;
    s.COL_4 = 4;
    s.COL_5 = 5;
}

} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleController, "Assembly-CSharp", "Game", "BattleController") {}
