/*
 * Runs the base battle controller on stage data that Awake writes into the shared static tables.
 * Each Update first takes away the enemies released up to the end of the last one, then lets the
 * base go on, so releasedCount trails spawnCursor by one frame. The empty overrides cut out the
 * base behaviour, and progress shows through the log.
 */
#include "Game/Battle/Tests/BattleRunProbe.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/StringConcat.h"

namespace Game::Tests
{
using KeltoEngine::Debug;
using KeltoEngine::GameObject;

// The base Awake comes last, so whatever it reads from the static tables is already the probe's.
void BattleRunProbe::Awake()
{
    GameState::StaticFields& game = GameState::Statics();
    // A profile that is already loaded is kept. Only without one is a blank profile made, with -1
    // for nothing equipped.
    if (!game.profile)
    {
        Ref<PlayerProfile> profile = New<PlayerProfile>();
        for (int32_t slot = 0; slot < 4; ++slot)
            profile->equippedItems[slot] = -1;
        profile->firstStageRunsLeft = 0;
        game.profile = profile;
    }
    // The probe's own list for the current stage, every kind the minimal one.
    GameData::StaticFields& data = GameData::Statics();
    // The stage table holds object arrays, so each int is boxed on its way in.
    Ref<Array<System::Object>> list = Array<System::Object>::New(stageList->Length());
    for (int32_t i = 0; i < stageList->Length(); ++i)
        list[i] = BoxValue(stageList[i]);
    // One entry is replaced in place, so the current mode, chapter and stage must already name an
    // existing row and column.
    data.stageLists[game.chapterByMode[game.currentMode]][game.currentStage] = list;
    for (int32_t i = 0; i < data.enemyKindComponentNames->Length(); ++i)
        data.enemyKindComponentNames[i] = "BattleRunEnemy"_s;
    BattleController::Awake();
}

void BattleRunProbe::Update()
{
    // The enemies that came out last frame leave now.
    for (int32_t i = releasedCount; i < spawnCursor; ++i)
    {
        Ref<GameObject> enemy = waveEnemies[i];
        // The controller is told first, while the enemy still exists, and only then is it
        // destroyed. With releasedCount 2 and spawnCursor 4, entries 2 and 3 leave here.
        OnEnemyRemoved(enemy);
        KeltoEngine::Object::Destroy(enemy);
    }
    // Taken before the base Update, which may move the cursor on. Read afterwards, it would count
    // new enemies as already removed.
    releasedCount = spawnCursor;
    BattleController::Update();
    // The first wave starts in Start, the others in Update.
    if (waveIndex != loggedWave)
    {
        loggedWave = waveIndex;
        // The new wave's enemies are read from the first entry of waveEnemies again.
        releasedCount = 0;
        Debug::Log("BattleRunProbe: wave "_s + waveIndex + " started"_s);
    }
}

void BattleRunProbe::ReserveHeap() {}

void BattleRunProbe::MarkPaused() { paused = true; }

void BattleRunProbe::MarkResumed() { paused = false; }

void BattleRunProbe::RefreshTexts() {}

Enumerator BattleRunProbe::FinishBattle(bool failed)
{
    // There is no yield in the body, so the end is complete in one step.
    battleOver = true;
    battleEndTime = KeltoEngine::Time::get_realtimeSinceStartup();
    battleResult = failed ? 0 : 1;
    Debug::Log("BattleRunProbe: battle over, "_s + (failed ? "lost"_s : "cleared"_s) + ", "_s + stageEnemiesLeft +
               " enemies left"_s);
    co_return;
}

void BattleRunHealth::Awake() {}

void BattleRunHealth::Start() {}

void BattleRunHealth::Update() {}

float BattleRunHealth::GetHealth() { return health; }

void BattleRunHealth::SetHealth(float value) { health = value; }

// The cast drops the fraction, so 7.9 is kept as 7.
void BattleRunHealth::SetAttack(float value) { attack = static_cast<int32_t>(value); }

void BattleRunScreen::Awake() {}

void BattleRunScreen::Start() {}

void BattleRunScreen::Update() {}

void BattleRunScreen::Show(bool visible)
{
    if (visible)
        Debug::Log("BattleRunProbe: stage screen shown"_s);
}

void BattleRunScreen::ShowNextUnlockNotice() {}

void BattleRunScreen::RequestPromptPanel() {}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::BattleRunProbe, "Assembly-CSharp", "Game.Tests", "BattleRunProbe") {}
// The class name must match the string that Awake writes into the enemy kind names.
KELTO_REGISTER_CLASS(Game::Tests::BattleRunEnemy, "Assembly-CSharp", "Game.Tests", "BattleRunEnemy") {}
KELTO_REGISTER_CLASS(Game::Tests::BattleRunHealth, "Assembly-CSharp", "Game.Tests", "BattleRunHealth") {}
KELTO_REGISTER_CLASS(Game::Tests::BattleRunScreen, "Assembly-CSharp", "Game.Tests", "BattleRunScreen") {}
