// A battle scene's own stage lists: in place of the chapter's while the
// roster lives and only in its mode, the final list widened by the codes it
// lacks (the spawn registry rebuilt to match), the chapter's lists back when
// the roster goes; malformed lists change nothing.
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Battle/StageRoster.h"
#include "Game/Data/GameData.h"
#include "Game/Enemies/SpawnPoint.h"
#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace EnemiesTest
{
namespace
{
using Game::GameData;
using Game::GameState;
using Game::SpawnPoint;
using Game::StageRoster;

std::vector<int32_t> Values(const Ref<Array<int32_t>>& list)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; list && i < list->Length(); ++i)
        values.push_back(list[i]);
    return values;
}

Ref<Array<int32_t>> IntArray(const std::vector<int32_t>& values)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[static_cast<int32_t>(i)] = values[i];
    return array;
}

std::string GroupsOf(int32_t code)
{
    Ref<System::Object> groups = SpawnPoint::Statics().groupsByCode->get_Item(BoxValue(code));
    return groups ? groups->ToString()->ToUtf8() : std::string();
}

// The chapter's final list: one entry, code 101 (spawn type 3).
const std::vector<int32_t> kFinal = {30, 4, 5, 4, 1, 101, 2, 1, 50, 5, 100, 30};
// Stage 0 holds 102 (spawn type 4); stage 1 holds 101 and 102 again.
const std::vector<int32_t> kStage0 = {3, 3, 3, 3, 1, 102, 1, 1, 60, 6, 100, 30};
const std::vector<int32_t> kStage1 = {3, 3, 3, 3, 2, 101, 1, 1, 70, 7, 100, 30, 102, 2, 1, 80, 8, 100, 30};

class StageRosterTest : public EnemiesTest
{
protected:
    void SetUp() override
    {
        EnemiesTest::SetUp();
        UseTables(kFinal, {{101, {0, 0, 0, 0, 0, 3}}, {102, {0, 0, 0, 0, 0, 4}}}, 0);
        Point(1, {3});
        Point(2, {4});
        LoadScene();
    }
    void Point(int32_t group, std::vector<int32_t> types) { NewPoint(group, 0, KeltoEngine::Vector3(0, 0, 0), types); }
    Ref<StageRoster> NewRoster(int32_t mode, const std::vector<int32_t>& lists)
    {
        Ref<KeltoEngine::GameObject> holder = NewObject("Stage Roster", KeltoEngine::Vector3(0, 0, 0), {});
        holder->SetActive(false);
        Ref<StageRoster> roster = holder->AddComponent<StageRoster>();
        roster->mode = mode;
        roster->lists = IntArray(lists);
        holder->SetActive(true); // wakes it, as the scene's load does
        return roster;
    }
    static Ref<Array<System::Object>> Slot(int32_t stage)
    {
        const GameState::StaticFields& state = GameState::Statics();
        return GameData::Statics().stageLists[state.chapterByMode[state.currentMode]][stage];
    }
};

TEST_F(StageRosterTest, ItsListsStandInWhileItLivesAndTheChaptersComeBack)
{
    ASSERT_EQ(GroupsOf(102), "");
    std::vector<int32_t> both = kStage0;
    both.insert(both.end(), kStage1.begin(), kStage1.end());
    Ref<StageRoster> roster = NewRoster(0, both);

    EXPECT_EQ(Values(GameData::GetStageList(0)), kStage0);
    EXPECT_EQ(Values(GameData::GetStageList(1)), kStage1);
    // The final list keeps its own entries and gains 102 once, with the
    // first roster entry of it; its count follows.
    std::vector<int32_t> widened = kFinal;
    widened[4] = 2;
    widened.insert(widened.end(), {102, 1, 1, 60, 6, 100, 30});
    EXPECT_EQ(Values(GameData::GetStageList(GameState::Statics().stagesPerChapter)), widened);
    // The codes are boxed as the game data's are.
    EXPECT_TRUE(Is<Game::EnemyCode>(Slot(0)[5]));
    // The points matched again: 102 spawns at the type-4 point.
    EXPECT_EQ(GroupsOf(102), "2");
    EXPECT_EQ(GroupsOf(101), "1");
    // A second apply changes nothing further.
    EXPECT_FALSE(roster->Apply());

    DestroyNow(roster->get_gameObject());
    EXPECT_FALSE(Slot(0));
    EXPECT_FALSE(Slot(1));
    EXPECT_EQ(Values(GameData::GetStageList(GameState::Statics().stagesPerChapter)), kFinal);
}

TEST_F(StageRosterTest, OtherModesAndMalformedListsLeaveTheChapterAlone)
{
    std::vector<int32_t> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.insert(eleven.end(), kStage0.begin(), kStage0.end());
    const struct
    {
        const char* name;
        int32_t mode;
        std::vector<int32_t> lists;
    } kCases[] = {
        {"another mode's roster", 1, kStage0},
        {"no lists", 0, {}},
        {"an entry short", 0, std::vector<int32_t>(kStage1.begin(), kStage1.end() - 7)},
        {"a header cut off", 0, {3, 3, 3}},
        {"a negative count", 0, {3, 3, 3, 3, -1}},
        {"more lists than stages", 0, eleven},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Ref<StageRoster> roster = NewRoster(c.mode, c.lists);
        EXPECT_FALSE(Slot(0));
        EXPECT_EQ(Values(GameData::GetStageList(GameState::Statics().stagesPerChapter)), kFinal);
        EXPECT_EQ(GroupsOf(102), "");
        DestroyNow(roster->get_gameObject());
        EXPECT_EQ(Values(GameData::GetStageList(GameState::Statics().stagesPerChapter)), kFinal);
    }
}
} // namespace
} // namespace EnemiesTest
