// The respawn queue traced frame by frame on the virtual clock: release
// after each delay in scaled time, one object a frame, overflow and
// SetCapacity releasing early, and objects destroyed while they wait.
#include "Game/Battle/Tests/BattleTestFixture.h"

#include "Game/Battle/Hits/RespawnQueue.h"

#include "ScriptingApi/Core/Time.h"

#include <string>

namespace BattleTest
{
namespace
{
using Game::RespawnQueue;
using KeltoEngine::GameObject;
using KeltoEngine::Vector3;

class RespawnQueueTest : public BattleTest
{
protected:
    // A hidden object handed to the queue.
    Ref<GameObject> Hide(const char* name, int32_t delay)
    {
        Ref<GameObject> object = NewObject(name, Vector3(0, 0, 0), {});
        object->SetActive(false);
        RespawnQueue::Add(object, delay);
        return object;
    }
    // A quarter-second frame in which the queue gets its update.
    void Tick() { Frame(0.25f, {RespawnQueue::Statics().instance->get_gameObject()}); }
    static int32_t Pending() { return RespawnQueue::Statics().instance->entries->get_Count(); }
};

TEST_F(RespawnQueueTest, ObjectsComeBackAfterTheirDelaysOneAFrame)
{
    Ref<GameObject> a = Hide("a", 1);
    EXPECT_EQ(RespawnQueue::Statics().instance->capacity, 100);
    EXPECT_EQ(RespawnQueue::Statics().instance->get_gameObject()->get_name()->ToUtf8(), "RespawnQueue");
    Ref<GameObject> b = Hide("b", 1);
    Ref<GameObject> zero = Hide("zero", 0);

    // Frame 1: the zero delay is due at once (a and b, ahead of it, are
    // ticked and not due).
    Tick();
    EXPECT_TRUE(zero->get_activeSelf());
    EXPECT_FALSE(a->get_activeSelf());
    // Frames 2 to 4: a reaches its second in frame 4; b, behind it, waits.
    std::string trace;
    for (int frame = 2; frame <= 6; ++frame)
    {
        Tick();
        trace += std::to_string(frame) + ":" + (a->get_activeSelf() ? "a" : "-") + (b->get_activeSelf() ? "b" : "-") + " ";
    }
    EXPECT_EQ(trace, "2:-- 3:-- 4:a- 5:ab 6:ab ");
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RespawnQueueTest, ScaledTimeZeroHoldsEverything)
{
    Ref<GameObject> a = Hide("a", 0);
    KeltoEngine::Time::set_timeScale(0.0f);
    Ref<GameObject> b = Hide("b", 1);
    for (int i = 0; i < 10; ++i)
        Tick();
    // A zero delay is due even in a frozen frame; the timed one is not.
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_FALSE(b->get_activeSelf());
    EXPECT_EQ(Pending(), 1);
    KeltoEngine::Time::set_timeScale(1.0f);
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_TRUE(b->get_activeSelf());
}

TEST_F(RespawnQueueTest, OverflowAndSetCapacityReleaseEarly)
{
    RespawnQueue::SetCapacity(2);
    Ref<GameObject> a = Hide("a", 5);
    Ref<GameObject> b = Hide("b", 5);
    Ref<GameObject> c = Hide("c", 5);
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_FALSE(b->get_activeSelf());
    EXPECT_EQ(Pending(), 2);

    RespawnQueue::SetCapacity(2);
    EXPECT_TRUE(b->get_activeSelf() && c->get_activeSelf());
    EXPECT_EQ(Pending(), 0);
    EXPECT_EQ(RespawnQueue::Statics().instance->capacity, 2);
}

TEST_F(RespawnQueueTest, AnObjectDestroyedWhileWaitingIsDropped)
{
    RespawnQueue::SetCapacity(2);
    Ref<GameObject> gone = Hide("gone", 1);
    Ref<GameObject> kept = Hide("kept", 1);
    DestroyNow(gone);
    // Coming up in the walk: dropped, and the one behind it still returns.
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_TRUE(kept->get_activeSelf());
    EXPECT_EQ(Pending(), 0);

    // On overflow and in SetCapacity's release of all.
    Ref<GameObject> first = Hide("first", 5);
    Ref<GameObject> second = Hide("second", 5);
    DestroyNow(first);
    Ref<GameObject> third = Hide("third", 5);
    EXPECT_EQ(Pending(), 2);
    DestroyNow(second);
    RespawnQueue::SetCapacity(3);
    EXPECT_TRUE(third->get_activeSelf());
    EXPECT_EQ(Pending(), 0);
    EXPECT_FALSE(Log().Contains("Exception"));
}
} // namespace
} // namespace BattleTest
