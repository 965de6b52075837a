/*
 * Checks how references held as instance IDs turn into objects, through PPtr, through
 * LazyObjectReference and through the free functions that forward to the loader. An object already
 * in memory is found by its ID; a positive ID that is not in memory goes to the loader, while zero
 * and negative runtime IDs do not. The load count of m_Loader shows which of these paths a lookup
 * took, so the order of the lookups within a test matters.
 */
#include "Runtime/Objects/LazyObjectReference.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/PersistentObjectLoader.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

using PersistentReferences = ObjectModelTest;

TEST_F(PersistentReferences, NullReferenceNeverAsksTheLoader)
{
    const PPtr<TestAsset> empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ(empty.Dereference(), nullptr);
    EXPECT_EQ(LoadPersistentObject(0), nullptr);
    EXPECT_EQ(m_Loader.loadCalls, 0);
}

TEST_F(PersistentReferences, UnloadedObjectIsLoadedOnceThenFoundInTheMap)
{
    m_Loader.AddStoredObject(1234, TestDerivedAsset::kClassID);
    const PPtr<TestAsset> reference(1234);
    TestAsset* loaded = reference.Dereference();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(m_Loader.loadCalls, 1);
    EXPECT_EQ(loaded->GetInstanceID(), 1234);
    EXPECT_EQ(loaded->GetClassID(), TestDerivedAsset::kClassID);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded->lastAwakeMode, kAwakeLoadedOnDemand);

    // The object is registered by now, so the further accesses find it in memory and the load
    // count stays at 1.
    EXPECT_EQ(reference.Dereference(), loaded);
    EXPECT_EQ(static_cast<TestAsset*>(reference), loaded);
    EXPECT_EQ(reference->GetInstanceID(), 1234);
    EXPECT_EQ(m_Loader.loadCalls, 1);

    // A reference to a base class accepts the derived object; copying up keeps the ID.
    const PPtr<Object> asObject = reference;
    EXPECT_EQ(asObject.Dereference(), loaded);
}

TEST_F(PersistentReferences, MissingObjectsGiveNull)
{
    EXPECT_EQ(PPtr<TestAsset>(1236).Dereference(), nullptr); // no file holds it
    // A load that finds nothing counts as a call too. The next lookup leaves the count alone,
    // because a negative ID is not passed on.
    EXPECT_EQ(m_Loader.loadCalls, 1);
    EXPECT_EQ(PPtr<TestAsset>(-40).Dereference(), nullptr); // runtime ID: gone for good
    EXPECT_EQ(m_Loader.loadCalls, 1);
    // With the loader detached, ID 1238 can't be reached even though it is stored.
    SetPersistentObjectLoader(nullptr);
    m_Loader.AddStoredObject(1238, TestAsset::kClassID);
    EXPECT_EQ(PPtr<TestAsset>(1238).Dereference(), nullptr);
}

TEST_F(PersistentReferences, ObjectOfAnotherClassIsNotHandedOutAsTheReferencedType)
{
    ConsoleCapture capture;
    Object* plain = Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kRegisterNow);
    const PPtr<TestAsset> wrongType(plain->GetInstanceID());
    EXPECT_EQ(wrongType.Dereference(), nullptr);
    // The text contains the ID -12, which the first runtime object of the test receives, so
    // creating another object ahead of it would change the message.
    EXPECT_TRUE(capture.Contains("Reference to instance -12 expects class TestAsset but the object is of class EditorExtension"));
    EXPECT_EQ(PPtr<Object>(plain->GetInstanceID()).Dereference(), plain);
    EXPECT_EQ(PPtr<EditorExtension>(plain->GetInstanceID()).Dereference(), plain);
}

TEST_F(PersistentReferences, LazyReferenceResolvesOnceAndKeepsTheAddress)
{
    m_Loader.AddStoredObject(1234, TestAsset::kClassID);
    LazyObjectReference lazy;
    lazy.SetInstanceID(1234);
    EXPECT_FALSE(lazy.IsResolved());
    EXPECT_EQ(lazy.GetInstanceID(), 1234);
    Object* object = lazy.Resolve();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(lazy.IsResolved());
    EXPECT_EQ(lazy.Resolve(), object);
    EXPECT_EQ(lazy.GetInstanceID(), 1234);
    EXPECT_EQ(m_Loader.loadCalls, 1);

    Object* runtime = CreateFromCode<TestAsset>();
    LazyObjectReference negative;
    negative.SetInstanceID(runtime->GetInstanceID());
    EXPECT_EQ(negative.GetInstanceID(), -12);
    EXPECT_EQ(negative.Resolve(), runtime);

    LazyObjectReference gone;
    gone.SetInstanceID(-500);
    EXPECT_EQ(gone.Resolve(), nullptr);
    // A failed attempt also counts as resolved: the state tells that the lookup is over, not that
    // an object was found.
    EXPECT_TRUE(gone.IsResolved());
    LazyObjectReference null;
    null.SetInstanceID(0);
    // Zero needs no lookup, so the reference is resolved before Resolve is called.
    EXPECT_TRUE(null.IsResolved());
    EXPECT_EQ(null.Resolve(), nullptr);
}

TEST_F(PersistentReferences, FileTranslationForwardsToTheLoader)
{
    int32_t fileID = -1, pathID = -1;
    InstanceIDToFileAndPathID(88, fileID, pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 44);
    EXPECT_EQ(FileAndPathIDToInstanceID(1, 44), 88);
    SetPersistentObjectLoader(nullptr);
    InstanceIDToFileAndPathID(88, fileID, pathID);
    // The variables still hold 1 and 44 from the first call, so the zeros show that both are
    // written without a loader.
    EXPECT_EQ(fileID, 0);
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(FileAndPathIDToInstanceID(1, 44), 0);
}
