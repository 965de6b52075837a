// The spawn-point registry built from a scene's points, and the route
// look-ups over it.
#include "Game/Enemies/Tests/EnemiesTestFixture.h"

#include "Game/Enemies/SpawnPoint.h"

#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/System/Collections/Hashtable.h"

namespace EnemiesTest
{
namespace
{
using Game::SpawnPoint;
using KeltoEngine::Vector3;

class SpawnPointTest : public EnemiesTest
{
protected:
    Ref<SpawnPoint> Point(int32_t group, int32_t id, std::vector<int32_t> types = {}, int32_t minStage = 0)
    {
        return NewPoint(group, id, Vector3(0, 0, 0), types, minStage);
    }
    // The text form of a table entry ("" when absent).
    static std::string Entry(const Ref<System::Collections::Hashtable>& table, int32_t key)
    {
        Ref<System::Object> value = table->get_Item(BoxValue(key));
        return value ? value->ToString()->ToUtf8() : std::string();
    }
};

TEST_F(SpawnPointTest, RoutesWrapToTheEntryAndSkipHighIds)
{
    UseTables({0, 0, 0, 0, 0}, {}, 0);
    // Group 1: ids 0, 1, 2, 5, 99 and a second 2; group 2 lacks id 0.
    Ref<SpawnPoint> p0 = Point(1, 0), p1 = Point(1, 1), p2 = Point(1, 2), p5 = Point(1, 5), p99 = Point(1, 99);
    Ref<SpawnPoint> p2b = Point(1, 2), q1 = Point(2, 1), q3 = Point(2, 3);
    LoadScene(); // the first Awake builds the registry
    // Of the two points with id 2, the first the engine listed.
    Ref<KeltoScript::Lang::KeltoScriptArray> points = SpawnPoint::Statics().points;
    int32_t at2 = -1, at2b = -1;
    for (int32_t i = 0; i < points->get_length(); ++i)
    {
        if (points->get_Item(i).Get() == p2.Get())
            at2 = i;
        if (points->get_Item(i).Get() == p2b.Get())
            at2b = i;
    }
    SpawnPoint* firstTwo = at2 < at2b ? p2.Get() : p2b.Get();
    const struct
    {
        const char* call;
        int32_t group, id;
        SpawnPoint* expected;
    } kFinds[] = {
        {"next", 1, 0, p1}, {"next", 1, 1, firstTwo}, {"next", 1, 2, p5},   {"next", 1, 5, p0},     {"next", 1, 99, p0},
        {"next", 9, 0, nullptr}, {"next", 2, 3, nullptr}, {"next", 2, 1, q3}, {"find", 1, 99, p99},
        {"find", 1, 2, firstTwo}, {"find", 1, 7, nullptr}, {"find", 9, 0, nullptr},
    };
    for (const auto& c : kFinds)
    {
        SCOPED_TRACE(std::string(c.call) + " " + std::to_string(c.group) + "/" + std::to_string(c.id));
        Ref<SpawnPoint> found = std::string(c.call) == "next" ? SpawnPoint::FindNext(c.group, c.id) : SpawnPoint::Find(c.group, c.id);
        EXPECT_EQ(found.Get(), c.expected);
    }
    const struct
    {
        int32_t group, id, expected;
    } kIds[] = {{1, 1, 2}, {1, 2, 5}, {1, 5, 0}, {1, 98, 0}, {2, 3, 0}, {9, 0, 99}};
    for (const auto& c : kIds)
        EXPECT_EQ(SpawnPoint::NextId(c.group, c.id), c.expected) << c.group << "/" << c.id;
}

TEST_F(SpawnPointTest, TheRegistryFollowsTheStageAndWeightsGroupsByMatches)
{
    // Entries 101, 102, 101 (seven elements each); 101 spawns type 3, 102 type 4.
    const std::vector<int32_t> list = {0, 0, 0, 0, 3, 101, 0, 0, 0, 0, 0, 0, 102, 0, 0, 0, 0, 0, 0, 101, 0, 0, 0, 0, 0, 0};
    UseTables(list, {{101, {0, 0, 0, 0, 0, 3}}, {102, {0, 0, 0, 0, 0, 4}}}, 2);
    Ref<SpawnPoint> a = Point(1, 0, {3});    // 101 twice (two entries)
    Ref<SpawnPoint> b = Point(2, 0, {4, 4}); // 102 twice (type listed twice)
    Ref<SpawnPoint> late = Point(3, 1, {3}, 3);
    Ref<SpawnPoint> c = Point(3, 0, {5}, 2);
    LoadScene();
    SpawnPoint::StaticFields& s = SpawnPoint::Statics();
    EXPECT_EQ(s.points->get_length(), 4);
    EXPECT_EQ(Entry(s.groupsByCode, 101), "1,1");
    EXPECT_EQ(Entry(s.groupsByCode, 102), "2,2");
    EXPECT_EQ(s.groupsByCode->get_Count(), 2);
    // The late point is only in points and in its mates' links.
    EXPECT_EQ(SpawnPoint::Find(3, 1).Get(), nullptr);
    EXPECT_EQ(SpawnPoint::Find(3, 0).Get(), c.Get());
    ASSERT_EQ(c->groupPoints->get_length(), 1);
    EXPECT_EQ(c->groupPoints->get_Item(0).Get(), late.Get());
    EXPECT_EQ(a->groupPoints->get_length(), 0);
    // A later Awake finds the registry built and appends nothing.
    b->Awake();
    EXPECT_EQ(Entry(s.groupsByCode, 101), "1,1");
    // ClearAll, then a stage list without entries: groups only.
    SpawnPoint::ClearAll();
    UseTables({0, 0, 0, 0, 0}, {{101, {0, 0, 0, 0, 0, 3}}}, 2);
    b->Awake();
    EXPECT_EQ(s.groups->get_Count(), 3);
    EXPECT_EQ(s.groupsByCode->get_Count(), 0);
}

TEST_F(SpawnPointTest, BoundsErrorsKeepWhatWasAppended)
{
    const struct
    {
        const char* name;
        std::vector<int32_t> list;
        std::vector<int32_t> record;
        const char* entry101; // groupsByCode[101] after the failure
        int32_t groups;
    } kCases[] = {
        {"short stage list", {0, 0, 0}, {0, 0, 0, 0, 0, 3}, "", 1},
        // Two entries announced, one present: the first is kept.
        {"entry past the end", {0, 0, 0, 0, 2, 101, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 3}, "1", 1},
        {"short record", {0, 0, 0, 0, 1, 101, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, "", 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SpawnPoint::ClearAll();
        UseTables(c.list, {{101, c.record}}, 0);
        Ref<SpawnPoint> a = Point(1, 0, {3});
        Ref<SpawnPoint> mate = Point(1, 1, {});
        LoadScene(); // the points are found, the tables fail
        SpawnPoint::ClearAll();
        EXPECT_EQ(RaisedName([&] { a->BuildRegistry(); }), "System.IndexOutOfRangeException");
        SpawnPoint::StaticFields& s = SpawnPoint::Statics();
        EXPECT_EQ(s.points->get_length(), 2);
        EXPECT_EQ(Entry(s.groupsByCode, 101), c.entry101);
        EXPECT_EQ(s.groups->get_Count(), c.groups);
        // The links are not built after a failure.
        EXPECT_EQ(a->groupPoints->get_length(), 0);
        KeltoEngine::Object::DestroyImmediate(a->get_gameObject());
        KeltoEngine::Object::DestroyImmediate(mate->get_gameObject());
    }
}
} // namespace
} // namespace EnemiesTest
