// The battle controllers' shared base and the main controller's declared
// operations: each is registered once under its name, and until its work
// lands a call raises NotImplementedException naming it while the frame
// goes on.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/BattleController.h"
#include "Game/Battle/Hits/RespawnQueue.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/RtTypes.h"

#include <cstring>
#include <map>
#include <set>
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
    EXPECT_FALSE(base->paused);
    EXPECT_FALSE(base->HasGivenUp() || base->IsDefeated());

    base->GiveUp();
    base->MarkDefeated();
    base->GiveUp();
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
    {"StopContinueCountdown", 1}, {"Defeat", 1}, {"AdvanceTutorialStep", 1}, {"CountDownEnemies", 1},
    {"UpdateProgressText", 1},
};

// Those whose work has landed (they no longer raise).
const std::set<std::string> kBuilt = {
    "OnShotFired",   "OnShotResult", "ShowFloatingText", "ShowPausePanel", "GiveUp",      "OnEnemyKilled",
    "OnEnemyRemoved", "AwardEnemyKill", "SpawnDrop",      "SpawnDropKind",  "TakeDamage",  "AddBonusCount",
    "FinishBattle",  "ReserveHeap",  "MarkPaused",       "MarkResumed",    "RefreshTexts", "Defeat",
};

TEST_F(BattleControllerTest, EveryOperationIsRegisteredOnceAndRaisesUntilBuilt)
{
    RtClass* klass = BattleController::GetClass();
    EXPECT_EQ(klass->parent, BattleControllerBase::GetClass());
    std::map<std::string, int> found;
    std::vector<const RtMethod*> operations;
    for (const RtMethod* method : klass->methods)
    {
        if (method->name[0] == '.')
            continue;
        ++found[method->name];
        if (!kBuilt.count(method->name))
            operations.push_back(method);
    }
    EXPECT_EQ(found, kOperations);

    // A controller whose Awake raised on adding, as any early call does.
    Ref<GameObject> object = NewObject("Player", Vector3(0, 0, 0), {});
    Ref<BattleController> controller = object->AddComponent<BattleController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->tutorialStep, 19);
    for (const RtMethod* method : operations)
    {
        SCOPED_TRACE(method->name);
        // Zero for each value argument, null for each reference.
        std::vector<uint64_t> zeros(method->ParameterCount() * 4, 0);
        std::vector<void*> args;
        for (int32_t i = 0; i < method->ParameterCount(); ++i)
            args.push_back(method->parameters[i]->klass->IsValueType() ? &zeros[i * 4] : nullptr);
        AotrunObject* raised = nullptr;
        aotrun_runtime_invoke(method, controller.Get(), args.data(), &raised);
        Ref<System::Exception> exception = As<System::Exception>(Ref<System::Object>(raised));
        ASSERT_TRUE(Is<System::NotImplementedException>(exception));
        EXPECT_NE(exception->get_Message()->ToUtf8().find(std::string("BattleController::") + method->name),
                  std::string::npos);
    }
}

TEST_F(BattleControllerTest, AnEarlyCallIsLoggedAndTheFrameGoesOn)
{
    Ref<GameObject> player = NewObject("Player", Vector3(0, 0, 0), {});
    player->AddComponent<BattleController>();
    EXPECT_TRUE(Log().Contains("BattleController::Awake"));
    Ref<GameObject> hidden = NewObject("hidden", Vector3(0, 0, 0), {});
    hidden->SetActive(false);
    Game::RespawnQueue::Add(hidden, 0);

    Frame(kFrame, {player, Game::RespawnQueue::Statics().instance->get_gameObject()});
    EXPECT_TRUE(Log().Contains("NotImplementedException"));
    EXPECT_TRUE(Log().Contains("BattleController::Update"));
    EXPECT_TRUE(hidden->get_activeSelf());
}
} // namespace
} // namespace BattleTest
