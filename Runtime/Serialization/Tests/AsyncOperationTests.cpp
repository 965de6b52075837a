// Asynchronous operations: the completion record, reference counting, and the
// preload queue that performs operations on its loading thread and reports
// them on the main thread in order.
#include "Runtime/Serialization/Tests/PersistentTestFixture.h"

#include "Tools/DataBuilder/DataBuilder.h"

#include "Runtime/Serialization/AsyncOperation.h"
#include "Runtime/Serialization/PreloadFileOperation.h"
#include "Runtime/Serialization/PreloadQueue.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Bounds each polling loop: with a sleep of 1 ms per frame, a stuck queue fails the test after
// some 20 seconds instead of hanging it.
constexpr int kMaxOperationFrames = 20000;

// What completion callbacks and clean-ups saw, in call order.
struct CompletionLog
{
    // Has no lock of its own, which holds as long as the callbacks run on the main thread. The
    // polling loops look here to see that an operation was reported.
    std::vector<std::string> events;
};

// Travels as the untyped user data of a callback. Just the pointer is handed over, so the tag and
// its log must outlive the completion.
struct CompletionTag
{
    CompletionLog* log;
    std::string name;
};

// Reads the object, so it must still exist at the call. An entry looks like "done first 12", with
// the name starting at index 5.
void RecordCompletion(Object* object, void* userData)
{
    auto* tag = static_cast<CompletionTag*>(userData);
    tag->log->events.push_back("done " + tag->name + " " + std::to_string(object->GetInstanceID()));
}

void RecordCleanup(void* userData)
{
    auto* tag = static_cast<CompletionTag*>(userData);
    tag->log->events.push_back("cleanup " + tag->name);
}

class CountedOperation : public AsyncOperation
{
public:
    explicit CountedOperation(int* destroyed) : m_Destroyed(destroyed) {}
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }

protected:
    // Protected, so the tests cannot delete the object directly and have to go through Release;
    // the counter shows when that destroys it.
    ~CountedOperation() override { ++*m_Destroyed; }

private:
    int* m_Destroyed;
};

using AsyncOperationTest = PersistentTest;

// An operation starts with one reference, held by its creator. A completion record is spent by the
// first InvokeCompletion or CancelCompletion: the clean-up runs either way, the callback only if
// the object is alive and nothing was cancelled.
TEST_F(AsyncOperationTest, CompletionRunsOnceAndOnlyForAnObjectThatStillExists)
{
    int destroyed = 0;
    auto* operation = new CountedOperation(&destroyed);
    EXPECT_EQ(operation->GetPriority(), 0);
    operation->SetPriority(5);
    // This kind of operation ignores SetPriority and stays at 0.
    EXPECT_EQ(operation->GetPriority(), 0);
    EXPECT_TRUE(operation->GetAllowSceneActivation());

    CompletionLog log;
    CompletionTag first{&log, "first"};
    LoadTestAsset* target = NewAsset(1);
    operation->SetCompletionCallback(&RecordCompletion, target, &first, &RecordCleanup);
    operation->InvokeCompletion();
    operation->InvokeCompletion();
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"done first " + std::to_string(target->GetInstanceID()), "cleanup first"}));

    // The object is gone by the time the operation completes: clean-up only.
    log.events.clear();
    CompletionTag second{&log, "second"};
    operation->SetCompletionCallback(&RecordCompletion, target, &second, &RecordCleanup);
    DestroySingleObject(target);
    operation->InvokeCompletion();
    EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup second"}));

    // Cancelled: clean-up only, and nothing more afterwards.
    log.events.clear();
    CompletionTag third{&log, "third"};
    // The target is alive here, so the missing "done" comes from the cancel and not from a lost
    // object.
    operation->SetCompletionCallback(&RecordCompletion, NewAsset(2), &third, &RecordCleanup);
    operation->CancelCompletion();
    operation->InvokeCompletion();
    EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup third"}));

    operation->Retain();
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    operation->Release();
    EXPECT_EQ(destroyed, 0);
    operation->Release();
    EXPECT_EQ(destroyed, 1);
}

// An operation with a main-thread step that records where its parts ran. Its
// Perform waits for the gate when one is given.
class ProbeOperation : public PreloadManagerOperation
{
public:
    explicit ProbeOperation(Semaphore* gate = nullptr) : m_Gate(gate) {}

    // Turns true in IntegrateMainThread, not in Perform, so an operation that was performed but
    // never integrated does not count as done.
    bool IsDone() const override { return m_Done.load(); }
    float GetProgress() const override { return m_Done.load() ? 1.0f : 0.0f; }
    void Perform() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        threadName = name;
        pthread_attr_t attributes;
        // On failure stackSize stays 0, and the test that compares it with kThreadStackSize fails.
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            pthread_attr_getstacksize(&attributes, &stackSize);
            pthread_attr_destroy(&attributes);
        }
        performedOnMainThread = Thread::CurrentThreadIsMainThread();
        // Stored after the fields above and before the gate, so a test that sees it knows that the
        // loading thread has reached Perform and cannot get past a gate that is not yet signalled.
        entered.store(true);
        if (m_Gate)
            m_Gate->WaitForSignal();
    }
    bool HasIntegrateMainThread() const override { return true; }
    void IntegrateMainThread() override
    {
        integratedOnMainThread = Thread::CurrentThreadIsMainThread();
        // Set last, so that whoever sees the operation done also sees the field above.
        m_Done.store(true);
    }

    // Written on the loading thread, read once the operation is reported.
    std::string threadName;
    size_t stackSize = 0;
    // Both flags start at the value the tests reject, so a step that never ran is noticed.
    bool performedOnMainThread = true;
    bool integratedOnMainThread = false;
    std::atomic<bool> entered{false};

private:
    Semaphore* m_Gate;
    std::atomic<bool> m_Done{false};
};

TEST_F(AsyncOperationTest, PreloadThreadPerformsAndTheMainThreadIntegrates)
{
    PreloadQueue queue;
    auto* operation = new ProbeOperation();
    CompletionLog log;
    CompletionTag tag{&log, "probe"};
    LoadTestAsset* target = NewAsset(1);
    operation->SetCompletionCallback(&RecordCompletion, target, &tag, &RecordCleanup);
    // The queue takes a reference of its own, so the creator's Release stays due even after the
    // queue has let go.
    queue.AddToQueue(*operation);
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    for (int frame = 0; frame < kMaxOperationFrames && log.events.empty(); ++frame)
    {
        queue.UpdatePreloading();
        Thread::Sleep(0.001);
    }
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->threadName, PreloadQueue::kThreadName);
    EXPECT_GE(operation->stackSize, size_t(PreloadQueue::kThreadStackSize));
    EXPECT_FALSE(operation->performedOnMainThread);
    EXPECT_TRUE(operation->integratedOnMainThread);
    EXPECT_EQ(operation->GetReferenceCount(), 1); // the queue let go
    EXPECT_FALSE(queue.IsLoadingOrQueued());
    operation->Release();
}

TEST_F(AsyncOperationTest, OperationsReportProgressAndCompleteInQueueOrder)
{
    // Two files of two assets each.
    DataBuilder builder;
    for (const char* file : {"sharedassets0.assets", "sharedassets1.assets"})
    {
        ASSERT_TRUE(builder.AddFile(file));
        builder.AddObject(file, *NewAsset(1), 1);
        builder.AddObject(file, *NewAsset(2), 2);
    }
    ASSERT_TRUE(builder.WriteFiles(m_Folder.Path()));
    // Without this the written assets would still be in memory, and the load would find them
    // instead of creating them. The target is made afterwards, since it would be destroyed here
    // and its callback would never run.
    DestroyAllObjects();

    PreloadQueue queue;
    CompletionLog log;
    LoadTestAsset* target = NewAsset(7);
    const std::string targetID = std::to_string(target->GetInstanceID());
    PreloadFileOperation* operations[] = {
        new PreloadFileOperation("sharedassets0.assets", PreloadFileOperation::Integration::OverFrames),
        new PreloadFileOperation("sharedassets1.assets", PreloadFileOperation::Integration::AllAtOnce),
        new PreloadFileOperation("sharedassets0.assets", PreloadFileOperation::Integration::OverFrames),
    };
    // The names are the array indices as single digits; the loop below turns event[5] back into an
    // index with them.
    CompletionTag tags[] = {{&log, "0"}, {&log, "1"}, {&log, "2"}};
    // A higher priority goes first among the operations queued before the thread takes one.
    operations[2]->SetPriority(1);
    for (int i = 0; i < 3; ++i)
    {
        // No clean-up is given, so each operation adds one event and 3 events mean that all three
        // are reported.
        operations[i]->SetCompletionCallback(&RecordCompletion, target, &tags[i], nullptr);
        queue.AddToQueue(*operations[i]);
    }
    std::vector<float> progress[3];
    for (int frame = 0; frame < kMaxOperationFrames && log.events.size() < 3; ++frame)
    {
        queue.UpdatePreloading();
        for (int i = 0; i < 3; ++i)
            progress[i].push_back(operations[i]->GetProgress());
        // Reported means done.
        for (const std::string& event : log.events)
            EXPECT_TRUE(operations[event[5] - '0']->IsDone());
        Thread::Sleep(0.001);
    }
    // Operation 2 has priority 1 and overtakes; 0 and 1 share priority 0 and keep the order they
    // were added in.
    EXPECT_EQ(log.events, (std::vector<std::string>{"done 2 " + targetID, "done 0 " + targetID, "done 1 " + targetID}));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(std::is_sorted(progress[i].begin(), progress[i].end()));
        EXPECT_EQ(progress[i].back(), 1.0f);
    }
    // The repeated file found its objects loaded already.
    EXPECT_EQ(operations[0]->GetInstanceIDs(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(operations[1]->GetInstanceIDs().size(), 2u);
    for (PreloadFileOperation* operation : operations)
        operation->Release();
}

TEST_F(AsyncOperationTest, StopIntegratesTheWaitingOperationAndCancelsTheQueuedOnes)
{
    PreloadQueue queue;
    Semaphore gate;
    auto* running = new ProbeOperation(&gate);
    auto* queued = new ProbeOperation();
    CompletionLog log;
    CompletionTag runningTag{&log, "running"};
    CompletionTag queuedTag{&log, "queued"};
    LoadTestAsset* target = NewAsset(1);
    running->SetCompletionCallback(&RecordCompletion, target, &runningTag, &RecordCleanup);
    queued->SetCompletionCallback(&RecordCompletion, target, &queuedTag, &RecordCleanup);
    queue.AddToQueue(*running);
    queue.AddToQueue(*queued);
    queue.UpdatePreloadingSingleStep(false); // starts the thread, which takes the first
    EXPECT_TRUE(queue.IsThreadRunning());
    // Kept, not asserted at once: the gate has to be signalled first, or a failed assertion would
    // leave the test with the loading thread still held in Perform.
    const bool entered = WaitFor([&] { return running->entered.load(); });
    EXPECT_TRUE(queue.IsLoadingOrQueued());
    gate.Signal();
    ASSERT_TRUE(entered);
    // The thread has already taken running, so Stop sees it through integration and completion on
    // this thread; queued never reached Perform and just gets its clean-up.
    queue.Stop();

    EXPECT_FALSE(queue.IsThreadRunning());
    EXPECT_TRUE(running->IsDone());
    EXPECT_TRUE(running->integratedOnMainThread);
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(log.events, (std::vector<std::string>{"done running " + std::to_string(target->GetInstanceID()),
                                                    "cleanup running", "cleanup queued"}));
    EXPECT_EQ(running->GetReferenceCount(), 1);
    EXPECT_EQ(queued->GetReferenceCount(), 1);

    // Still usable: a new operation starts the thread again.
    auto* later = new ProbeOperation();
    queue.AddToQueue(*later);
    for (int frame = 0; frame < kMaxOperationFrames && !later->IsDone(); ++frame)
    {
        queue.UpdatePreloading();
        Thread::Sleep(0.001);
    }
    EXPECT_TRUE(later->IsDone());
    running->Release();
    queued->Release();
    later->Release();
}

// Waits of the loading thread, counted from 1 since the last reset; the ones
// from failFromWait on fail with EINVAL (0: none do). With failOnceDone set,
// every wait of the loading thread first waits until that operation is done,
// then fails.
struct PreloadWaitFaults
{
    std::atomic<int> waits{0};
    std::atomic<int> failFromWait{0};
    std::atomic<ProbeOperation*> failOnceDone{nullptr};
};
// Global because the hook gets nothing but the semaphore. Its members are atomic since the main
// thread sets them and the loading thread reads them.
PreloadWaitFaults s_WaitFaults;

// Replaces sem_wait for the test. The loading thread is told by its name, and waits of other
// threads are passed on, so the main thread meets no injected fault.
int FaultyPreloadWait(sem_t* semaphore)
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    if (std::strcmp(name, PreloadQueue::kThreadName) == 0)
    {
        const int number = ++s_WaitFaults.waits;
        if (ProbeOperation* probe = s_WaitFaults.failOnceDone.load())
        {
            // Holds the failure back until the main thread has integrated, which fixes the order
            // that HandOverAfterIntegration needs.
            WaitFor([&] { return probe->IsDone(); });
            errno = EINVAL;
            return -1;
        }
        const int failFrom = s_WaitFaults.failFromWait.load();
        // With failFrom at 2, wait 1 goes through while 2, 3 and later ones fail, so a retry would
        // fail as well.
        if (failFrom != 0 && number >= failFrom)
        {
            errno = EINVAL;
            return -1;
        }
    }
    return sem_wait(semaphore);
}

TEST_F(AsyncOperationTest, AFailedWaitStopsTheThreadWithAnErrorAndTheQueueGoesOn)
{
    enum class Fault
    {
        HandOverBeforeIntegration, // the operation never integrates: cancelled
        HandOverAfterIntegration,  // the main thread integrated it: it completes
        IdleQueue,                 // the thread waits for work: nothing is lost
    };
    for (Fault fault : {Fault::HandOverBeforeIntegration, Fault::HandOverAfterIntegration, Fault::IdleQueue})
    {
        SCOPED_TRACE(static_cast<int>(fault));
        PreloadQueue queue;
        Semaphore gate;
        auto* failing = new ProbeOperation(fault == Fault::HandOverBeforeIntegration ? &gate : nullptr);
        CompletionLog log;
        CompletionTag tag{&log, "failing"};
        LoadTestAsset* target = NewAsset(1);
        const std::string targetID = std::to_string(target->GetInstanceID());
        failing->SetCompletionCallback(&RecordCompletion, target, &tag, &RecordCleanup);
        // The faults carry over from the pass before, so each pass sets them anew, before the hook
        // is installed and the thread starts.
        s_WaitFaults.waits = 0;
        // Loading-thread waits: the gate (1) and the hand-over (2); without a
        // gate the hand-over (1) and the empty queue (2).
        s_WaitFaults.failFromWait = fault == Fault::HandOverAfterIntegration ? 0 : 2;
        s_WaitFaults.failOnceDone = fault == Fault::HandOverAfterIntegration ? failing : nullptr;
        SetSemaphoreWaitFunction(&FaultyPreloadWait);
        ConsoleCapture console;

        queue.AddToQueue(*failing);
        queue.UpdatePreloadingSingleStep(false);
        if (fault == Fault::HandOverBeforeIntegration)
        {
            ASSERT_TRUE(WaitFor([&] { return failing->entered.load(); }));
            // No update runs between this signal and the wait below, so the operation cannot be
            // integrated before the hand-over fails.
            gate.Signal();
            ASSERT_TRUE(WaitFor([&] { return !queue.IsThreadRunning(); })) << "the thread stops on the failed wait";
        }
        // The clean-up is the last event in each of the three cases. The loop also waits for the
        // thread to stop, since in the IdleQueue case the failing wait can come after the report.
        const auto reported = [&] { return !log.events.empty() && log.events.back() == "cleanup failing"; };
        for (int frame = 0; frame < kMaxOperationFrames && (!reported() || queue.IsThreadRunning()); ++frame)
        {
            queue.UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.001);
        }
        SetSemaphoreWaitFunction(nullptr);
        // Drops the pointer before failing is released at the end of the pass. The hook is already
        // removed, so later runs with real waits.
        s_WaitFaults.failOnceDone = nullptr;
        if (fault == Fault::HandOverBeforeIntegration)
        {
            EXPECT_EQ(log.events, (std::vector<std::string>{"cleanup failing"}));
            EXPECT_FALSE(failing->IsDone());
        }
        else
        {
            EXPECT_EQ(log.events, (std::vector<std::string>{"done failing " + targetID, "cleanup failing"}));
            EXPECT_TRUE(failing->IsDone());
        }
        EXPECT_FALSE(queue.IsThreadRunning());
        EXPECT_FALSE(queue.IsLoadingOrQueued());
        EXPECT_EQ(failing->GetReferenceCount(), 1) << "the queue let go";
        // 22 is EINVAL on Linux. A count of 1 shows that the thread gives up on the first failure
        // instead of trying again.
        EXPECT_EQ(console.Count("Failed to wait on a semaphore (errno:22)"), 1) << console.Text();
        EXPECT_EQ(console.Count("The preload thread stops: it could not wait for its work"), 1);

        // A new thread with new semaphores takes later work.
        auto* later = new ProbeOperation();
        queue.AddToQueue(*later);
        for (int frame = 0; frame < kMaxOperationFrames && !later->IsDone(); ++frame)
        {
            queue.UpdatePreloading();
            Thread::Sleep(0.001);
        }
        EXPECT_TRUE(later->IsDone());
        queue.Stop();
        failing->Release();
        later->Release();
    }
}
} // namespace
