#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PersistentManager.h"

#include "Runtime/Objects/ClassRegistry.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace
{
// Compared as a whole, so a missing, extra or repeated wake fails a test just as a wrong order
// does.
std::vector<std::pair<int32_t, int32_t>> s_Woken; // (class ID, instance ID)

// Stand-ins registered under the IDs the queue sorts by. Their C++ base is
// EditorExtension; the registry gets the derivation the queue asks about.
class QueueGameManager : public EditorExtension
{
    // No test creates this class itself; it serves as the base that makes QueueTimeManager a game
    // manager.
    KELTO_DECLARE_OBJECT_WITH_ID(QueueGameManager, EditorExtension, ClassID::GameManager, true)
    QueueGameManager(MemLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};

#define KELTO_QUEUE_TEST_CLASS(Name, Base, ID)                                                                       \
    class Name : public Base                                                                                         \
    {                                                                                                                \
        KELTO_DECLARE_OBJECT_WITH_ID(Name, Base, ID, false)                                                          \
        Name(MemLabel label, ObjectCreationMode mode) : Base(label, mode) {}                                         \
        void AwakeAfterLoad(AwakeMode) override { s_Woken.emplace_back(GetClassID(), GetInstanceID()); }             \
    };

KELTO_QUEUE_TEST_CLASS(QueueTimeManager, QueueGameManager, ClassID::TimeManager)
KELTO_QUEUE_TEST_CLASS(QueueRigidbody, EditorExtension, ClassID::Rigidbody)
KELTO_QUEUE_TEST_CLASS(QueueAnimator, EditorExtension, ClassID::Animator)
KELTO_QUEUE_TEST_CLASS(QueueBehaviour, EditorExtension, ClassID::ScriptBehaviour)
KELTO_QUEUE_TEST_CLASS(QueueCanvas, EditorExtension, ClassID::Canvas)
KELTO_QUEUE_TEST_CLASS(QueueAsset, EditorExtension, ClassID::TextAsset)
#undef KELTO_QUEUE_TEST_CLASS

KELTO_IMPLEMENT_OBJECT(QueueGameManager)
KELTO_IMPLEMENT_OBJECT(QueueTimeManager)
KELTO_IMPLEMENT_OBJECT(QueueRigidbody)
KELTO_IMPLEMENT_OBJECT(QueueAnimator)
KELTO_IMPLEMENT_OBJECT(QueueBehaviour)
KELTO_IMPLEMENT_OBJECT(QueueCanvas)
KELTO_IMPLEMENT_OBJECT(QueueAsset)

std::map<int32_t, int32_t> s_ExecutionOrders; // instance ID -> order

// An ID missing from the table counts as order 0. The lookup uses find so that asking about a
// behaviour does not add an entry.
int32_t TestExecutionOrder(Object& behaviour)
{
    const auto it = s_ExecutionOrders.find(behaviour.GetInstanceID());
    return it != s_ExecutionOrders.end() ? it->second : 0;
}

// Places object under a chosen instance ID.
template<class T>
T* CreateWithID(int32_t instanceID)
{
    // The caller picks the ID because the queue sorts by it: a test can only state an expected
    // order if it knows the IDs beforehand.
    T* object = static_cast<T*>(Object::Produce(T::kClassID, instanceID, kMemBaseObject, kRegisterNow));
    return object;
}
} // namespace

class LoadAwakeQueueTest : public PersistentTest
{
protected:
    void SetUp() override
    {
        PersistentTest::SetUp();
        // Registered directly: the real classes of these IDs may be registered
        // already, in which case the stand-ins only borrow their IDs.
        for (ClassRegisterFunction reg :
             {&QueueGameManager::RegisterClass, &QueueTimeManager::RegisterClass, &QueueRigidbody::RegisterClass,
              &QueueAnimator::RegisterClass, &QueueBehaviour::RegisterClass, &QueueCanvas::RegisterClass,
              &QueueAsset::RegisterClass})
            reg();
        RegisterAllClasses();
        s_Woken.clear();
        s_ExecutionOrders.clear();
    }
    void TearDown() override
    {
        // Taken away before the base tears down, so the function set by one test cannot reach the
        // next.
        SetScriptExecutionOrderFunction(nullptr);
        PersistentTest::TearDown();
    }
};

// The order of adding matches neither the groups nor the IDs, so the result must come from the
// queue's own sorting. Assets added as -30, -50, -40 wake as -50, -40, -30, lowest ID first.
// Across groups the ID has no say: the rigidbody -102 wakes before the canvas -106.
TEST_F(LoadAwakeQueueTest, BucketsWakeInOrderAndByInstanceID)
{
    LoadAwakeQueue queue(kMemTempAlloc);
    queue.Add(*CreateWithID<QueueBehaviour>(-100));
    queue.Add(*CreateWithID<QueueRigidbody>(-102));
    queue.Add(*CreateWithID<QueueAsset>(-30));
    queue.Add(*CreateWithID<QueueAsset>(-50));
    queue.Add(*CreateWithID<QueueAsset>(-40));
    queue.Add(*CreateWithID<QueueAnimator>(-104));
    queue.Add(*CreateWithID<QueueCanvas>(-106));
    queue.Add(*CreateWithID<QueueTimeManager>(-108));
    EXPECT_EQ(queue.GetCount(), 8u);
    queue.AwakeFromLoad(kAwakeThreadedLoad);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {ClassID::TimeManager, -108}, {ClassID::TextAsset, -50}, {ClassID::TextAsset, -40}, {ClassID::TextAsset, -30},
        {ClassID::Rigidbody, -102},   {ClassID::Canvas, -106},   {ClassID::Animator, -104}, {ClassID::ScriptBehaviour, -100},
    };
    EXPECT_EQ(s_Woken, expected);
    // The count is checked only after Clear; the test leaves open whether waking alone empties the
    // queue.
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0u);
}

// Behaviour -14 has order -5 and so wakes before the two with order 0. Those tie and fall back to
// descending ID, -10 before -12, while the assets wake ahead of the behaviours in ascending order,
// -60 before -20.
TEST_F(LoadAwakeQueueTest, ScriptOrderWakesBehavioursByExecutionOrderThenDescendingID)
{
    SetScriptExecutionOrderFunction(&TestExecutionOrder);
    LoadAwakeQueue queue(kMemTempAlloc);
    s_ExecutionOrders = {{-10, 0}, {-12, 0}, {-14, -5}};
    // IDs 10, 12, 14 in the example become -10, -12, -14 here: descending
    // instance ID means -10 before -12.
    queue.Add(*CreateWithID<QueueBehaviour>(-10));
    queue.Add(*CreateWithID<QueueBehaviour>(-12));
    queue.Add(*CreateWithID<QueueBehaviour>(-14));
    queue.Add(*CreateWithID<QueueAsset>(-60));
    queue.Add(*CreateWithID<QueueAsset>(-20));
    queue.AwakeInScriptOrder(kAwakeActivated);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{ClassID::TextAsset, -60},
                                                               {ClassID::TextAsset, -20},
                                                               {ClassID::ScriptBehaviour, -14},
                                                               {ClassID::ScriptBehaviour, -10},
                                                               {ClassID::ScriptBehaviour, -12}};
    EXPECT_EQ(s_Woken, expected);
}

TEST_F(LoadAwakeQueueTest, DestroyedEntriesAreSkippedWithoutMessage)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    LoadAwakeQueue queue(kMemTempAlloc);
    QueueAsset* gone = CreateWithID<QueueAsset>(-70);
    queue.Add(*gone);
    // Destroyed while still queued, so the queue holds an entry whose object is gone by the time
    // it wakes the rest.
    DestroySingleObject(gone);
    // A persistent object destroyed is forgotten by its file as well.
    LoadTestAsset* shared = Load("sharedassets0.assets", 1);
    ASSERT_NE(shared, nullptr);
    queue.Add(*shared);
    DestroySingleObject(shared);
    QueueAsset* kept = CreateWithID<QueueAsset>(-72);
    queue.Add(*kept);
    // Loading the shared asset may have logged a wake already; clearing here leaves only what the
    // queue itself causes.
    AwakeLog().clear();
    ConsoleCapture console;
    queue.AwakeFromLoad(kAwakeThreadedLoad);
    // Two logs are needed: QueueAsset reports to s_Woken, while a wake of the loaded LoadTestAsset
    // would show in AwakeLog.
    EXPECT_EQ(s_Woken, (std::vector<std::pair<int32_t, int32_t>>{{ClassID::TextAsset, -72}}));
    EXPECT_TRUE(AwakeLog().empty());
    EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
}
