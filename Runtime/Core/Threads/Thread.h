#pragma once
// A thin layer over POSIX threads. Every engine thread starts through Thread,
// so that it gets its per-thread allocators before its entry function runs.
// Nothing here throws; scheduling and join failures are logged as errors.

#include <pthread.h>
#include <atomic>
#include <cstdint>

enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

class Thread
{
public:
    using EntryFunction = void* (*)(void* userData);
    using ThreadID = pthread_t;

    Thread() = default;
    ~Thread() = default; // does not join: the owner calls WaitForExit first
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new thread. stackSize 0 selects the platform
    // default; preferredProcessor -1 means none (it is only recorded here).
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int preferredProcessor = -1);

    // Joins the thread. With signalQuit, a still-running thread first sees
    // IsQuitSignaled() become true. Safe to call on a never-started thread.
    // Called by the thread itself it logs the error and returns at once,
    // leaving the thread running and joinable by another thread.
    void WaitForExit(bool signalQuit = false);

    // Applies a new priority to a running thread; does nothing (not even store
    // it) when the thread is not running. Set m_Priority before Run instead.
    void SetPriority(ThreadPriority priority);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitSignaled.load(std::memory_order_acquire); }
    int GetPriority() const { return m_Priority; }
    int GetDefaultPriority() const { return m_DefaultPriority; }
    int GetPreferredProcessor() const { return m_PreferredProcessor; }

    // Borrowed name (may be null), used in messages and as the OS thread name.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // The priority field itself, for setting before Run.
    int m_Priority = kNormalPriority;

    static void Sleep(double seconds);
    static ThreadID GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadID id);
    static bool CurrentThreadIsMainThread();
    // Recorded when the program loads and again when the engine starts.
    static void SetMainThreadID(ThreadID id);
    static ThreadID GetMainThreadID();

    // Hooks that run on every started thread around its entry function (the
    // memory manager's per-thread set-up and tear-down). Set once at start-up.
    using ThreadHook = void (*)();
    static void SetThreadHooks(ThreadHook onStart, ThreadHook onExit);

private:
    static void* StartRoutine(void* self);
    void ApplyPriority();

    pthread_t m_Thread{};
    bool m_HasThread = false;
    int m_DefaultPriority = 0;
    int m_PreferredProcessor = -1;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitSignaled{false};
    const char* m_Name = nullptr;
};

// The scheduling priority a ThreadPriority maps to, given the policy's range
// and the priority the thread had at creation.
int MapThreadPriority(int priority, int defaultPriority, int minPriority, int maxPriority);

// Sleep split as the platform call receives it: whole seconds (floor of the
// argument at single precision) and nanoseconds truncated to whole microseconds.
struct SleepDuration
{
    long seconds;
    long nanoseconds;
};
SleepDuration SplitSleepSeconds(double seconds);
