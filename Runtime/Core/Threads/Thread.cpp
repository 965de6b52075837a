/*
 * Runs an entry function on a pthread and tracks it through two separate facts: m_Running says the
 * entry has not returned yet, and m_HasThread says a handle still has to be joined. Run fills in
 * the object and starts StartRoutine, which calls the entry and clears m_Running. WaitForExit
 * joins and drops the handle, after which Run may be used again. Quitting is cooperative: the flag
 * is only set, and the entry has to poll it.
 */
#include "Runtime/Core/Threads/Thread.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace
{
pthread_t s_MainThread = pthread_self(); // recorded when the program loads
Thread::ThreadHook s_OnThreadStart = nullptr;
Thread::ThreadHook s_OnThreadExit = nullptr;
} // namespace

void Thread::SetThreadHooks(ThreadHook onStart, ThreadHook onExit)
{
    // The hooks are plain variables shared by all Thread objects and read on each new thread, so
    // they have to be set before threads are started.
    s_OnThreadStart = onStart;
    s_OnThreadExit = onExit;
}

void* Thread::StartRoutine(void* param)
{
    Thread* self = static_cast<Thread*>(param);
    if (s_OnThreadStart)
        s_OnThreadStart();
    if (self->m_Name)
    {
        // The kernel keeps at most 15 characters.
        char name[16];
        // strncpy adds no terminator when the name fills the space, hence the explicit zero in the
        // last byte.
        std::strncpy(name, self->m_Name, sizeof(name) - 1);
        name[sizeof(name) - 1] = 0;
        pthread_setname_np(pthread_self(), name);
    }
    void* result = self->m_Entry(self->m_UserData);
    // Release store: whoever sees running false also sees the entry's writes.
    self->m_Running.store(false, std::memory_order_seq_cst);
    // The hook runs after m_Running was cleared, so a false IsRunning does not mean the thread is
    // gone; only a join proves that. The Thread object is not touched from here on.
    if (s_OnThreadExit)
        s_OnThreadExit();
    return result;
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int preferredProcessor)
{
    m_QuitSignaled.store(false);
    m_Entry = entry;
    m_UserData = userData;
    // Set before pthread_create: a short entry may finish before Run continues, and a later store
    // of true would then hide that it ended.
    m_Running.store(true);

    m_DefaultPriority = 0;
    m_PreferredProcessor = preferredProcessor;

    pthread_attr_t attributes;
    pthread_attr_t* attributesPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stackSize);
        attributesPtr = &attributes;
    }
    const int created = pthread_create(&m_Thread, attributesPtr, &Thread::StartRoutine, this);
    if (attributesPtr)
        pthread_attr_destroy(attributesPtr);
    if (created != 0)
    {
        // A refused thread leaves no handle to schedule or join.
        m_HasThread = false;
        m_Running.store(false);
        return;
    }
    m_HasThread = true;

    int policy = 0;
    sched_param param{};
    // The priority the system gave the new thread becomes the meaning of kNormalPriority.
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_DefaultPriority = param.sched_priority;

    // m_Priority outlives a run, so a value set during an earlier one is applied to the new thread
    // too.
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

// Half the distance from minimum to default is used for below normal: with 1 and 20 it is 1 + 19 /
// 2 = 10. Under Linux's default policy the range is 0 to 0, so with a default of 0 each priority
// maps to 0 and ApplyPriority has nothing to change.
int MapThreadPriority(int priority, int defaultPriority, int minPriority, int maxPriority)
{
    switch (priority)
    {
    case kHighPriority: return maxPriority;
    case kNormalPriority: return defaultPriority;
    case kBelowNormalPriority: return minPriority + (defaultPriority - minPriority) / 2;
    default: return minPriority;
    }
}

void Thread::ApplyPriority()
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
    const int minPriority = sched_get_priority_min(policy);
    const int maxPriority = sched_get_priority_max(policy);
    const int target = MapThreadPriority(m_Priority, m_DefaultPriority, minPriority, maxPriority);
    if (target == param.sched_priority)
        return;
    param.sched_priority = target;
    if (pthread_setschedparam(m_Thread, policy, &param) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void Thread::SetPriority(ThreadPriority priority)
{
    // A priority set while no thread runs is dropped, not remembered for the next Run.
    if (!IsRunning() || !m_HasThread || m_Priority == priority)
        return;
    m_Priority = priority;
    ApplyPriority();
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        m_QuitSignaled.store(true);
    if (m_HasThread && pthread_equal(m_Thread, pthread_self()))
    {
        // Reported with the platform's answer to a self-join, which is not
        // asked for: the thread stays running and joinable by another thread.
        ErrorString(FormatString("***Thread '%s' tried to join itself!***", m_Name ? m_Name : "(null)"));
        ErrorString(FormatString("Error joining threads: %d", EDEADLK));
        return;
    }
    if (!m_HasThread)
        return;
    const int result = pthread_join(m_Thread, nullptr);
    if (result != 0)
        ErrorString(FormatString("Error joining threads: %d", result));
    // Forgetting the handle makes a second WaitForExit return early, since joining the same
    // pthread twice is undefined.
    m_HasThread = false;
    m_Thread = pthread_t{};
    m_Running.store(false);
}

SleepDuration SplitSleepSeconds(double seconds)
{
    const float asFloat = static_cast<float>(seconds);
    const float whole = std::floor(asFloat);
    const double remainder = seconds - static_cast<double>(whole);
    long microseconds = static_cast<long>(remainder * 1000000.0);
    // Rounding to float can push the whole part above the real value: 16777215.9 becomes 16777216,
    // leaving a remainder of about -0.1. A negative nanosecond field would make nanosleep fail, so
    // it is raised to 0.
    if (microseconds < 0)
        microseconds = 0;
    return {static_cast<long>(whole), microseconds * 1000};
}

void Thread::Sleep(double seconds)
{
    const SleepDuration duration = SplitSleepSeconds(seconds);
    timespec request{duration.seconds, duration.nanoseconds};
    timespec remaining{};
    // After a signal handler interrupts the sleep, only the time left is slept, so the total is
    // not started over. Other errors end the loop.
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR)
        request = remaining;
}

Thread::ThreadID Thread::GetCurrentThreadID() { return pthread_self(); }
bool Thread::EqualsCurrentThreadID(ThreadID id) { return pthread_equal(id, pthread_self()) != 0; }
bool Thread::CurrentThreadIsMainThread() { return pthread_equal(s_MainThread, pthread_self()) != 0; }
void Thread::SetMainThreadID(ThreadID id) { s_MainThread = id; }
Thread::ThreadID Thread::GetMainThreadID() { return s_MainThread; }
