/*
 * Runs PersistentManager against small files that DataBuilder writes for each case. A stored
 * object is known by its file and its local ID; the remapper turns this pair into the instance ID
 * by which the rest of the program finds the object. Objects are loaded either at once, on
 * request, or by a threaded load that leaves them in a queue until an integration call registers
 * and wakes them. ID checks such as the first one being 2 need a remapper that no earlier test has
 * used.
 */
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/LoadAwakeQueue.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

using PersistentManagerTest = PersistentTest;

namespace
{
// Asks for the manager on each call instead of keeping a reference. It dereferences the result
// unchecked, so a manager must exist.
PersistentManager& Manager() { return *GetPersistentManager(); }
} // namespace

TEST_F(PersistentManagerTest, PathsMatchIgnoringCapitalsAndKeepTheirFirstSpelling)
{
    const int32_t index = Manager().InsertPathName("Level0", true);
    EXPECT_EQ(Manager().InsertPathName("lEVEL0", false), index);
    // With false the call only looks up and gives -1 for an unknown path. It adds nothing, as the
    // later insertion shows by getting the very next index.
    EXPECT_EQ(Manager().InsertPathName("other", false), -1);
    EXPECT_EQ(Manager().PathIDToPathName(index), "Level0");
    EXPECT_EQ(Manager().InsertPathName("other", true), index + 1);
}

// New keys get even IDs in steps of two, 2 and then 4, and a known key gets its old ID back. A
// negative file index gives the null ID 0.
TEST_F(PersistentManagerTest, InstanceIDsForKeys)
{
    InstanceIDRemapper& remapper = Manager().GetRemapper();
    const int32_t first = remapper.KeyToInstanceID({0, 7});
    EXPECT_EQ(first, 2);
    EXPECT_EQ(remapper.KeyToInstanceID({0, 7}), first);
    EXPECT_EQ(remapper.KeyToInstanceID({0, 8}), 4);
    EXPECT_EQ(remapper.KeyToInstanceID({-1, 5}), 0);
    SerializedObjectKey key;
    ASSERT_TRUE(remapper.InstanceIDToKey(4, key));
    EXPECT_EQ(key, (SerializedObjectKey{0, 8}));
    remapper.RemoveInstanceID(4);
    EXPECT_FALSE(remapper.InstanceIDToKey(4, key));
    // A failed lookup resets the output, so the caller does not keep the {0, 8} from the lookup
    // before.
    EXPECT_EQ(key, (SerializedObjectKey{-1, 0}));

    // The next ID is stored as the last one used: raised from 40 to 10000, it hands out 10002. A
    // value already above the floor, 12000, is kept and leads to 12002.
    remapper.SetNextID(40);
    Manager().RaiseInstanceIDFloor();
    EXPECT_EQ(remapper.KeyToInstanceID({1, 1}), 10002);
    remapper.SetNextID(12000);
    Manager().RaiseInstanceIDFloor();
    EXPECT_EQ(remapper.KeyToInstanceID({1, 2}), 12002);
}

TEST_F(PersistentManagerTest, ReferencesConvertRelativeToTheActiveFile)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    const int32_t level = Manager().InsertPathName("level0", true);
    ASSERT_NE(Manager().OpenFileIfNeeded(level)->file, nullptr);
    const int32_t shared = Manager().InsertPathName("sharedassets0.assets", false);
    ASSERT_GE(shared, 0);

    // File IDs mean something only relative to the active file, so each conversion below depends
    // on this push.
    Manager().PushActiveNameSpace(level);
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(1, 0), 0);
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(7, 1), 0); // the level lists one file
    const int32_t sharedAsset = Manager().FileAndPathIDToInstanceID(1, 2);
    EXPECT_EQ(sharedAsset, Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2));
    // Set to -1 so that the results checked below must have been written by the call.
    int32_t fileID = -1;
    int32_t pathID = -1;
    Manager().InstanceIDToFileAndPathID(sharedAsset, fileID, pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 2);

    // A file the level does not reference yet becomes its next external file.
    const int32_t elsewhere = Manager().GetInstanceIDFromPathAndFileID("sharedassets1.assets", 4);
    Manager().InstanceIDToFileAndPathID(elsewhere, fileID, pathID);
    EXPECT_EQ(fileID, 2);
    EXPECT_EQ(pathID, 4);
    SerializedFile* file = Manager().OpenFileIfNeeded(level)->file;
    // Asserted before indexing. File ID 2 is entry 1 of this list, since file ID 1 stands for the
    // first external file.
    ASSERT_EQ(file->GetExternalRefs().size(), 2u);
    EXPECT_EQ(file->GetExternalRefs()[1].pathName, "sharedassets1.assets");
    // The new entry works in the other direction as well: the pair just given out leads back to
    // the same instance ID.
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(2, 4), elsewhere);
    Manager().PopActiveNameSpace();

    // Without an active file nothing converts.
    EXPECT_EQ(Manager().FileAndPathIDToInstanceID(0, 1), 0);
}

TEST_F(PersistentManagerTest, PathRemapKeepsTheFirstReplacement)
{
    // The second call names the same path in other capitals and must not replace the first target.
    Manager().SetPathRemap("Library/Kelto Default Resources", "/opt/first");
    Manager().SetPathRemap("library/kelto default resources", "/opt/second");
    EXPECT_EQ(Manager().RemapToAbsolutePath("LIBRARY/kelto default resources"), "/opt/first");
    Manager().SetPathRemap("library/kelto default resources", "");
    // With no replacement in force, the path is taken relative to the fixture's folder, in the
    // spelling of the request.
    EXPECT_EQ(Manager().RemapToAbsolutePath("library/kelto default resources"),
              m_Folder / "library/kelto default resources");
    EXPECT_TRUE(IsBuiltinResourceFile("Library/Kelto_Web_Old"));
    EXPECT_FALSE(IsBuiltinResourceFile("library/other"));
}

TEST_F(PersistentManagerTest, UnloadStreamsKeepsMemoryFiles)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    std::vector<uint8_t> bytes;
    LoadTestAsset* asset = NewAsset(5);
    builder.AddFile("memory");
    builder.AddObject("memory", *asset);
    ASSERT_TRUE(builder.BuildFile("memory", bytes));
    // The stream is handed over in whole blocks, so the built file, which has to fit into one, is
    // padded with zeros to the block size.
    bytes.resize(SerializedFile::kMemoryBlockSize);
    uint8_t* blocks[1] = {bytes.data()};

    // Opens two files from disk, which are the 2 in the message below; the memory file is the 1
    // that stays loaded.
    EXPECT_NE(Manager().GetSerializedFile("level0"), nullptr);
    EXPECT_NE(Manager().GetSerializedFile("sharedassets0.assets"), nullptr);
    ASSERT_TRUE(Manager().LoadExternalStream("memory", blocks, 0, bytes.size()));
    EXPECT_TRUE(Manager().IsMemoryStream("memory"));
    ConsoleCapture console;
    Manager().UnloadStreams();
    EXPECT_EQ(console.Text(),
              "Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n");
    EXPECT_FALSE(Manager().IsStreamLoaded("level0"));
    EXPECT_TRUE(Manager().IsStreamLoaded("memory"));

    // Objects of closed files are read again on request.
    LoadTestAsset* level = Load("level0", 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->m_Strong->m_Value, 10);

    // Unloading by name removes a memory file too, though the general unload above spared it.
    Manager().UnloadStream("memory");
    EXPECT_FALSE(Manager().IsMemoryStream("memory"));
    EXPECT_FALSE(Manager().IsStreamLoaded("memory"));
}

// A block of zeros is not accepted as a file. The refusal must leave no trace, neither as a memory
// stream nor as a loaded one.
TEST_F(PersistentManagerTest, RefusedMemoryStreamKeepsNothing)
{
    std::vector<uint8_t> bytes(SerializedFile::kMemoryBlockSize, 0);
    uint8_t* blocks[1] = {bytes.data()};
    EXPECT_FALSE(Manager().LoadExternalStream("broken", blocks, 0, 64));
    EXPECT_FALSE(Manager().IsMemoryStream("broken"));
    EXPECT_FALSE(Manager().IsStreamLoaded("broken"));
}

TEST_F(PersistentManagerTest, ForgetReloadAndAvailability)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    LoadTestAsset* shared = Load("sharedassets0.assets", 1);
    ASSERT_NE(shared, nullptr);
    const int32_t id = shared->GetInstanceID();
    EXPECT_TRUE(Manager().IsObjectAvailable(id));
    // The manager hands out an instance ID even for an object or a file that does not exist, so
    // having an ID does not prove that the object is available.
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 9)));
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("missing", 1)));

    // Changes the object in memory only; the reload has to bring back the stored 10 in this same
    // object, not in a new one.
    shared->m_Value = 99;
    AwakeLog().clear();
    EXPECT_TRUE(Manager().ReloadFromDisk(shared));
    EXPECT_EQ(shared->m_Value, 10);
    ASSERT_EQ(AwakeLog().size(), 1u);
    // Reloading wakes the object exactly once and keeps its instance ID.
    EXPECT_EQ(AwakeLog()[0], std::make_pair(id, static_cast<int32_t>(kAwakeLoadedOnDemand)));

    // A runtime object is left alone.
    LoadTestAsset* runtime = NewAsset(1);
    Manager().ForgetObject(runtime->GetInstanceID(), true);
    EXPECT_FALSE(runtime->IsPersistent());
    ConsoleCapture console;
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_TRUE(console.Contains("Trying to reload asset from disk that is not stored on disk"));

    // Forgetting with removal marks the object destroyed in its file.
    Manager().ForgetObject(id, true);
    // The object itself is still alive and can be used; it has only lost its tie to the file.
    EXPECT_FALSE(shared->IsPersistent());
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1)));
    EXPECT_FALSE(Manager().GetSerializedFile("sharedassets0.assets")->IsAvailable(1));
}

TEST_F(PersistentManagerTest, ThreadedLevelLoadUsesAPreallocatedRange)
{
    DataBuilder builder;
    builder.AddFile("level1");
    for (int32_t localID : {1, 2, 5})
        builder.AddObject("level1", *NewAsset(localID * 100), localID);
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path()));
    // Removes the objects the file was built from, so those found later must come from the load.
    DestroyAllObjects();

    Manager().GetRemapper().SetNextID(10000);
    const int32_t localIDs[] = {1, 2, 5};
    std::vector<int32_t> ids;
    // Starts at -1 so that the final 1.0 must have been written during the load.
    float progressValue = -1.0f;
    LoadProgress progress{&progressValue, 1.0f, 3.0f, 0.0f};
    EXPECT_FALSE(Manager().LoadFileCompletelyThreaded("level1", localIDs, ids, 3, true, &progress));
    // The IDs follow 10002 + 2 * local ID: 1 gives 10004, 2 gives 10006 and 5 gives 10012. The
    // gaps in the local IDs stay as gaps in the range, and the next ID ends at the highest one
    // used.
    EXPECT_EQ(ids, (std::vector<int32_t>{10004, 10006, 10012}));
    EXPECT_EQ(Manager().GetRemapper().GetNextID(), 10012);
    EXPECT_FLOAT_EQ(progressValue, 1.0f);
    SerializedObjectKey key;
    // These IDs are not entered in the remapper, which fits the object not being persistent after
    // integration.
    EXPECT_FALSE(Manager().GetRemapper().InstanceIDToKey(10006, key));

    // Read but not yet in the map; integration registers and wakes them.
    EXPECT_EQ(Object::FindByInstanceID(10006), nullptr);
    EXPECT_TRUE(Manager().HasObjectsToIntegrate());
    Manager().IntegrateThreadedObjects(0.0f); // integration not allowed yet
    EXPECT_TRUE(Manager().HasObjectsToIntegrate());
    // Integrates everything although integration has not been allowed; only the budgeted call
    // above is held back by that.
    Manager().IntegrateAllThreadedObjects();
    EXPECT_FALSE(Manager().HasObjectsToIntegrate());
    LoadTestAsset* second = static_cast<LoadTestAsset*>(Object::FindByInstanceID(10006));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Value, 200);
    EXPECT_FALSE(second->IsPersistent());
    // The part of waking done for threaded loads happened exactly once, apart from the main-thread
    // wake recorded in AwakeLog.
    EXPECT_EQ(second->threadedAwakeCount, 1);
    ASSERT_EQ(AwakeLog().size(), 3u);
    EXPECT_EQ(AwakeLog()[0], std::make_pair(10004, static_cast<int32_t>(kAwakeThreadedLoad)));
    EXPECT_EQ(AwakeLog()[2], std::make_pair(10012, static_cast<int32_t>(kAwakeThreadedLoad)));
}

TEST_F(PersistentManagerTest, BudgetedIntegrationStallsOnAnIncompleteEntry)
{
    DataBuilder builder;
    WriteCrossFileScene(builder, 9);
    const int32_t shared1 = Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1);
    const int32_t shared2 = Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 2);
    // Queued first and not completed, this entry blocks those behind it. The reference is used
    // again after more entries are queued, so queuing must not move existing entries.
    PersistentManager::IntegrationEntry& blocker = Manager().QueueForIntegration(777);
    const int32_t ids[] = {shared1, shared2};
    Manager().LoadObjectsThreaded(ids, 2, nullptr);
    EXPECT_NE(Manager().FindQueuedObject(shared2), nullptr);

    ConsoleCapture console;
    Manager().SetAllowIntegration(true);
    Manager().IntegrateThreadedObjects(10.0f);
    EXPECT_TRUE(console.Contains("Stalling Integration because ThreadAwake for object is not completed"));
    // Even a generous budget does not get past the blocker, so the order of the queue is kept.
    EXPECT_EQ(Object::FindByInstanceID(shared1), nullptr);

    // A main-thread request takes the completed object out of turn.
    LoadTestAsset* loaded = PPtr<LoadTestAsset>(shared2).Dereference();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_Value, 20);
    EXPECT_EQ(Object::FindByInstanceID(shared2), loaded);

    // With the blocker done, a budget of 0 still activates at least one entry.
    blocker.completed = true;
    // At one entry per call, two calls are enough for the blocker and the first shared asset. The
    // third call clears what may be left before the queue is checked to be empty.
    Manager().IntegrateThreadedObjects(0.0f);
    Manager().IntegrateThreadedObjects(0.0f);
    EXPECT_NE(Object::FindByInstanceID(shared1), nullptr);
    Manager().IntegrateThreadedObjects(0.0f);
    EXPECT_FALSE(Manager().HasObjectsToIntegrate());

    // A separate check: a LoadProgress with only its output set reports 1 after a single step.
    LoadProgress empty;
    float value = 0.0f;
    empty.output = &value;
    empty.Step();
    EXPECT_EQ(value, 1.0f);
}
