/*
 * Prepares the static state the enemy tests share and puts it back afterwards: tags, stage and
 * enemy tables, the current stage and mode, and the registries of spawn points and markers. SetUp
 * saves the table and stage statics and TearDown restores them, so a test may replace them freely.
 * A test fills the tables with UseTables and builds its points with NewPoint under an inactive
 * root; LoadScene then activates that root, so the points wake together with their fields already
 * set.
 */
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/Enemies/EnemyBase.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/Enemies/TargetMarkers.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Transform.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/TagsAndLayers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cstdio>

namespace EnemiesTest
{
using Game::GameData;
using Game::GameState;

void EnemiesTest::SetUp()
{
    BattleTest::SetUp();
    // The engine here runs without tag registries: the scripts' tags made
    // for the test.
    m_OwnTags = StringToTag("Untagged") == -1;
    // Remembered in m_OwnTags, so TearDown destroys the registries only if this test created them.
    if (m_OwnTags)
    {
        CreateTagAndLayerRegistries();
        RegisterTag(0, "Untagged");
        RegisterTag(5, "MainCamera");
    }
    RegisterTag(20, "Player");
    RegisterTag(21, "PathMarker");
    GameData::StaticFields& data = GameData::Statics();
    // The handles keep the old tables alive while the statics point to a test's own.
    m_StageLists = Handle<System::Object>(data.stageLists);
    m_Records = Handle<System::Object>(data.enemyRecords);
    m_Behaviours = Handle<System::Object>(data.enemyBehaviourParams);
    m_Stage = GameState::Statics().currentStage;
    m_Mode = GameState::Statics().currentMode;
    Game::SpawnPoint::ClearAll();
    Game::TargetMarkers::ClearAll();
    Game::EnemyBase::Statics().target = nullptr;
    Game::EnemyBase::Statics().battleController = nullptr;
}

void EnemiesTest::TearDown()
{
    // What the scripts logged, for a failing test.
    if (HasFailure())
        std::printf("%s\n", Log().Text().c_str());
    Game::SpawnPoint::ClearAll();
    Game::TargetMarkers::ClearAll();
    Game::EnemyBase::Statics().target = nullptr;
    Game::EnemyBase::Statics().battleController = nullptr;
    GameData::StaticFields& data = GameData::Statics();
    // The handles hold plain objects, so each table is cast back to its array type.
    data.stageLists = Cast<Array<Array<Array<System::Object>>>>(m_StageLists.Get());
    data.enemyRecords = Cast<Array<Array<Array<int32_t>>>>(m_Records.Get());
    data.enemyBehaviourParams = Cast<Array<Array<Array<System::Object>>>>(m_Behaviours.Get());
    GameState::Statics().currentStage = m_Stage;
    GameState::Statics().currentMode = m_Mode;
    m_SceneRoot = nullptr;
    BattleTest::TearDown();
    // Comes after the base teardown, so tags stay valid for whatever that still does.
    if (m_OwnTags)
        DestroyTagAndLayerRegistries();
}

Ref<Game::SpawnPoint> EnemiesTest::NewPoint(int32_t group, int32_t id, KeltoEngine::Vector3 at,
                                            std::vector<int32_t> types, int32_t minStage)
{
    if (!m_SceneRoot)
    {
        m_SceneRoot = NewObject("scene", KeltoEngine::Vector3(0, 0, 0), {});
        // Switched off before any point is attached. A component added under an inactive parent
        // doesn't run Awake yet, which leaves time to fill in its fields; on an active object
        // Awake would see them unset.
        m_SceneRoot->SetActive(false);
    }
    Ref<KeltoEngine::GameObject> object = NewObject("point", at, {});
    object->get_transform()->SetParent(m_SceneRoot->get_transform());
    Ref<Game::SpawnPoint> point = object->AddComponent<Game::SpawnPoint>();
    point->group = group;
    point->id = id;
    point->minStage = minStage;
    point->enemyTypes = Array<int32_t>::New(static_cast<int32_t>(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
        point->enemyTypes[static_cast<int32_t>(i)] = types[i];
    return point;
}

// Needs at least one NewPoint before it, since that creates the root.
void EnemiesTest::LoadScene() { m_SceneRoot->SetActive(true); }

void EnemiesTest::SetTag(const Ref<KeltoEngine::GameObject>& object, int32_t tag)
{
    static_cast<Kelto::GameObject*>(GetCachedPtrFromScriptingObject(object.Get()))->SetTag(tag);
}

void EnemiesTest::UseTables(const std::vector<int32_t>& stageList,
                            const std::map<int32_t, std::vector<int32_t>>& records, int32_t currentStage)
{
    GameState::StaticFields& state = GameState::Statics();
    state.currentStage = currentStage;
    // Depends on the current mode, so a test that changes the mode has to do so before calling
    // UseTables.
    const int32_t chapter = state.chapterByMode[state.currentMode];
    // Every chapter row up to the current one, each with the column read.
    auto chapters = Array<Array<Array<System::Object>>>::New(chapter + 1);
    // Chapter 2 gives rows 0 to 2, each with its own copy of the list in column stagesPerChapter;
    // the other columns stay null.
    for (int32_t c = 0; c <= chapter; ++c)
    {
        chapters[c] = Array<Array<System::Object>>::New(state.stagesPerChapter + 1);
        Ref<Array<System::Object>> list = Array<System::Object>::New(static_cast<int32_t>(stageList.size()));
        for (size_t i = 0; i < stageList.size(); ++i)
            list[static_cast<int32_t>(i)] = BoxValue(stageList[i]);
        chapters[c][state.stagesPerChapter] = list;
    }
    GameData::Statics().stageLists = chapters;
    auto groups = Array<Array<Array<int32_t>>>::New(10);
    for (int32_t g = 0; g < 10; ++g)
        groups[g] = Array<Array<int32_t>>::New(100);
    for (const auto& [code, record] : records)
    {
        Ref<Array<int32_t>> row = Array<int32_t>::New(static_cast<int32_t>(record.size()));
        for (size_t i = 0; i < record.size(); ++i)
            row[static_cast<int32_t>(i)] = record[i];
        // The code splits into group and index: 305 goes to groups[3][5]. Codes must lie between 0
        // and 999, and slots without a record stay null.
        groups[code / 100][code % 100] = row;
    }
    GameData::Statics().enemyRecords = groups;
}
} // namespace EnemiesTest
