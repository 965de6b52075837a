// Batch deletion: null slots, list order, the registry lock, and deletion by
// instance ID that passes over absent and repeated IDs.
#include "Runtime/Managers/ObjectDeleteBatch.h"
#include "Runtime/Player/Tests/PlayerTestFixture.h"

#include "Runtime/Objects/Object.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class ObjectDeleteBatchTest : public PlayerTest
{
};

// The recorder is registered with null user data, so its results go into these two file-level
// variables. They outlive a single test, so a test that reads them has to reset both first.
std::vector<int32_t> s_Destroyed;
bool s_LockHeld = true;

void RecordDestroyed(void*, Object* object, int32_t kind)
{
    // Other event kinds reach the same callback. Only kind 2 is recorded as a destruction.
    if (kind != 2)
        return;
    s_Destroyed.push_back(object->GetInstanceID());
    // Once false this stays false, so a single destruction outside the lock fails the check made
    // at the end.
    s_LockHeld = s_LockHeld && IsObjectRegistryLockedByCurrentThread();
}
} // namespace

TEST_F(ObjectDeleteBatchTest, CommitDeletesInListOrderUnderTheLockAndSkipsNullSlots)
{
    std::vector<Object*> objects = {Create<GraphAsset>(), Create<TestMaterial>(), Create<GraphAsset>()};
    const Object* kept = Create<GraphAsset>();
    std::vector<int32_t> ids;
    for (Object* object : objects)
    {
        ids.push_back(object->GetInstanceID());
        Object::AddEvent(object, &RecordDestroyed, nullptr);
    }
    s_Destroyed.clear();
    s_LockHeld = true;

    ObjectDeleteBatch batch = CreateObjectDeleteBatch(4);
    ASSERT_NE(batch.objects, nullptr);
    EXPECT_EQ(batch.capacity, 4u);
    EXPECT_EQ(batch.count, 0u);
    // The slots are filled in a different order from creation. The expected ids[2], ids[0], ids[1]
    // therefore shows that slot order decides, and that the null in slot 1 leaves no entry.
    batch.objects[0] = objects[2];
    batch.objects[1] = nullptr;
    batch.objects[2] = objects[0];
    batch.objects[3] = objects[1];
    batch.count = 4;
    CommitObjectDeleteBatch(batch);
    EXPECT_EQ(batch.objects, nullptr);
    EXPECT_EQ(batch.count, 0u);
    EXPECT_EQ(s_Destroyed, (std::vector<int32_t>{ids[2], ids[0], ids[1]}));
    EXPECT_TRUE(s_LockHeld);
    EXPECT_FALSE(IsObjectRegistryLockedByCurrentThread());
    for (int32_t id : ids)
        EXPECT_FALSE(IsAlive(id));
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));

    ObjectDeleteBatch empty = CreateObjectDeleteBatch(0);
    CommitObjectDeleteBatch(empty); // nothing to do, nothing to free
}

TEST_F(ObjectDeleteBatchTest, DeleteByInstanceIDPassesOverAbsentAndRepeatedIDs)
{
    GraphAsset* first = Create<GraphAsset>();
    GraphAsset* second = Create<GraphAsset>();
    const Object* kept = Create<GraphAsset>();
    // Five IDs name only two live objects: -424242 and 0 match nothing, and the first ID comes
    // twice. The live count must drop by exactly 2.
    const int32_t ids[] = {first->GetInstanceID(), -424242, second->GetInstanceID(), first->GetInstanceID(), 0};
    const int32_t before = LiveObjectCount();
    DeleteObjectsByInstanceID(ids, 5);
    EXPECT_EQ(LiveObjectCount(), before - 2);
    EXPECT_FALSE(IsAlive(ids[0]));
    EXPECT_FALSE(IsAlive(ids[2]));
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    // A null array with a nonzero count, and a valid array with a count of zero, must both leave
    // the live count alone.
    DeleteObjectsByInstanceID(nullptr, 3);
    DeleteObjectsByInstanceID(ids, 0);
    EXPECT_EQ(LiveObjectCount(), before - 2);
}
