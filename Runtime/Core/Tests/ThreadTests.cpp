/*
 * Exercises the thread, mutex and semaphore wrappers, first through pure helpers for priorities,
 * sleep times and ticks, then with real threads. Thread entries are lambdas without captures, so
 * they reach their data through the user-data pointer or through static variables. Whatever a
 * thread points to has to outlive it, so the tests join before they read final results or leave
 * the scope. Failure paths are checked through captured console text, and one semaphore test swaps
 * in a fake wait whose script and call count live in file-level variables.
 */
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/Ticks.h"

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/Core/Testing/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <vector>

TEST(ThreadPriority, MapsToPolicyRange)
{
    // min 1, max 99, default 20
    EXPECT_EQ(MapThreadPriority(kHighPriority, 20, 1, 99), 99);
    EXPECT_EQ(MapThreadPriority(kNormalPriority, 20, 1, 99), 20);
    EXPECT_EQ(MapThreadPriority(kBelowNormalPriority, 20, 1, 99), 10); // 1 + 19/2, truncated
    EXPECT_EQ(MapThreadPriority(kLowPriority, 20, 1, 99), 1);
    // Values that match no named priority fall through to the minimum, whether they are too large
    // or negative.
    EXPECT_EQ(MapThreadPriority(3, 20, 1, 99), 1);
    EXPECT_EQ(MapThreadPriority(-7, 20, 1, 99), 1);
}

TEST(ThreadSleep, SplitsIntoSecondsAndWholeMicroseconds)
{
    // Half a microsecond is below the resolution and is truncated to no sleep at all.
    const SleepDuration tiny = SplitSleepSeconds(0.0000005);
    EXPECT_EQ(tiny.seconds, 0);
    EXPECT_EQ(tiny.nanoseconds, 0);
    // 1.25 splits into 1 whole second and 0.25, which is 250000 microseconds or 250000000
    // nanoseconds.
    const SleepDuration mixed = SplitSleepSeconds(1.25);
    EXPECT_EQ(mixed.seconds, 1);
    EXPECT_EQ(mixed.nanoseconds, 250000000);
}

TEST(ThreadTicks, ConvertWithTimebase)
{
    EXPECT_EQ(TicksToNanosecondsWithTimebase(0, 125, 3), 0u);
    EXPECT_EQ(TicksToNanosecondsWithTimebase(3, 125, 3), 125u);
    // A zero denominator must answer 0 instead of dividing by it.
    EXPECT_EQ(TicksToNanosecondsWithTimebase(3, 125, 0), 0u);
    const uint64_t a = GetMachineTicks();
    const uint64_t b = GetMachineTicks();
    // Two reads close together may return the same tick, so equality is allowed.
    EXPECT_LE(a, b);
}

TEST(ThreadLifecycle, NeverStartedAndDoubleJoinAreQuiet)
{
    ConsoleCapture capture;
    Thread thread;
    // With no handle held, WaitForExit returns before pthread_join, and asking for a quit changes
    // nothing because nothing runs.
    thread.WaitForExit();
    thread.WaitForExit(true);
    EXPECT_EQ(capture.WriteCount(), 0u);
    EXPECT_FALSE(thread.IsRunning());

    thread.SetPriority(kHighPriority); // not running: nothing stored
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

TEST(ThreadLifecycle, RunsEntryAndCanBeRunAgain)
{
    std::atomic<int> calls{0};
    Thread thread;
    thread.SetName("KeltoTest");
    // The second round works because WaitForExit drops the old handle and Run sets up the state
    // again.
    for (int round = 0; round < 2; ++round)
    {
        thread.Run([](void* data) -> void* {
            static_cast<std::atomic<int>*>(data)->fetch_add(1);
            return nullptr;
        }, &calls, 256 * 1024);
        thread.WaitForExit();
        EXPECT_FALSE(thread.IsRunning());
    }
    EXPECT_EQ(calls.load(), 2);
}

TEST(ThreadLifecycle, QuitSignalReachesRunningThreadOnly)
{
    Thread polling;
    // The thread gets its own Thread object as user data, so that the entry can poll the quit
    // flag.
    polling.Run([](void* self) -> void* {
        Thread* thread = static_cast<Thread*>(self);
        while (!thread->IsQuitSignaled())
            Thread::Sleep(0.001);
        return nullptr;
    }, &polling);
    polling.WaitForExit(true); // would hang if the signal never arrived
    EXPECT_FALSE(polling.IsRunning());

    Thread finished;
    finished.Run([](void*) -> void* { return nullptr; }, nullptr);
    // Once IsRunning is false the entry has returned, so the WaitForExit(true) below no longer
    // stores a quit request. It still has to join the thread.
    while (finished.IsRunning())
        Thread::Sleep(0.001);
    finished.WaitForExit(true);
    EXPECT_FALSE(finished.IsQuitSignaled());
}

TEST(ThreadLifecycle, SelfJoinIsReportedAndLeavesTheThreadToItsOwner)
{
    ConsoleCapture capture;
    // These are static so that the lambda, which captures nothing, can use them.
    static Thread s_Thread;
    static std::atomic<bool> s_Started;
    static std::atomic<bool> s_RunningAfterSelfJoin;
    static std::atomic<bool> s_Returned;
    // Statics keep their values if the test is repeated in one process, so they are reset before
    // the thread starts.
    s_Started = false;
    s_RunningAfterSelfJoin = false;
    s_Returned = false;
    s_Thread.SetName("Selfish");
    s_Thread.Run([](void*) -> void* {
        // The handle is only stored once Run returns on the starting thread.
        while (!s_Started.load(std::memory_order_acquire))
            Thread::Sleep(0.001);
        s_Thread.WaitForExit();
        s_RunningAfterSelfJoin = s_Thread.IsRunning();
        s_Returned = true;
        return nullptr;
    }, nullptr);
    // Pairs with the acquire load in the entry: a thread that sees true also sees the handle that
    // Run stored, and WaitForExit can then recognise the self-join.
    s_Started.store(true, std::memory_order_release);
    EXPECT_TRUE(WaitFor([] { return s_Returned.load(); })) << "the self-join blocked";
    EXPECT_TRUE(s_RunningAfterSelfJoin.load());
    EXPECT_TRUE(capture.Contains("***Thread 'Selfish' tried to join itself!***"));
    EXPECT_TRUE(capture.Contains(FormatString("Error joining threads: %d", EDEADLK)));
    s_Thread.WaitForExit(); // the owner reaps it
    EXPECT_FALSE(s_Thread.IsRunning());
    // The one message comes from the self-join; the owner's join must add none.
    EXPECT_EQ(capture.Count("Error joining threads"), 1);
}

TEST(ThreadIdentity, MainThreadIsRecognised)
{
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    // Starts as true, so a worker that never stored its answer would fail the test.
    std::atomic<bool> workerIsMain{true};
    Thread worker;
    worker.Run([](void* flag) -> void* {
        static_cast<std::atomic<bool>*>(flag)->store(Thread::CurrentThreadIsMainThread());
        return nullptr;
    }, &workerIsMain);
    worker.WaitForExit();
    EXPECT_FALSE(workerIsMain.load());
}

TEST(MutexTest, RecursiveAndIsLockedFromHolderIsFalse)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_FALSE(mutex.IsLocked());
    // One of the two locks remains, so another thread must still find the mutex taken.
    mutex.Unlock();
    std::atomic<bool> lockedSeenByOther{false};
    struct Args { Mutex* mutex; std::atomic<bool>* seen; } args{&mutex, &lockedSeenByOther};
    Thread other;
    other.Run([](void* p) -> void* {
        Args* a = static_cast<Args*>(p);
        a->seen->store(a->mutex->IsLocked());
        return nullptr;
    }, &args);
    other.WaitForExit();
    EXPECT_TRUE(lockedSeenByOther.load()); // still held once
    mutex.Unlock();
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
}

namespace
{
constexpr int kThreads = 8;
constexpr int kIterations = 20000;

// Pairs a lock with the data it guards, so one pointer hands both to the threads.
template<class LockType>
struct Contended
{
    LockType lock;
    long counter = 0; // deliberately not atomic: the lock must protect it
};

// Runs kThreads threads that each add 1 to the same counter kIterations times under the lock. If
// two threads were ever inside together, both could read the same value and one increment would be
// lost, leaving the total short.
template<class LockType>
long HammerLock()
{
    Contended<LockType> shared;
    // The Thread objects are held by pointer because a running thread keeps the address of its
    // Thread, which must not move when the vector grows.
    std::vector<std::unique_ptr<Thread>> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.push_back(std::make_unique<Thread>());
        threads.back()->Run([](void* p) -> void* {
            auto* s = static_cast<Contended<LockType>*>(p);
            for (int n = 0; n < kIterations; ++n)
            {
                s->lock.Lock();
                s->counter = s->counter + 1;
                s->lock.Unlock();
            }
            return nullptr;
        }, &shared);
    }
    // All threads are joined before the return, since they use the shared object on this stack
    // frame.
    for (auto& thread : threads)
        thread->WaitForExit();
    return shared.counter;
}
} // namespace

TEST(LockContention, MutexAndSemaphoreLockExcludeEachOther)
{
    // The full total is 8 * 20000 = 160000.
    EXPECT_EQ(HammerLock<Mutex>(), long(kThreads) * kIterations);
    EXPECT_EQ(HammerLock<SemaphoreLock>(), long(kThreads) * kIterations);
}

TEST(SemaphoreTest, EverySignalWakesExactlyOneWait)
{
    // Producers signal, consumers wait; the totals must balance with no lost
    // or duplicated wake-up (order among waiters is not assumed).
    struct Shared
    {
        Semaphore semaphore;
        std::atomic<int> consumed{0};
    } shared;
    constexpr int kPerThread = 5000;
    std::vector<std::unique_ptr<Thread>> consumers, producers;
    // Consumers start first, so some waits may come before any signal; the count has to work out
    // in either order.
    for (int i = 0; i < 4; ++i)
    {
        consumers.push_back(std::make_unique<Thread>());
        consumers.back()->Run([](void* p) -> void* {
            auto* s = static_cast<Shared*>(p);
            for (int n = 0; n < kPerThread; ++n)
            {
                s->semaphore.WaitForSignal();
                s->consumed.fetch_add(1);
            }
            return nullptr;
        }, &shared);
    }
    for (int i = 0; i < 4; ++i)
    {
        producers.push_back(std::make_unique<Thread>());
        producers.back()->Run([](void* p) -> void* {
            auto* s = static_cast<Shared*>(p);
            for (int n = 0; n < kPerThread; ++n)
                s->semaphore.Signal();
            return nullptr;
        }, &shared);
    }
    for (auto& t : producers)
        t->WaitForExit();
    // Signals and waits both total 4 * 5000 = 20000. A lost signal would leave a consumer blocked
    // and this join would not return.
    for (auto& t : consumers)
        t->WaitForExit();
    EXPECT_EQ(shared.consumed.load(), 4 * kPerThread);
}

namespace
{
// The fake wait of the next test: the queued errors first, then sem_wait.
std::vector<int> s_FakeWaitErrors;
int s_FakeWaitCalls = 0;

int FakeSemaphoreWait(sem_t* semaphore)
{
    ++s_FakeWaitCalls;
    if (s_FakeWaitCalls <= static_cast<int>(s_FakeWaitErrors.size()))
    {
        // The counter has already been raised for this call, so call 1 takes entry 0.
        errno = s_FakeWaitErrors[static_cast<size_t>(s_FakeWaitCalls - 1)];
        return -1;
    }
    return sem_wait(semaphore);
}
} // namespace

TEST(SemaphoreTest, InterruptedWaitsWaitAgainAndOtherFailuresAreNotASignal)
{
    struct Case
    {
        std::vector<int> errors;
        bool signalled;
        // Counts every call of the wait function: three interruptions plus the successful wait
        // make 4, while EINTR followed by EIO stops at 2.
        int calls;
        const char* log;
    };
    const Case cases[] = {
        {{EINTR, EINTR, EINTR}, true, 4, ""},
        {{EINTR, EIO}, false, 2, "Failed to wait on a semaphore (errno:5)\n"},
        {{EINVAL}, false, 1, "Failed to wait on a semaphore (errno:22)\n"},
    };
    for (const Case& c : cases)
    {
        Semaphore semaphore;
        // One signal is posted up front, so the wait that finally reaches sem_wait returns at
        // once.
        semaphore.Signal();
        s_FakeWaitErrors = c.errors;
        s_FakeWaitCalls = 0;
        ConsoleCapture console;
        SetSemaphoreWaitFunction(&FakeSemaphoreWait);
        const bool signalled = semaphore.WaitForSignal();
        // The real wait is restored before the checks, because the follow-up wait below must not
        // meet the fake again.
        SetSemaphoreWaitFunction(nullptr);
        EXPECT_EQ(signalled, c.signalled);
        EXPECT_EQ(s_FakeWaitCalls, c.calls);
        if (*c.log)
        {
            EXPECT_EQ(console.Count(c.log), 1) << console.Text();
        }
        else
        {
            EXPECT_EQ(console.WriteCount(), 0u) << console.Text();
        }
        if (!c.signalled)
        {
            EXPECT_TRUE(semaphore.WaitForSignal()) << "the failed wait took nothing";
        }
    }

    // After Destroy the wait is refused with EINVAL (22) before any semaphore call is made.
    Semaphore destroyed;
    destroyed.Destroy();
    ConsoleCapture console;
    EXPECT_FALSE(destroyed.WaitForSignal());
    EXPECT_EQ(console.Count("Failed to wait on a semaphore (errno:22)\n"), 1) << console.Text();
}
