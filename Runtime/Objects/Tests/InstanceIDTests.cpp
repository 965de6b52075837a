/*
 * Checks how objects receive instance IDs, enter and leave the global ID map, and are found again
 * through it, by lookup, by type or by way of the loader. Each test starts from the state the
 * fixture sets up: an empty map, a runtime ID counter that gives -12 first, and m_Loader, which
 * plays the persistent loader and counts the calls it gets. Expected IDs are exact, so adding or
 * reordering a creation inside a test shifts the runtime IDs after it.
 */
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <vector>

using InstanceIDs = ObjectModelTest;

namespace
{
// With the default ID of 0 the object takes the next runtime ID; any other value is requested as
// the object's own ID and leaves the counter alone.
Object* ProduceEditorExtension(int32_t instanceID = 0, ObjectCreationMode mode = kRegisterNow)
{
    return Object::Produce(ClassID::EditorExtension, instanceID, kMemBaseObject, mode);
}
} // namespace

// The counter rests at -10 and moves down by 2 before an ID is handed out, so the first object
// gets -12 and the fourth -10 - 2 * 4 = -18.
TEST_F(InstanceIDs, RuntimeIDsStartAtMinusTwelveAndStepByTwo)
{
    // Every creation path draws from the same counter.
    Object* a = ProduceEditorExtension();
    Object* b = CreateFromCode<TestAsset>();
    Object* c = ProduceEditorExtension(0, kRegisterNoLock);
    Object* d = ProduceEditorExtension();
    EXPECT_EQ(a->GetInstanceID(), -12);
    EXPECT_EQ(b->GetInstanceID(), -14);
    EXPECT_EQ(c->GetInstanceID(), -16);
    EXPECT_EQ(d->GetInstanceID(), -18);
    for (Object* object : {a, b, c, d})
        EXPECT_EQ(Object::FindByInstanceID(object->GetInstanceID()), object);
}

// The counter holds the last ID given. At -50 it lies above the floor, is moved to -10000, and the
// next object gets -10002. At -12000 it is already below, so the next object simply gets -12002.
TEST_F(InstanceIDs, FloorRaisedTo10000LowersOnlyACounterAboveIt)
{
    struct Case
    {
        int objectsBefore; // runtime objects made before the raise
        int32_t expectedNextID;
    };
    // -10 - 2 * 20 = -50: lowered; -10 - 2 * 5995 = -12000: left alone.
    const Case cases[] = {{20, -10002}, {5995, -12002}};
    for (const Case& c : cases)
    {
        // Both cases run inside one test, so the fixture is restarted by hand to bring the counter
        // back. This order keeps the calls paired with the framework's own SetUp before the loop
        // and TearDown after it.
        TearDown();
        SetUp();
        // Destroying an object does not give its ID back, so the objects can go at once and only
        // their number moves the counter.
        for (int i = 0; i < c.objectsBefore; ++i)
            DestroySingleObject(ProduceEditorExtension());
        Object::RaiseRuntimeInstanceIDFloor();
        Object::RaiseRuntimeInstanceIDFloor(); // a second raise changes nothing
        Object* next = ProduceEditorExtension();
        EXPECT_EQ(next->GetInstanceID(), c.expectedNextID) << c.objectsBefore;
        EXPECT_EQ(ProduceEditorExtension()->GetInstanceID(), c.expectedNextID - 2);
    }
}

// The mode decides when the map entry is made, not whether the object has its ID and class: both
// are set even when registration is put off.
TEST_F(InstanceIDs, ProduceEntersObjectsByMode)
{
    Object* now = ProduceEditorExtension(100, kRegisterNow);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetInstanceID(), 100);
    EXPECT_EQ(now->GetRegisteredClassID(), ClassID::EditorExtension);
    EXPECT_EQ(Object::FindByInstanceID(100), now);

    Object* later = Object::Produce(TestDerivedAsset::kClassID, 102, kMemBaseObject, kRegisterLater);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetInstanceID(), 102);
    EXPECT_EQ(later->GetRegisteredClassID(), TestDerivedAsset::kClassID);
    EXPECT_EQ(Object::FindByInstanceID(102), nullptr);
    // Only this call makes the object visible to lookups; until then its ID 102 finds nothing.
    Object::RegisterInstanceIDLocked(later);
    EXPECT_EQ(Object::FindByInstanceID(102), later);

    // The registry lock is held by the caller around Produce, which is told by the mode not to
    // take it.
    LockObjectRegistry();
    Object* noLock = ProduceEditorExtension(104, kRegisterNoLock);
    UnlockObjectRegistry();
    EXPECT_EQ(Object::FindByInstanceIDLocked(104), noLock);

    // A given ID does not touch the runtime counter.
    EXPECT_EQ(ProduceEditorExtension()->GetInstanceID(), -12);
}

// A refusal is silent: nothing is logged and the map stays empty, so a null result is the caller's
// only sign.
TEST_F(InstanceIDs, ProduceRefusesUnknownClassesAndClassesWithoutFactory)
{
    ConsoleCapture capture;
    EXPECT_EQ(Object::Produce(ClassID::Object, 0, kMemBaseObject, kRegisterNow), nullptr);   // no factory
    EXPECT_EQ(Object::Produce(ClassID::Camera, 0, kMemBaseObject, kRegisterNow), nullptr);     // not registered
    EXPECT_EQ(Object::Produce(7, 0, kMemBaseObject, kRegisterNow), nullptr);                  // no such class
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_EQ(GetInstanceIDMap()->Size(), 0u);
}

// The second object is created although its ID is taken, but the map entry stays with the first.
// Destroying the second must therefore compare the object as well as the key; removal by key 200
// alone would make the first one unfindable.
TEST_F(InstanceIDs, DuplicateIDKeepsTheFirstObjectEvenWhenTheSecondIsDestroyed)
{
    Object* first = ProduceEditorExtension(200);
    Object* second = Object::Produce(TestAsset::kClassID, 200, kMemBaseObject, kRegisterNow);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Object::FindByInstanceID(200), first);
    DestroySingleObject(second);
    EXPECT_EQ(Object::FindByInstanceID(200), first);
}

TEST_F(InstanceIDs, DestroyedObjectLeavesNoTrace)
{
    Object* object = ProduceEditorExtension();
    // Copied out now because the object cannot be asked once it is destroyed.
    const int32_t instanceID = object->GetInstanceID();
    // The reference is built from the ID and looks the object up at each dereference, which is why
    // it yields null after the destroy and not a stale pointer.
    const PPtr<Object> reference(instanceID);
    EXPECT_EQ(reference.Dereference(), object);
    DestroySingleObject(object);
    EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    EXPECT_EQ(reference.Dereference(), nullptr);
    EXPECT_EQ(m_Loader.loadCalls, 0); // a runtime ID is never loaded
    EXPECT_EQ(GetInstanceIDMap()->Size(), 0u);
    // Destroying null is allowed and does nothing; clean-up loops can pass on a failed lookup.
    DestroySingleObject(nullptr);
}

// Runs the two halves of a destroy apart to look at the state between them. After the teardown the
// memory still exists, so the ID can be read as 0, and only DeleteWithoutTeardown ends the
// object's life.
TEST_F(InstanceIDs, TeardownClearsTheIDAndTheEntry)
{
    Object* object = ProduceEditorExtension();
    const int32_t instanceID = object->GetInstanceID();
    LockObjectRegistry();
    Object::TeardownBeforeDelete(object);
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(Object::FindByInstanceID(instanceID), nullptr);
    Object::DeleteWithoutTeardown(object);
    UnlockObjectRegistry();
}

// Results come in ascending ID order, not in order of creation: the objects are made as -12, 40,
// -14, 6 and listed as -14, -12, 6, 40.
TEST_F(InstanceIDs, FindObjectsOfTypeWalksDerivedClasses)
{
    Object* plain = ProduceEditorExtension();                                                // -12
    Object* asset = Object::Produce(TestAsset::kClassID, 40, kMemBaseObject, kRegisterNow);  // 40
    Object* derived = Object::Produce(TestDerivedAsset::kClassID, 0, kMemBaseObject, kRegisterNow); // -14
    Object* persistent = Object::Produce(TestDerivedAsset::kClassID, 6, kMemBaseObject, kRegisterNow);

    std::vector<Object*> all;
    EXPECT_EQ(Object::FindObjectsOfType(ClassID::Object, &all, true), 4);
    EXPECT_EQ(all, (std::vector<Object*>{derived, plain, persistent, asset}));

    // The 99 stays in front of -14, so only the appended part is sorted, and the returned 3 counts
    // new matches, not the vector's size.
    std::vector<int32_t> assetIDs{99}; // matches are appended
    EXPECT_EQ(Object::FindInstanceIDsOfType(TestAsset::kClassID, &assetIDs, true), 3);
    EXPECT_EQ(assetIDs, (std::vector<int32_t>{99, -14, 6, 40}));

    // A null output asks for the count alone. The last argument set to false limits the search to
    // the exact class.
    EXPECT_EQ(Object::FindObjectsOfType(TestDerivedAsset::kClassID, nullptr, false), 2);
    EXPECT_EQ(Object::FindObjectsOfType(ClassID::GameObject, nullptr, false), 0);
    // A class ID outside the valid range matches nothing and is not an error.
    EXPECT_EQ(Object::FindInstanceIDsOfType(-5, nullptr, true), 0);
}

// An entry becomes 0 when its object is in memory. ID 20 is listed twice and both places are
// cleared, while 22 has no object and stays.
TEST_F(InstanceIDs, ClearLoadedInstanceIDsKeepsOnlyMissingOnes)
{
    Object* loaded = ProduceEditorExtension(20);
    int32_t ids[] = {20, 22, loaded->GetInstanceID(), 0};
    LockObjectRegistry();
    ClearLoadedInstanceIDs(ids, 4);
    // A null array with a count, and an array with a count of 0, are both accepted and change
    // nothing.
    ClearLoadedInstanceIDs(nullptr, 3);
    ClearLoadedInstanceIDs(ids, 0);
    UnlockObjectRegistry();
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 22);
    EXPECT_EQ(ids[2], 0);
}

TEST_F(InstanceIDs, AvailabilityAsksTheLoaderForObjectsNotInMemory)
{
    m_Loader.AddStoredObject(30, TestAsset::kClassID);
    Object* live = ProduceEditorExtension();
    EXPECT_TRUE(IsInstanceIDAvailable(live->GetInstanceID()));
    EXPECT_TRUE(IsInstanceIDAvailable(30));
    EXPECT_FALSE(IsInstanceIDAvailable(32));
    // Without a loader only objects in memory count as available, so 30 changes from true to
    // false.
    SetPersistentObjectLoader(nullptr);
    EXPECT_FALSE(IsInstanceIDAvailable(30));
}

// Only an object marked persistent is reported to the loader when it is destroyed. The runtime
// object goes first and leaves no record, so the list is exactly {50}.
TEST_F(InstanceIDs, DestroyingAPersistentObjectForgetsItsFileMappingFirst)
{
    Object* persistent = ProduceEditorExtension(50);
    persistent->SetIsPersistent(true);
    Object* runtime = ProduceEditorExtension();
    DestroySingleObject(runtime);
    DestroySingleObject(persistent);
    EXPECT_EQ(m_Loader.forgotten, std::vector<int32_t>{50});
}

// Sets label, hide flags, persistence, temporary mark and class bits one after another and reads
// them back together, so a write that spills into a neighbouring field shows up.
TEST_F(InstanceIDs, FlagsWordKeepsItsFields)
{
    Object* object = KELTO_NEW(TestAsset, kMemTexture)(kMemTexture, kRegisterNow);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetRegisteredClassID(), 0); // class bits come with registration
    // 0x35 is 110101 in binary. Bits 4 and 5 are dropped, which leaves 101, or 0x5.
    object->SetHideFlags(0x35);
    EXPECT_EQ(object->GetHideFlags(), 0x5);
    object->SetIsPersistent(true);
    object->SetTemporaryMark(true);
    Object::AssignRuntimeInstanceID(object);
    EXPECT_EQ(object->GetRegisteredClassID(), TestAsset::kClassID);
    EXPECT_EQ(object->GetMemoryLabel(), kMemTexture);
    EXPECT_EQ(object->GetHideFlags(), 0x5);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_TRUE(object->GetTemporaryMark());
    EXPECT_EQ(object->GetClassName(), "TestAsset");
    // With the mark cleared the destroy no longer tells the loader, so the forgotten list stays
    // empty.
    object->SetIsPersistent(false);
    DestroySingleObject(object);
    EXPECT_TRUE(m_Loader.forgotten.empty());
}

TEST_F(InstanceIDs, MapStartsWith131072BucketsAndRefusesReservedKeys)
{
    ConsoleCapture capture;
    InstanceIDMap& map = *GetInstanceIDMap();
    EXPECT_EQ(map.BucketCount(), InstanceIDMap::kInitialBucketCount);
    // These two keys mark buckets without a live entry, so a search for them must give null and
    // never match such a bucket.
    EXPECT_EQ(map.Find(InstanceIDMap::kEmptyKey), nullptr);
    EXPECT_EQ(map.Find(InstanceIDMap::kDeletedKey), nullptr);

    // The IDs -1 and -2 still yield an object, but it is not entered in the map and each logs one
    // line, hence the count of 2 below.
    for (int32_t reserved : {0, -1, -2})
    {
        Object* reservedID = Object::Produce(TestAsset::kClassID, reserved, kMemBaseObject, kRegisterNoLock);
        if (reserved == 0) // 0 means "take a runtime ID"
            EXPECT_EQ(reservedID->GetInstanceID(), -12);
        else
        {
            EXPECT_EQ(Object::FindByInstanceID(reserved), nullptr);
            // This object is not in the map, so a clean-up that walks the map would not reach it;
            // the test deletes it itself.
            Object::DeleteObject(reservedID);
        }
    }
    EXPECT_EQ(capture.Count("cannot be entered in the instance-ID map"), 2);
}

// On the main thread this lookup takes the ordinary loading path, so loadCalls rises and
// anyThreadLoadCalls stays 0.
TEST_F(InstanceIDs, AnyThreadLookupOnTheMainThreadLoadsLikeAReference)
{
    m_Loader.AddStoredObject(60, TestAsset::kClassID);
    Object* loaded = Object::FindOrLoadByInstanceIDAnyThread(60);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(m_Loader.loadCalls, 1);
    EXPECT_EQ(m_Loader.anyThreadLoadCalls, 0);
    // The object is in memory now, so the second lookup returns it without another load.
    EXPECT_EQ(Object::FindOrLoadByInstanceIDAnyThread(60), loaded);
    EXPECT_EQ(m_Loader.loadCalls, 1);
    EXPECT_EQ(Object::FindOrLoadByInstanceIDAnyThread(0), nullptr);
}
