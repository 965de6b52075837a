#pragma once
// The enemy scripts on the battle tests' engine, with the game data tables
// they read swapped for small ones per test and the class-wide registries
// and player reference emptied before and after each test.

#include "Game/Battle/Tests/BattleTestFixture.h"
#include "Game/DataIO/Tests/DataIOTestEnvironment.h"

#include "Platform/Aotrun/Handle.h"

#include <map>
#include <vector>

namespace Game
{
class SpawnPoint;
}

namespace EnemiesTest
{
using namespace Aotrun;
using BattleTest::Show;
using DataIOTest::RaisedName;

class EnemiesTest : public BattleTest::BattleTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stage list the spawn registry reads and the enemy records by code;
    // the current stage.
    static void UseTables(const std::vector<int32_t>& stageList, const std::map<int32_t, std::vector<int32_t>>& records,
                          int32_t currentStage);
    // Gives object the tag registered under that number (20 "Player",
    // 21 the marker tag).
    static void SetTag(const Ref<KeltoEngine::GameObject>& object, int32_t tag);

    // A spawn point under an inactive scene root: its Awake waits for
    // LoadScene, which wakes every point as a scene load does.
    Ref<Game::SpawnPoint> NewPoint(int32_t group, int32_t id, KeltoEngine::Vector3 at = KeltoEngine::Vector3(0, 0, 0),
                                   std::vector<int32_t> types = {}, int32_t minStage = 0);
    void LoadScene();

private:
    Ref<KeltoEngine::GameObject> m_SceneRoot;
    // Held through handles: the fixture lives outside the collected heap.
    Handle<System::Object> m_StageLists, m_Records, m_Behaviours;
    int32_t m_Stage = 0, m_Mode = 0;
    bool m_OwnTags = false;
};
} // namespace EnemiesTest
