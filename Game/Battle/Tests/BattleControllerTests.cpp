// The battle controllers' shared base and the main controller's declared
// operations: each is registered once under its name, and until its work
// lands a call raises NotImplementedException naming it while the frame
// goes on.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/RespawnQueue.h"
#include "Game/State/GameState.h"
#include "Game/State/PlayerProfile.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/Handle.h"
#include "Platform/Aotrun/RtTypes.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BattleTest
{
namespace
{
using Game::BattleController;
using Game::BattleControllerBase;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// These tests check the controllers' contract rather than their battle rules. The base class is
// called directly to show that its hooks change nothing but the two end flags. The main
// controller's registered methods are compared with the kOperations table. The last test lets the
// controller's start-up fail inside a frame and checks that another object in that frame still
// gets its turn.
class BattleControllerTest : public BattleTest
{
};

TEST_F(BattleControllerTest, TheBaseHooksDoNothingAndTheEndFlagsStaySet)
{
    Ref<GameObject> object = NewObject("Player", Vector3(0, 0, 0), {});
    Ref<BattleControllerBase> base = object->AddComponent<BattleControllerBase>();
    EXPECT_EQ(base->tutorialStep, 19);
    EXPECT_FALSE(base->HasGivenUp());
    EXPECT_FALSE(base->IsDefeated());

    // What the player controller sends any mode.
    base->ShowFloatingText(2, object, 5);
    base->Notify(1, object);
    base->OnShotFired();
    base->OnShotResult(true);
    base->ShowPausePanel(true);
    base->SetPaused(true);
    base->ClearRegistries();
    // The base takes SetPaused(true) without storing it, so code that holds only a base controller
    // cannot rely on this field after the call.
    EXPECT_FALSE(base->paused);
    EXPECT_FALSE(base->HasGivenUp() || base->IsDefeated());

    // The second GiveUp shows that the flag is set and not toggled, and that the two flags do not
    // clear each other.
    base->GiveUp();
    base->MarkDefeated();
    base->GiveUp();
    // Runs the component through a frame as well, since the flags and the clean log must hold
    // beyond the direct calls.
    Frame(kFrame, {object});
    EXPECT_TRUE(base->HasGivenUp());
    EXPECT_TRUE(base->IsDefeated());
    EXPECT_FALSE(Log().Contains("Exception"));
}

// The main controller's operations and how many overloads each has.
const std::map<std::string, int> kOperations = {
    {"Awake", 1}, {"Start", 1}, {"OnShotFired", 1}, {"OnShotResult", 1}, {"ShowFloatingText", 1},
    {"ShowPausePanel", 1}, {"SetPaused", 1}, {"GiveUp", 1}, {"ClearRegistries", 1}, {"Update", 1},
    {"SpawnWave", 1}, {"StartNextStage", 1}, {"AssignEnemyCopies", 1}, {"AssignEnemyToWave", 1},
    {"WaveAccepts", 1}, {"ReserveSpawnKind", 1}, {"CountSpawnKinds", 1}, {"PlaceEligibleCode", 1},
    {"IsWaveDelayOver", 1}, {"StartNextWave", 1}, {"SpawnEnemy", 1}, {"UpdateWave", 1}, {"OnEnemyKilled", 4},
    {"OnEnemyRemoved", 1}, {"AwardEnemyKill", 1}, {"SpawnDrop", 1}, {"SpawnDropKind", 1}, {"TakeDamage", 1},
    {"AddBonusCount", 1}, {"FinishBattle", 1}, {"ReserveHeap", 1}, {"MarkPaused", 1}, {"MarkResumed", 1},
    {"RefreshTexts", 1}, {"SetupCaps", 1}, {"RestoreTimeScale", 1}, {"GetFactor", 1}, {"OpenFirstPanel", 1},
    {"CloseCurrentPanel", 1}, {"ShowPanel", 1}, {"UpdateTutorial", 1}, {"FinishTutorial", 1}, {"Continue", 1},
    {"StopContinueCountdown", 1}, {"Defeat", 1}, {"AdvanceTutorialStep", 1}, {"OnDestroy", 1},
    {"CountOutEnemy", 1}, {"CountDownEnemies", 1}, {"UpdateProgressText", 1},
};

TEST_F(BattleControllerTest, EveryOperationIsRegisteredOnce)
{
    RtClass* klass = BattleController::GetClass();
    EXPECT_EQ(klass->parent, BattleControllerBase::GetClass());
    std::map<std::string, int> found;
    for (const RtMethod* method : klass->methods)
    {
        // A leading dot marks constructors, as in .NET's .ctor and .cctor, which are not
        // operations.
        if (method->name[0] == '.')
            continue;
        // A name not yet in the map starts at 0, so overloads add up: OnEnemyKilled ends at 4.
        ++found[method->name];
    }
    // Comparing whole maps catches a missing name, an extra one and a wrong overload count alike.
    // A method added to the controller therefore needs its entry in kOperations too.
    EXPECT_EQ(found, kOperations);
}

TEST_F(BattleControllerTest, AFaultInTheStartUpIsLoggedAndTheFrameGoesOn)
{
    // A profile for its start-up, with nothing equipped.
    Ref<Game::PlayerProfile>& profile = Game::GameState::Statics().profile;
    // profile is a reference to the static itself, so the assignment below replaces it for all
    // code that reads it. The handle keeps the earlier profile for the last line.
    Handle<Game::PlayerProfile> kept(profile);
    profile = New<Game::PlayerProfile>();
    for (int32_t slot = 0; slot < 4; ++slot)
        profile->equippedItems[slot] = -1;
    Ref<GameObject> player = NewObject("Player", Vector3(0, 0, 0), {});
    player->AddComponent<BattleController>();
    Ref<GameObject> hidden = NewObject("hidden", Vector3(0, 0, 0), {});
    // Hidden first, so that finding it active at the end proves the respawn queue ran.
    hidden->SetActive(false);
    Game::RespawnQueue::Add(hidden, 0);

    // The player comes first and the queue's object second: the controller's failed start must not
    // keep the queue from its update.
    Frame(kFrame, {player, Game::RespawnQueue::Statics().instance->get_gameObject()});
    // Outside a battle scene its start fails (no enemy models to load).
    EXPECT_TRUE(Log().Contains("Exception"));
    EXPECT_TRUE(Log().Contains("BattleController.Start"));
    EXPECT_TRUE(hidden->get_activeSelf());
    // The checks above are EXPECTs, which carry on after a failure, so the profile is put back
    // either way. A failing ASSERT would return before this line.
    profile = kept.Get();
}
} // namespace
} // namespace BattleTest
