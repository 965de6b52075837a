// The planning of a stage's waves, on the seeded generator: the classes
// held back from early waves, the limits of a wave (room, copies of a code,
// distinct spawn kinds), a pool shorter than the waves, the templates shared
// by entries and stages, the spawn window and the swap of an eligible code.
#include "Game/Battle/Tests/BattleRunTestFixture.h"

#include "Game/Data/GameData.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"
#include "Platform/Aotrun/System/Convert.h"

#include "Runtime/Scripting/Bindings/RandomBindings.h"

namespace BattleRun
{
namespace
{
using Game::GameData;
using Game::GameState;
using KeltoScript::Lang::KeltoScriptArray;

// Codes: 1 class 0 kind 0; 2 class 4 kind 1; 3 class 2 kind 0; 4 size 2
// kind 0; 5 class 0 kind 1; 6 class 0 kind 2.
const std::map<int32_t, std::vector<int32_t>> kRecords = {
    {1, Record(1, 0, 0)}, {2, Record(1, 4, 1)}, {3, Record(1, 2, 0)},
    {4, Record(2, 0, 0)}, {5, Record(1, 0, 1)}, {6, Record(1, 0, 2)},
};

class WavePlanningTest : public BattleRunTest
{
protected:
    // A controller (not started) that plans list: SpawnWave after the
    // tables are renewed, as Start does.
    Ref<TestBattle> Plan(const std::vector<int32_t>& list)
    {
        UseStages({{GameState::Statics().currentStage, list}}, kRecords);
        if (!m_Battle)
            BareBattle();
        m_Battle->stageRecord = Array<int32_t>::New(static_cast<int32_t>(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            m_Battle->stageRecord[static_cast<int32_t>(i)] = list[i];
        m_Battle->codeLimits = New<System::Collections::Hashtable>();
        m_Battle->waveCodes = New<System::Collections::Hashtable>();
        m_Battle->waveSchedules = New<System::Collections::Hashtable>();
        m_Battle->waveKindFlags = New<System::Collections::Hashtable>();
        m_Battle->SpawnWave();
        return m_Battle;
    }
    std::vector<int32_t> Codes(int32_t wave)
    {
        Ref<KeltoScriptArray> list =
            KeltoScriptArray::From(m_Battle->waveCodes->get_Item(BoxValue(wave).Get()).Get());
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < list->get_length(); ++i)
            codes.push_back(System::Convert::ToInt32(list->get_Item(i).Get()));
        return codes;
    }
    // The schedule entry's element of wave's position.
    float SpawnTime(int32_t wave, int32_t position)
    {
        Ref<System::Collections::Hashtable> schedule =
            Cast<System::Collections::Hashtable>(m_Battle->waveSchedules->get_Item(BoxValue(wave).Get()));
        Ref<KeltoScriptArray> entry = KeltoScriptArray::From(schedule->get_Item(BoxValue(position).Get()).Get());
        return System::Convert::ToSingle(entry->get_Item(0).Get());
    }
};

TEST_F(WavePlanningTest, HeldBackClassesMayStandOnlyFromTheirMarkOn)
{
    struct Case
    {
        int32_t waves, code, firstWave;
    };
    // Marks: 3 waves 0 and 2, 10 waves 3 and 7; class 0 anywhere.
    for (const Case& c : {Case{3, 2, 0}, Case{3, 3, 2}, Case{10, 2, 3}, Case{10, 3, 7}, Case{10, 1, 0}})
    {
        SCOPED_TRACE(std::to_string(c.waves) + " waves, code " + std::to_string(c.code));
        Plan(Stage(c.waves, 9, 9, 0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
        for (int32_t w = 0; w < c.waves; ++w)
            EXPECT_EQ(m_Battle->WaveAccepts(w, c.code), w >= c.firstWave) << "wave " << w;
    }
    // The final list of a mode-1 run plans without the rule.
    Place(1, 0, 0);
    m_Battle->stageInRun = GameState::Statics().stagesPerChapter;
    Plan(Stage(10, 9, 9, 0, {{3, 0, 0}}));
    EXPECT_TRUE(m_Battle->WaveAccepts(0, 3));
}

TEST_F(WavePlanningTest, APlannedStageKeepsTheClassMarksInEverySeed)
{
    // Ten waves, plenty of class-0 codes and a few held-back ones.
    const std::vector<int32_t> list = Stage(10, 3, 3, 4, {{1, 14, 0}, {2, 3, 0}, {3, 3, 0}});
    for (uint32_t seed = 1; seed <= 20; ++seed)
    {
        SCOPED_TRACE(seed);
        SeedScriptingRandom(seed);
        Plan(list);
        int32_t planned = 0;
        for (int32_t w = 0; w < 10; ++w)
        {
            for (int32_t code : Codes(w))
            {
                EXPECT_FALSE(code == 2 && w < 3) << "class 4 in wave " << w;
                EXPECT_FALSE(code == 3 && w < 7) << "class 2 in wave " << w;
            }
            EXPECT_LE(Codes(w).size(), 3u);
            planned += static_cast<int32_t>(Codes(w).size());
        }
        EXPECT_EQ(m_Battle->stageEnemiesLeft, planned);
    }
}

TEST_F(WavePlanningTest, AWaveRefusesPastItsRoomItsCopiesAndItsKinds)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<int32_t>> entries;
        std::vector<int32_t> assigned, planned;
    };
    const Case cases[] = {
        {"two copies at most", {{1, 0, 2}}, {1, 1, 1}, {1, 1}},
        {"no copy limit, room 3", {{1, 0, 0}}, {1, 1, 1, 1}, {1, 1, 1}},
        {"size 2 in room 3", {{4, 0, 0}}, {4, 4}, {4}},
        {"one kind: more of it, none new", {{1, 0, 0}, {5, 0, 0}}, {1, 5, 1}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One wave of room 3 holding one spawn kind: every call tries wave 0.
        Plan(Stage(1, 1, 3, 0, c.entries));
        for (int32_t code : c.assigned)
            m_Battle->AssignEnemyToWave(code);
        EXPECT_EQ(Codes(0), c.planned);
        EXPECT_EQ(m_Battle->CountSpawnKinds(0), 1);
    }
    // AssignEnemyCopies is that many single assignments.
    Plan(Stage(1, 1, 3, 0, {{1, 0, 0}}));
    m_Battle->AssignEnemyCopies(1, 0);
    EXPECT_TRUE(Codes(0).empty());
    m_Battle->AssignEnemyCopies(1, 5);
    EXPECT_EQ(Codes(0), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(WavePlanningTest, APoolShorterThanTheWavesLeavesTheLastOnesEmpty)
{
    Plan(Stage(4, 2, 3, 3, {{1, 2, 0}}));
    EXPECT_EQ(Codes(0), std::vector<int32_t>{1});
    EXPECT_EQ(Codes(1), std::vector<int32_t>{1});
    EXPECT_TRUE(Codes(2).empty());
    EXPECT_TRUE(Codes(3).empty());
    EXPECT_EQ(m_Battle->stageEnemiesLeft, 2);
}

TEST_F(WavePlanningTest, EntriesAndStagesOfOneSpawnKindShareOneTemplate)
{
    const std::string path = std::string(GameData::kEnemyPrefabFolder) + GameData::Statics().enemyPrefabNames[0]->ToUtf8();
    // Codes 1 and 3 are both of spawn kind 0; a later list of a run too.
    Place(1, 0, 0);
    UseStages({{0, Stage(2, 2, 3, 0, {{1, 2, 0}, {3, 1, 0}})}, {1, Stage(2, 2, 3, 0, {{4, 2, 0}})}}, kRecords);
    BareBattle();
    m_Battle->StartNextStage();
    EXPECT_EQ(LoadsOf(path), 1);
    Ref<System::Object> first = m_Battle->waveSpawnInfo->get_Item(BoxValue(0).Get());
    ASSERT_TRUE(first);
    EXPECT_FALSE(Cast<KeltoEngine::GameObject>(first)->get_activeSelf());
    m_Battle->StartNextStage();
    EXPECT_EQ(LoadsOf(path), 1);
    EXPECT_EQ(m_Battle->waveSpawnInfo->get_Item(BoxValue(0).Get()).Get(), first.Get());
    EXPECT_EQ(m_Battle->stageInRun, 2);
    // Only the last wave of a list before the final one is played.
    EXPECT_EQ(m_Battle->waveIndex, 1);
}

TEST_F(WavePlanningTest, SpawnTimesLieSortedInTheWindowAndAreAllZeroInAWindowOfZero)
{
    for (int32_t window : {0, 5})
    {
        SCOPED_TRACE(window);
        Plan(Stage(1, 1, 6, window, {{1, 6, 0}}));
        ASSERT_EQ(Codes(0).size(), 6u);
        float last = 0;
        for (int32_t position = 0; position < 6; ++position)
        {
            const float time = SpawnTime(0, position);
            EXPECT_GE(time, last);
            EXPECT_LE(time, static_cast<float>(window));
            last = time;
        }
        if (window == 0)
            EXPECT_EQ(last, 0.0f);
        else
            EXPECT_GT(last, 0.0f);
    }
}

TEST_F(WavePlanningTest, PlaceEligibleCodeSwapsInTheFirstCodeThatMayStandThere)
{
    Plan(Stage(10, 9, 9, 0, {}));
    struct Case
    {
        std::vector<int32_t> codes;
        int32_t index, from;
        std::vector<int32_t> expected;
    };
    // Wave 1 of 10 takes neither class 4 (code 2) nor class 2 (code 3).
    const Case cases[] = {
        {{2, 3, 3, 2, 5, 1}, 1, 2, {2, 5, 3, 2, 3, 1}},
        {{2, 1, 3, 1}, 0, 4, {2, 1, 3, 1}},
        {{2, 1, 3, 1}, 0, 9, {2, 1, 3, 1}},
        {{2, 3, 2}, 0, 1, {2, 3, 2}},
    };
    for (const Case& c : cases)
    {
        Ref<Array<int32_t>> codes = Array<int32_t>::New(static_cast<int32_t>(c.codes.size()));
        for (size_t i = 0; i < c.codes.size(); ++i)
            codes[static_cast<int32_t>(i)] = c.codes[i];
        Ref<Array<int32_t>> result = m_Battle->PlaceEligibleCode(codes, c.index, c.from);
        EXPECT_EQ(result.Get(), codes.Get());
        std::vector<int32_t> got;
        for (int32_t i = 0; i < result->Length(); ++i)
            got.push_back(result[i]);
        EXPECT_EQ(got, c.expected) << "index " << c.index << " from " << c.from;
    }
}
} // namespace
} // namespace BattleRun
