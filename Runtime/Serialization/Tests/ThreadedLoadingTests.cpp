// Objects read on a real loading thread and integrated on the main thread:
// over several frames within the time slice, all at once, and under the
// races the hand-over must survive.
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/LoadingSignal.h"
#include "Runtime/Serialization/PersistentManager.h"
#include "Runtime/Serialization/PreloadFileOperation.h"
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Time/MonotonicClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// RunFrames and the slice test count on this number: 10 assets at no more than 3 wakes a frame
// need at least 4 frames.
constexpr int32_t kAssetCount = 10;
const char kAssetFile[] = "sharedassets0.assets";

// Every wake costs one virtual millisecond: integration budgets count wakes.
class AwakeCostClock : public MonotonicClock
{
public:
    // Time stands still unless an object wakes, so sleeps and a slow machine use up no budget.
    // After 3 wakes the clock reads 0.003.
    double GetSeconds() const override { return static_cast<double>(AwakeLog().size()) * 0.001; }
};

// Upper bound on frames, so a hand-over fault fails the test instead of hanging it.
constexpr int kMaxFrames = 20000;

// WriteAssetFile fills m_IDs and RunFrames fills m_Progress; the Expect helpers only compare
// against them. A test therefore writes the file first. With m_IDs left empty, an empty awake log
// would match it.
class ThreadedLoadingTest : public PersistentTest
{
protected:
    // kAssetCount assets, local IDs 1.., values 100 + local ID; each holds the
    // one before it strongly.
    void WriteAssetFile()
    {
        // ASSERT_* leaves only the function it stands in, so a failure here ends the helper and
        // the test body still goes on.
        DataBuilder builder;
        ASSERT_TRUE(builder.AddFile(kAssetFile));
        LoadTestAsset* previous = nullptr;
        for (int32_t localID = 1; localID <= kAssetCount; ++localID)
        {
            LoadTestAsset* asset = NewAsset(100 + localID, "asset");
            // The chain runs from the last asset down to the first, whose reference is null.
            // Loading the first alone thus brings in nothing else, which the tests expecting a
            // single wake rely on.
            asset->m_Strong = previous;
            ASSERT_EQ(builder.AddObject(kAssetFile, *asset, localID), localID);
            previous = asset;
        }
        ASSERT_TRUE(builder.WriteFiles(m_Folder.Path())) << builder.GetError();
        DestroyAllObjects();
        // IDs are asked for in local ID order, so m_IDs[i] belongs to local ID i + 1 and to the
        // value 101 + i.
        for (int32_t localID = 1; localID <= kAssetCount; ++localID)
            m_IDs.push_back(GetPersistentManager()->GetInstanceIDFromPathAndFileID(kAssetFile, localID));
    }

    // Runs frames until the operation is done; returns the wakes per frame.
    std::vector<size_t> RunFrames(PreloadQueue& queue, const AsyncOperation& operation)
    {
        std::vector<size_t> wakesPerFrame;
        for (int frame = 0; frame < kMaxFrames && !operation.IsDone(); ++frame)
        {
            // The log only grows during a frame, so the difference in its size around the update
            // is the number of wakes of that frame.
            const size_t before = AwakeLog().size();
            queue.UpdatePreloading();
            wakesPerFrame.push_back(AwakeLog().size() - before);
            // Below, the log's size serves as the index of the first asset not yet woken, which
            // works because the assets wake in m_IDs order. After 3 wakes, m_IDs[3] to m_IDs[9]
            // must not be found.
            m_Progress.push_back(operation.GetProgress());
            // Nothing may be found in the map before it is woken.
            for (size_t i = AwakeLog().size(); i < m_IDs.size(); ++i)
                EXPECT_EQ(Object::FindByInstanceID(m_IDs[i]), nullptr);
            // Gives the loading thread time to read; without a pause the frames could run out
            // before the file is in.
            Thread::Sleep(0.001);
        }
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a vector cannot do.
        EXPECT_TRUE(operation.IsDone());
        // Taken once more after the loop, so there is a sample even when the operation was done
        // before the first frame.
        m_Progress.push_back(operation.GetProgress());
        return wakesPerFrame;
    }

    // Equal sizes together with a match at each index prove that no object was woken twice, left
    // out or woken out of turn.
    void ExpectAllIntegratedOnceInOrder()
    {
        // Fatal, since the loop indexes the log by positions of m_IDs.
        ASSERT_EQ(AwakeLog().size(), m_IDs.size());
        for (size_t i = 0; i < m_IDs.size(); ++i)
        {
            EXPECT_EQ(AwakeLog()[i], std::make_pair(m_IDs[i], static_cast<int32_t>(kAwakeThreadedLoad)));
            auto* asset = static_cast<LoadTestAsset*>(Object::FindByInstanceID(m_IDs[i]));
            ASSERT_NE(asset, nullptr);
            // Index 0 is local ID 1, written with the value 101.
            EXPECT_EQ(asset->m_Value, 101 + static_cast<int32_t>(i));
            EXPECT_EQ(asset->threadedAwakeCount, 1);
            EXPECT_TRUE(asset->IsPersistent());
            if (i > 0)
            {
                // The reference must lead to the predecessor's instance ID in this run; the first
                // asset has no predecessor and is skipped.
                EXPECT_EQ(asset->m_Strong.GetInstanceID(), m_IDs[i - 1]);
            }
        }
        EXPECT_FALSE(GetPersistentManager()->HasObjectsToIntegrate());
    }

    // Progress never goes back and ends at 1.
    void ExpectProgressGrewToOne()
    {
        ASSERT_FALSE(m_Progress.empty());
        // Equal neighbours count as sorted, so frames in which nothing advanced are accepted.
        EXPECT_TRUE(std::is_sorted(m_Progress.begin(), m_Progress.end()));
        EXPECT_EQ(m_Progress.back(), 1.0f);
    }

    std::vector<int32_t> m_IDs;
    std::vector<float> m_Progress;
};

TEST_F(ThreadedLoadingTest, FileLoadedOnTheLoadingThreadIntegratesOverSeveralFramesWithinTheSlice)
{
    WriteAssetFile();
    AwakeCostClock clock;
    // Installed before the queue is made. Locals go in reverse order, so the queue is gone before
    // the real clock returns.
    ScopedMonotonicClock installed(clock);
    PreloadQueue queue;
    queue.SetIntegrationTimeSlice(0.0025f); // the third wake of a frame passes the slice

    auto* operation = new PreloadFileOperation(kAssetFile, PreloadFileOperation::Integration::OverFrames);
    queue.AddToQueue(*operation);
    const std::vector<size_t> wakes = RunFrames(queue, *operation);

    ExpectAllIntegratedOnceInOrder();
    ExpectProgressGrewToOne();
    EXPECT_EQ(operation->GetInstanceIDs(), m_IDs);
    EXPECT_FALSE(operation->FileOpenFailed());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    size_t framesWithWakes = 0;
    for (size_t count : wakes)
    {
        // Two wakes cost 0.002, still under the slice of 0.0025; the third brings 0.003 and ends
        // the frame's work. A slice checked too late would show up here as a fourth wake.
        EXPECT_LE(count, 3u);
        framesWithWakes += count != 0 ? 1 : 0;
    }
    EXPECT_GE(framesWithWakes, 4u); // 10 wakes, at most 3 a frame
    operation->Release();
}

TEST_F(ThreadedLoadingTest, FileLoadedOnTheLoadingThreadIntegratesAllAtOnceInOneStep)
{
    WriteAssetFile();
    AwakeCostClock clock;
    ScopedMonotonicClock installed(clock);
    PreloadQueue queue;
    // A slice of zero would be used up by the first wake, so ten wakes in one frame show that this
    // mode does not split its work by the slice.
    queue.SetIntegrationTimeSlice(0.0f);

    auto* operation = new PreloadFileOperation(kAssetFile, PreloadFileOperation::Integration::AllAtOnce);
    queue.AddToQueue(*operation);
    const std::vector<size_t> wakes = RunFrames(queue, *operation);

    ExpectAllIntegratedOnceInOrder();
    ExpectProgressGrewToOne();
    EXPECT_EQ(std::count(wakes.begin(), wakes.end(), size_t(kAssetCount)), 1);
    // Together with the line above: one frame woke all ten and the others woke none. The cast
    // matches the signed result of std::count.
    EXPECT_EQ(std::count(wakes.begin(), wakes.end(), size_t(0)), static_cast<long>(wakes.size()) - 1);
    operation->Release();
}

TEST_F(ThreadedLoadingTest, LoadThatMustCompleteNextFrameIsDoneAfterOneFrame)
{
    WriteAssetFile();
    PreloadQueue queue;
    auto* operation = new PreloadFileOperation(kAssetFile, PreloadFileOperation::Integration::OverFrames);
    // Set before the operation is queued, as the loading thread may pick it up from then on.
    operation->SetMustCompleteNextFrame(true);
    queue.AddToQueue(*operation);
    // A single update, with no sleep and no retry: it has to wait for the reading and then wake
    // all the assets before it returns.
    queue.UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    ExpectAllIntegratedOnceInOrder();
    operation->Release();
}

TEST_F(ThreadedLoadingTest, MissingFileCompletesAsFailed)
{
    PreloadQueue queue;
    auto* operation = new PreloadFileOperation("nothing.assets", PreloadFileOperation::Integration::OverFrames);
    queue.AddToQueue(*operation);
    for (int frame = 0; frame < kMaxFrames && !operation->IsDone(); ++frame)
    {
        queue.UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // A failed open still ends in IsDone, so a caller looping on it gets out and then asks
    // FileOpenFailed.
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->FileOpenFailed());
    EXPECT_TRUE(operation->GetInstanceIDs().empty());
    operation->Release();
}

// The ids are filled in before the thread starts and are only read after that; the atomic flag is
// what the two threads share while both run.
struct LoaderThreadArgs
{
    std::vector<int32_t> ids;
    std::atomic<bool> finished{false};
};

void* LoadIDsOnThread(void* data)
{
    auto* args = static_cast<LoaderThreadArgs*>(data);
    // One at a time, so the main thread meets entries still being read.
    for (int32_t id : args->ids)
        GetPersistentManager()->LoadObjectsThreaded(&id, 1, nullptr);
    // Stored after the last load, so whoever sees true knows that the thread reads nothing more.
    args->finished.store(true);
    return nullptr;
}

TEST_F(ThreadedLoadingTest, IntegratingAllWhileTheThreadReadsTakesEveryObjectExactlyOnce)
{
    WriteAssetFile();
    LoaderThreadArgs args;
    args.ids = m_IDs;
    Thread loader;
    loader.SetName("LoaderTest");
    loader.Run(&LoadIDsOnThread, &args);
    // Integrate while the thread reads, so the main thread meets entries in
    // every state; then, the thread gone, take what it read last.
    EXPECT_TRUE(WaitFor([&] {
        // An object can be queued between this call and the look at the flag. The pass after
        // WaitForExit picks up such a late one.
        GetPersistentManager()->IntegrateAllThreadedObjects();
        return args.finished.load();
    })) << "the loading thread did not finish";
    // The thread works on args, a local of this test, so it must have ended before the test
    // returns.
    loader.WaitForExit();
    GetPersistentManager()->IntegrateAllThreadedObjects();
    EXPECT_FALSE(GetPersistentManager()->HasObjectsToIntegrate());
    ASSERT_EQ(AwakeLog().size(), m_IDs.size());
    std::vector<int32_t> woken;
    for (const auto& [id, mode] : AwakeLog())
    {
        EXPECT_EQ(mode, kAwakeThreadedLoad);
        woken.push_back(id);
    }
    // Wake order depends on timing here, so only the set is compared. That needs m_IDs to be
    // ascending itself. An object taken twice already fails the size check above.
    std::sort(woken.begin(), woken.end());
    EXPECT_EQ(woken, m_IDs);
    for (int32_t id : m_IDs)
        EXPECT_NE(Object::FindByInstanceID(id), nullptr);
}

TEST_F(ThreadedLoadingTest, RepeatedIDsInOneBatchAreReadOnce)
{
    WriteAssetFile();
    // One ID repeated and one null ID: four entries, but only two objects to read.
    const int32_t ids[] = {m_IDs[0], m_IDs[1], m_IDs[0], 0};
    std::atomic<float> value{0.0f};
    LoadProgress progress{&value, 1.0f, 4.0f, 0.0f};
    GetPersistentManager()->LoadObjectsThreaded(ids, 4, &progress);
    // Entries that need no reading count as steps too. If the repeat or the 0 were left out,
    // progress would stop short of 1.
    EXPECT_EQ(progress.stepsDone, 4.0f);
    EXPECT_EQ(value.load(), 1.0f);

    const int32_t localIDs[] = {3, 3};
    std::vector<int32_t> out;
    EXPECT_FALSE(GetPersistentManager()->LoadFileCompletelyThreaded(kAssetFile, localIDs, out, 2, false, nullptr));
    // There is one output slot for each requested local ID, so a repeat gives the same instance ID
    // twice even though the object is read once.
    EXPECT_EQ(out, (std::vector<int32_t>{m_IDs[2], m_IDs[2]}));

    GetPersistentManager()->IntegrateAllThreadedObjects();
    // Six requests in the two calls come down to three objects. The third asset's reference, the
    // second asset, was already queued and adds no wake.
    ASSERT_EQ(AwakeLog().size(), 3u);
    EXPECT_EQ(AwakeLog()[0].first, m_IDs[0]);
    EXPECT_EQ(AwakeLog()[1].first, m_IDs[1]);
    EXPECT_EQ(AwakeLog()[2].first, m_IDs[2]);
}

// The loading thread looks in the registry, then asks the manager: an
// object integrated in between is found, not read a second time.
TEST_F(ThreadedLoadingTest, ReadingAnObjectIntegratedSinceTheRegistryLookReturnsIt)
{
    WriteAssetFile();
    PersistentManager& manager = *GetPersistentManager();
    manager.LoadObjectsThreaded(&m_IDs[0], 1, nullptr);
    manager.IntegrateAllThreadedObjects();
    Object* integrated = Object::FindByInstanceID(m_IDs[0]);
    ASSERT_NE(integrated, nullptr);

    // Called on the test's own thread after the integration, which fixes the order that the race
    // would produce only now and then.
    EXPECT_EQ(manager.LoadObjectAnyThread(m_IDs[0]), integrated);
    EXPECT_FALSE(manager.HasObjectsToIntegrate());
    EXPECT_EQ(static_cast<LoadTestAsset*>(integrated)->threadedAwakeCount, 1);
    ASSERT_EQ(AwakeLog().size(), 1u);
}

TEST_F(ThreadedLoadingTest, MovingToTheAwakeQueueLeavesEntriesStillBeingRead)
{
    WriteAssetFile();
    PersistentManager& manager = *GetPersistentManager();
    // Stands for an object whose reading has begun but not ended. The reference is used again
    // further down, so the entry must stay where it is while others are moved out.
    PersistentManager::IntegrationEntry& reading = manager.QueueForIntegration(m_IDs[1]);
    manager.LoadObjectsThreaded(&m_IDs[0], 1, nullptr);

    LoadAwakeQueue queue(kMemSerialization);
    manager.MoveThreadedObjectsToAwakeQueue(queue);
    EXPECT_EQ(queue.GetCount(), 1u);
    EXPECT_TRUE(manager.HasObjectsToIntegrate());
    EXPECT_EQ(manager.FindQueuedObject(m_IDs[0]), nullptr);
    EXPECT_TRUE(manager.IsQueuedOrBeingLoaded(m_IDs[1]));
    // Registered before the wake, so that the objects can be found by ID by the time they are
    // woken.
    queue.RegisterObjectsLocked();
    manager.AwakeLoadedQueue(queue);
    ASSERT_EQ(AwakeLog().size(), 1u);
    EXPECT_EQ(AwakeLog()[0].first, m_IDs[0]);

    // Completed without an object: activation skips it.
    reading.completed = true;
    manager.SetAllowIntegration(true);
    // The entry is dropped although it has no object, and the log stays at the one wake from
    // before.
    manager.IntegrateThreadedObjects(0.0f);
    EXPECT_FALSE(manager.HasObjectsToIntegrate());
    EXPECT_EQ(AwakeLog().size(), 1u);
}

// A waiter on the loading's progress never misses a change signalled after it
// read the generation (before its wait or during it), and times out without one.
TEST(LoadingSignalTest, AWaitSeesEveryChangeAfterItsLookAndTimesOutWithout)
{
    LoadingSignal signal;
    uint64_t seen = signal.Generation();
    // Nothing has been signalled since the look, so the short wait must run out and return false.
    EXPECT_FALSE(signal.WaitForChange(seen, 0.001));
    signal.Notify();
    EXPECT_TRUE(signal.WaitForChange(seen, 60.0)) << "a change before the wait was missed";

    // Read afresh: with the old value, the earlier Notify would satisfy the second wait at once.
    seen = signal.Generation();
    std::atomic<bool> waiting{false};
    Thread notifier;
    // A lambda without captures converts to the plain function pointer that Run takes, so the
    // locals are handed over through this struct.
    struct Context
    {
        LoadingSignal* signal;
        std::atomic<bool>* waiting;
    } context{&signal, &waiting};
    notifier.Run(
        [](void* raw) -> void* {
            Context& c = *static_cast<Context*>(raw);
            while (!c.waiting->load())
                Thread::Sleep(0.001);
            c.signal->Notify();
            return nullptr;
        },
        &context, 0);
    // Releases the notifier just before the wait. Its signal may still land ahead of the wait, and
    // the generation in seen covers that case as well.
    waiting.store(true);
    EXPECT_TRUE(signal.WaitForChange(seen, 60.0)) << "a change during the wait was missed";
    // Joined before signal, waiting and context go out of scope, as the thread uses all three.
    notifier.WaitForExit();
}
} // namespace
