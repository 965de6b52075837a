// The capped lists of spawned objects over real frames (destruction lands at
// the frame's end): eviction of the oldest, entries destroyed elsewhere,
// SetCapacity's emptying, the holder made on first use and again after a
// level load, and the lift values of the two mark lists.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/Hits/DebrisCapList.h"
#include "Game/Battle/Hits/EffectCapList.h"
#include "Game/Battle/Hits/ImpactCapList.h"
#include "Game/Battle/Hits/MarkCapList.h"
#include "Game/Battle/Hits/MarkGroupCapList.h"

#include "ScriptingApi/Core/Transform.h"

#include <string>
#include <vector>

namespace BattleTest
{
namespace
{
using namespace Game;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

// One list, seen through what the five have in common.
struct CapListCase
{
    const char* name;
    int32_t constructionCapacity;
    bool parentsItsObjects;
    void (*setCapacity)(int32_t);
    void (*add)(Ref<GameObject>);
    Ref<KeltoEngine::ScriptBehaviour> (*instance)();
    Ref<CappedObjects::ObjectList> (*items)();
    int32_t (*capacity)();
};

template<class T>
CapListCase Case(const char* name, int32_t constructionCapacity, bool parents)
{
    return {name,
            constructionCapacity,
            parents,
            [](int32_t c) { T::SetCapacity(c); },
            [](Ref<GameObject> o) { T::Add(o); },
            []() -> Ref<KeltoEngine::ScriptBehaviour> { return T::Statics().instance; },
            []() -> Ref<CappedObjects::ObjectList> {
                if constexpr (std::is_same_v<T, MarkGroupCapList>)
                    return T::Statics().instance->marks;
                else
                    return T::Statics().instance->items;
            },
            []() { return T::Statics().instance->capacity; }};
}

const CapListCase kLists[] = {
    Case<DebrisCapList>("DebrisCapList", 1, true),     Case<ImpactCapList>("ImpactCapList", 1, true),
    Case<MarkCapList>("MarkCapList", 20, false),       Case<EffectCapList>("EffectCapList", 30, true),
    Case<MarkGroupCapList>("MarkGroupCapList", 1, false),
};

class CappedListTest : public BattleTest
{
protected:
    Ref<Array<GameObject>> Spawn(int count, const char* prefix)
    {
        Ref<Array<GameObject>> objects = Array<GameObject>::New(count);
        for (int i = 0; i < count; ++i)
            objects[i] = NewObject((std::string(prefix) + std::to_string(i)).c_str(), Vector3(0, 0, 0), {});
        return objects;
    }
    static std::string Names(const Ref<CappedObjects::ObjectList>& items)
    {
        std::string names;
        for (Ref<GameObject> object : *items)
            names += (object ? object->get_name()->ToUtf8() : std::string("<gone>")) + " ";
        return names;
    }
};

TEST_F(CappedListTest, EachListKeepsItsNewestObjectsAndMakesItsHolderOnDemand)
{
    for (const CapListCase& list : kLists)
    {
        SCOPED_TRACE(list.name);
        // Add before any SetCapacity: a holder named after the class, with
        // the construction capacity.
        ASSERT_FALSE(list.instance());
        Ref<GameObject> first = NewObject("first", Vector3(0, 0, 0), {});
        list.add(first);
        ASSERT_TRUE(list.instance());
        Ref<GameObject> holder = list.instance()->get_gameObject();
        EXPECT_EQ(holder->get_name()->ToUtf8(), list.name);
        EXPECT_EQ(list.capacity(), list.constructionCapacity);
        EXPECT_EQ(first->get_transform()->get_parent() == holder->get_transform(), list.parentsItsObjects);

        // SetCapacity on the registered list empties it, even at the same
        // capacity.
        list.setCapacity(list.constructionCapacity);
        Frame(kFrame, {});
        EXPECT_FALSE(first);
        EXPECT_EQ(list.items()->get_Count(), 0);

        // Full at 3: the next one destroys exactly the oldest.
        list.setCapacity(3);
        Ref<Array<GameObject>> objects = Spawn(4, "o");
        for (Ref<GameObject> object : *objects)
            list.add(object);
        Frame(kFrame, {});
        EXPECT_FALSE(objects[0]);
        EXPECT_TRUE(objects[1] && objects[2] && objects[3]);
        EXPECT_EQ(Names(list.items()), "o1 o2 o3 ");

        // The oldest destroyed elsewhere: its entry goes, nothing else does.
        DestroyNow(objects[1]);
        Ref<GameObject> late = NewObject("late", Vector3(0, 0, 0), {});
        list.add(late);
        Frame(kFrame, {});
        EXPECT_TRUE(objects[2] && objects[3] && late);
        EXPECT_EQ(Names(list.items()), "o2 o3 late ");

        // A level load takes the holder: the next call makes a new one.
        DestroyNow(holder);
        EXPECT_FALSE(list.instance());
        list.add(NewObject("after", Vector3(0, 0, 0), {}));
        ASSERT_TRUE(list.instance());
        EXPECT_NE(list.instance()->get_gameObject(), holder);
        EXPECT_EQ(list.capacity(), list.constructionCapacity);
        DestroyNow(list.instance()->get_gameObject());

        // SetCapacity before any Add makes the holder with that capacity.
        list.setCapacity(7);
        ASSERT_TRUE(list.instance());
        EXPECT_EQ(list.capacity(), 7);
        EXPECT_EQ(list.items()->get_Count(), 0);
        DestroyNow(list.instance()->get_gameObject());
    }
}

TEST_F(CappedListTest, AQuadMarkIsLiftedAboveTheHighestListedMark)
{
    Ref<GameObject> low = NewObject("low", Vector3(0, 0, 0.2f), {});
    EXPECT_FLOAT_EQ(MarkCapList::Add(low), 0.61f);
    Ref<GameObject> high = NewObject("high", Vector3(0, 0, 0.9f), {});
    EXPECT_FLOAT_EQ(MarkCapList::Add(high), 0.91f);
    // A mark destroyed elsewhere no longer counts.
    DestroyNow(high);
    EXPECT_FLOAT_EQ(MarkCapList::Add(NewObject("next", Vector3(0, 0, 0.3f), {})), 0.61f);
}

TEST_F(CappedListTest, AProjectedMarkDropsTheMarksDestroyedElsewhere)
{
    MarkGroupCapList::SetCapacity(20);
    Ref<Array<GameObject>> marks = Spawn(5, "m");
    for (Ref<GameObject> mark : *marks)
        MarkGroupCapList::Add(mark);
    DestroyNow(marks[0]);
    DestroyNow(marks[2]);
    DestroyNow(marks[3]);

    EXPECT_FLOAT_EQ(MarkGroupCapList::Add(NewObject("new", Vector3(0, 0, 0), {})), 0.0006f);
    Ref<MarkGroupCapList> list = MarkGroupCapList::Statics().instance;
    EXPECT_EQ(Names(list->marks), "m1 m4 new ");
    ASSERT_EQ(list->offsets->get_Count(), 3);
    EXPECT_FLOAT_EQ(list->offsets[2], 0.0006f);
}
} // namespace
} // namespace BattleTest
