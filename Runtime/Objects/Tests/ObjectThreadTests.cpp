#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Tests/ObjectTestFixture.h"

#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
constexpr int32_t kStoredID = 5000;
constexpr int kRounds = 300;
constexpr int kObjectsPerRound = 40;

struct LookupWorker
{
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    std::atomic<int32_t> newestID{-12}; // the main thread's latest runtime ID
    long lookups = 0;
    long hits = 0;
    long mismatches = 0;
    Object* anyThreadFirst = nullptr;
    Object* anyThreadSecond = nullptr;

    static void* Run(void* self)
    {
        static_cast<LookupWorker*>(self)->Loop();
        return nullptr;
    }

    void Loop()
    {
        // Not the main thread: looked up under the lock, then read by the loader.
        anyThreadFirst = Object::FindOrLoadByInstanceIDAnyThread(kStoredID);
        anyThreadSecond = Object::FindOrLoadByInstanceIDAnyThread(kStoredID);
        started = true;
        // At least one pass, however soon the main thread is done.
        do
        {
            // The IDs the main thread handed out last, the live ones among them.
            const int32_t newest = newestID.load();
            for (int32_t id = newest; id < newest + 4 * kObjectsPerRound && id <= -12; id += 2)
            {
                LockObjectRegistry();
                // While the lock is held the object can be neither half entered
                // nor half destroyed.
                if (Object* object = Object::FindByInstanceIDLocked(id))
                {
                    ++hits;
                    if (object->GetInstanceID() != id || object->GetRegisteredClassID() != ClassID::EditorExtension)
                        ++mismatches;
                }
                UnlockObjectRegistry();
                ++lookups;
            }
        } while (!stop);
    }
};
} // namespace

using ObjectThreads = ObjectModelTest;

TEST_F(ObjectThreads, LockedLookupsFromAnotherThreadWhileTheMainThreadCreatesAndDestroys)
{
    m_Loader.AddStoredObject(kStoredID, TestAsset::kClassID);
    LookupWorker worker;
    Thread thread;
    thread.Run(&LookupWorker::Run, &worker);
    while (!worker.started)
        Thread::Sleep(0.001);

    std::vector<Object*> live;
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kObjectsPerRound; ++i)
            live.push_back(Object::Produce(ClassID::EditorExtension, 0, kMemBaseObject, kRegisterNow));
        worker.newestID = live.back()->GetInstanceID();
        // Destroy every other object, oldest first, so the map both grows and shrinks.
        std::vector<Object*> kept;
        for (size_t i = 0; i < live.size(); ++i)
        {
            if (i % 2 == 0)
                DestroySingleObject(live[i]);
            else
                kept.push_back(live[i]);
        }
        live.swap(kept);
    }
    worker.stop = true;
    thread.WaitForExit();

    EXPECT_GT(worker.lookups, 0);
    EXPECT_EQ(worker.mismatches, 0);
    ASSERT_NE(worker.anyThreadFirst, nullptr);
    EXPECT_EQ(worker.anyThreadSecond, worker.anyThreadFirst);
    EXPECT_EQ(m_Loader.anyThreadLoadCalls, 1);
    EXPECT_EQ(m_Loader.loadCalls, 0);
    EXPECT_EQ(Object::FindByInstanceID(kStoredID), worker.anyThreadFirst);
    for (Object* object : live)
        DestroySingleObject(object);
}
