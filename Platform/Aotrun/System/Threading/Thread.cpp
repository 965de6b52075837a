// System.Threading.Thread on the engine's threads.
#include "Platform/Aotrun/System/Threading/Thread.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/String.h"

#include "Runtime/Core/Threads/Thread.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace System::Threading
{
namespace
{
struct NativeThread
{
    ::Thread thread;
    // Guards finished and joined, which the running thread, its joiners and get_IsAlive share.
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    // Set by the first caller of Reap, so that WaitForExit runs once even when several threads
    // join.
    bool joined = false;
    uint32_t handle = 0; // keeps the managed Thread (and its delegate) while running
};

void* Run(void* userData)
{
    auto native = static_cast<NativeThread*>(userData);
    // Attaching comes first because everything below handles managed references on this stack.
    RtThread* attached = aotrun_thread_attach(aotrun_domain_get());
    {
        // self lives only in this block. Once the handle is freed below, nothing here may touch
        // the managed Thread, which can then be collected.
        auto self = static_cast<System::Threading::Thread*>(aotrun_gchandle_get_target(native->handle));
        try
        {
            if (self && self->m_Start)
                self->m_Start->Invoke();
        }
        catch (const Aotrun::ManagedException& raised)
        {
            aotrun_unhandled_exception(raised.Get());
        }
    }
    // From here the Thread may be finalised while this function still runs. The record stays valid
    // because Finalize goes through Reap, which waits for finished before the record is destroyed.
    aotrun_gchandle_free(native->handle);
    aotrun_thread_detach(attached);
    std::lock_guard<std::mutex> lock(native->mutex);
    native->finished = true;
    native->ended.notify_all();
    return nullptr;
}

// Joins the native thread once it ended.
void Reap(NativeThread* native)
{
    std::unique_lock<std::mutex> lock(native->mutex);
    // The predicate covers a thread that ended before the wait began, as well as spurious wakeups.
    native->ended.wait(lock, [native] { return native->finished; });
    if (!native->joined)
    {
        // Claimed under the lock, which is then released so that get_IsAlive and other joiners are
        // not blocked during the native exit. A later caller sees joined and returns without
        // calling WaitForExit.
        native->joined = true;
        lock.unlock();
        native->thread.WaitForExit();
    }
}
} // namespace

void Thread::ctor(ThreadStart* start)
{
    if (start == nullptr)
        Aotrun::RaiseArgumentNull("start");
    m_Start = start;
}

void Thread::Start()
{
    if (m_Native != nullptr)
        Aotrun::Raise<ThreadStateException>("Thread is running or terminated; it cannot restart.");
    // The record belongs to this object and goes with its finaliser; it lives
    // in uncollectable collector memory like the runtime's other records.
    void* memory = GC_MALLOC_UNCOLLECTABLE(sizeof(NativeThread));
    if (memory == nullptr)
        Aotrun::RaiseOutOfMemory();
    auto native = new (memory) NativeThread;
    // The handle must exist before the thread runs, since Run finds its Thread object through it.
    native->handle = aotrun_gchandle_new(this, false);
    // Published before the native start: from here a second Start raises and Join waits on
    // finished.
    m_Native = native;
    native->thread.SetName("Managed thread");
    native->thread.Run(&Run, native);
}

void Thread::Join()
{
    if (m_Native != nullptr)
        Reap(static_cast<NativeThread*>(m_Native));
}

bool Thread::Join(int32_t milliseconds)
{
    if (milliseconds < -1)
        Aotrun::RaiseArgumentOutOfRange("millisecondsTimeout", "Timeout value must be non-negative or -1.");
    if (m_Native == nullptr)
        return true;
    if (milliseconds == -1)
    {
        Join();
        return true;
    }
    auto native = static_cast<NativeThread*>(m_Native);
    {
        std::unique_lock<std::mutex> lock(native->mutex);
        // With 0 milliseconds this only tests finished, so Join(0) works as a poll.
        if (!native->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [native] { return native->finished; }))
            return false;
    }
    // finished is already true, so only the wait for the native exit can remain; the timeout does
    // not bound that part.
    Reap(native);
    return true;
}

bool Thread::get_IsAlive()
{
    if (m_Native == nullptr)
        return false;
    auto native = static_cast<NativeThread*>(m_Native);
    std::lock_guard<std::mutex> lock(native->mutex);
    return !native->finished;
}

void Thread::Sleep(int32_t milliseconds)
{
    if (milliseconds < -1)
        Aotrun::RaiseArgumentOutOfRange("millisecondsTimeout", "Timeout value must be non-negative or -1.");
    // Zero returns at once. The engine call takes seconds, so 250 becomes 0.25.
    if (milliseconds > 0)
        ::Thread::Sleep(milliseconds / 1000.0);
}

void Thread::Finalize()
{
    // Only reachable once the thread ended: the running thread holds a handle.
    if (auto native = static_cast<NativeThread*>(m_Native))
    {
        Reap(native);
        // The record was built with placement new in uncollectable memory, so it needs an explicit
        // destructor call and then an explicit free.
        native->~NativeThread();
        GC_FREE(native);
        // A second call then finds no record and does nothing.
        m_Native = nullptr;
    }
}
} // namespace System::Threading

using ManagedThread = System::Threading::Thread;

KELTO_REGISTER_CLASS(System::Threading::ThreadStateException, "mscorlib", "System.Threading", "ThreadStateException") {}

KELTO_REGISTER_CLASS(System::Threading::ThreadStart, "mscorlib", "System.Threading", "ThreadStart")
{
    Aotrun::DescribeDelegate(c);
}

KELTO_REGISTER_CLASS(System::Threading::Thread, "mscorlib", "System.Threading", "Thread")
{
    c.Sealed();
    KELTO_LIBRARY_METHOD(Start);
    // Join is overloaded, so the cast picks which overload each registration binds.
    c.Method<static_cast<void (ManagedThread::*)()>(&ManagedThread::Join)>("Join");
    c.Method<static_cast<bool (ManagedThread::*)(int32_t)>(&ManagedThread::Join)>("Join");
    KELTO_LIBRARY_METHOD(get_IsAlive);
    KELTO_LIBRARY_METHOD(get_Name);
    KELTO_LIBRARY_METHOD(set_Name);
    KELTO_LIBRARY_METHOD(Sleep);
    KELTO_LIBRARY_METHOD(Finalize);
}
