// System.Net.Sockets.Socket's asynchronous receive: one worker thread per
// socket, attached to the runtime, waits for the armed receive's bytes (or
// Close's wake-up), completes it and runs its callback.
#include "Platform/Aotrun/System/Net/Socket.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/ManagedException.h"
#include "Platform/Aotrun/System/Net/Socket_Local.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace System::Net::Sockets
{
namespace
{
// Each receive passes from the calling thread to the worker and back through fields of SocketCore
// guarded by its mutex: pending, receiving and stopping. BeginReceive stores a handle to a fresh
// SocketAsyncResult in pending and signals; RunWorker takes it, lets ReceiveInto fill in a count
// or an error, marks the result completed and then invokes the callback. EndReceive waits on the
// same condition variable and turns the stored outcome into a return value or an exception.
// m_Error holds 0 for success, a positive errno value, or kAborted.
constexpr int32_t kAborted = -1;

// Waits for the socket's bytes or the wake-up; fills count or error.
void ReceiveInto(SocketCore* core, SocketAsyncResult* result)
{
    for (;;)
    {
        // With no timeout on the poll, the wake descriptor is what lets the worker leave a
        // connection that stays silent.
        pollfd entries[2] = {{core->descriptor, POLLIN, 0}, {core->wakeDescriptor, POLLIN, 0}};
        const int ready = poll(entries, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
        {
            result->m_Error = errno;
            return;
        }
        // Tested before the socket, so a wake-up wins even when bytes have arrived: they stay
        // unread and the receive ends as aborted.
        if (entries[1].revents != 0)
        {
            result->m_Error = kAborted;
            return;
        }
        uint8_t* target = result->m_Buffer->Data() + result->m_Offset;
        // Readiness can be gone by now. A blocking recv would then hang where the wake descriptor
        // cannot reach it; MSG_DONTWAIT gives EAGAIN instead and the loop polls again.
        const ssize_t got = recv(core->descriptor, target, static_cast<size_t>(result->m_Size), MSG_DONTWAIT);
        // Zero is a success too: on a stream it means the peer has finished sending, and
        // EndReceive returns 0.
        if (got >= 0)
        {
            result->m_Count = static_cast<int32_t>(got);
            return;
        }
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        result->m_Error = errno;
        return;
    }
}

void* RunWorker(void* userData)
{
    auto core = static_cast<SocketCore*>(userData);
    RtThread* attached = aotrun_thread_attach(aotrun_domain_get());
    std::unique_lock<std::mutex> lock(core->mutex);
    // Close compares against it to learn that it runs in a callback.
    core->workerThread = pthread_self();
    for (;;)
    {
        core->changed.wait(lock, [core] { return core->pending != 0 || core->stopping; });
        // A receive armed before the stop is still taken and completed as aborted, so its callback
        // runs and EndReceive does not wait forever.
        if (core->pending == 0)
            break;
        const uint32_t handle = core->pending;
        core->pending = 0;
        // Set under the same lock that clears pending, so BeginReceive cannot slip a second
        // receive in between the two.
        core->receiving = true;
        const bool stopping = core->stopping;
        lock.unlock();
        {
            auto result = static_cast<SocketAsyncResult*>(aotrun_gchandle_get_target(handle));
            if (stopping)
                result->m_Error = kAborted;
            else
                ReceiveInto(core, result);
            {
                // Completing under the mutex keeps EndReceive from testing its predicate, missing
                // this notify and then sleeping. Clearing receiving before the callback lets the
                // callback arm the next receive.
                std::lock_guard<std::mutex> hold(core->mutex);
                std::atomic_ref<bool>(result->m_Completed).store(true, std::memory_order_release);
                core->receiving = false;
                core->changed.notify_all();
            }
            try
            {
                if (result->m_Callback)
                    result->m_Callback->Invoke(Aotrun::Cast<IAsyncResult>(result));
            }
            catch (const Aotrun::ManagedException& raised)
            {
                aotrun_unhandled_exception(raised.Get());
            }
        }
        {
            // Listed while the result still keeps the socket (and this
            // record) alive: the finaliser then finds it.
            std::lock_guard<std::mutex> hold(core->mutex);
            if (core->closeOnWorkerExit)
                ListForReaping(core);
        }
        aotrun_gchandle_free(handle);
        // The wait at the top of the loop needs the mutex held, and so does the read of
        // closeOnWorkerExit after it.
        lock.lock();
    }
    const bool closeHere = core->closeOnWorkerExit;
    lock.unlock();
    if (closeHere)
        CloseDescriptors(core);
    aotrun_thread_detach(attached);
    return nullptr;
}
} // namespace

namespace
{
// RunWorker takes this lock while holding core->mutex, so code that holds it must not go on to
// lock a core's mutex.
std::mutex s_ReapLock;
// Native memory, no managed pointers: the records live in uncollectable memory.
std::vector<SocketCore*>& Reapable()
{
    static std::vector<SocketCore*> s_Cores;
    return s_Cores;
}
} // namespace

void ListForReaping(SocketCore* core)
{
    std::lock_guard<std::mutex> hold(s_ReapLock);
    Reapable().push_back(core);
}

bool UnlistForReaping(SocketCore* core)
{
    std::lock_guard<std::mutex> hold(s_ReapLock);
    auto found = std::find(Reapable().begin(), Reapable().end(), core);
    if (found == Reapable().end())
        return false;
    Reapable().erase(found);
    return true;
}

void ReapClosedWorkers()
{
    // Joined under the lock, so that a finaliser never frees a record that
    // is being joined; the listed workers are on their way out.
    std::lock_guard<std::mutex> hold(s_ReapLock);
    for (SocketCore* core : Reapable())
        core->worker.WaitForExit();
    Reapable().clear();
}

void StartWorker(SocketCore* core)
{
    core->wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (core->wakeDescriptor < 0)
        Aotrun::RaiseSocketError(errno);
    // Reached only once the descriptor exists, so a failed eventfd leaves the flag clear and the
    // next BeginReceive tries again. BeginReceive holds core->mutex here, which makes the new
    // thread wait until pending is set.
    core->workerStarted = true;
    core->worker.Run(&RunWorker, core);
}

// The acquire pairs with RunWorker's release store: whoever sees true also sees the count and
// error written before it.
bool SocketAsyncResult::get_IsCompleted() { return std::atomic_ref<bool>(m_Completed).load(std::memory_order_acquire); }

Aotrun::Ref<IAsyncResult> Socket::BeginReceive(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size, SocketFlags flags,
                                               AsyncCallback* callback, Object* state)
{
    CheckSpan(buffer, offset, size);
    if (flags != SocketFlags::None)
        Aotrun::RaiseNotSupported("Only SocketFlags.None is supported.");
    auto core = static_cast<SocketCore*>(m_Core);
    if (core == nullptr || core->closed.load())
        RaiseDisposed();
    if (!core->connected.load())
        Aotrun::RaiseSocketError(ENOTCONN);

    Aotrun::Ref<SocketAsyncResult> result = Aotrun::New<SocketAsyncResult>();
    result->m_Socket = this;
    result->m_Buffer = buffer;
    result->m_Callback = callback;
    result->m_State = state;
    result->m_Offset = offset;
    result->m_Size = size;
    std::lock_guard<std::mutex> hold(core->mutex);
    if (core->pending != 0 || core->receiving)
        Aotrun::Raise<InvalidOperationException>("A receive is already pending on this socket.");
    // The closed test above ran without the lock, so the stop may have begun since.
    if (core->stopping)
        RaiseDisposed();
    if (!core->workerStarted)
        StartWorker(core);
    // The handle keeps the result reachable while the worker uses it, even if the caller drops it;
    // RunWorker frees it after the callback.
    core->pending = aotrun_gchandle_new(result.Get(), false);
    core->changed.notify_all();
    return Aotrun::Cast<IAsyncResult>(result);
}

int32_t Socket::EndReceive(IAsyncResult* asyncResult)
{
    if (asyncResult == nullptr)
        Aotrun::RaiseArgumentNull("asyncResult");
    Aotrun::Ref<SocketAsyncResult> result = Aotrun::As<SocketAsyncResult>(Aotrun::Ref<Object>(asyncResult->AsObject()));
    if (!result || result->m_Socket.Get() != this)
        Aotrun::RaiseArgument("The IAsyncResult object was not returned from the corresponding asynchronous method on this class.",
                              "asyncResult");
    if (result->m_Ended)
        Aotrun::Raise<InvalidOperationException>("EndReceive can only be called once for each asynchronous operation.");
    if (auto core = static_cast<SocketCore*>(m_Core); core != nullptr && !result->get_IsCompleted())
    {
        std::unique_lock<std::mutex> lock(core->mutex);
        core->changed.wait(lock, [&result] { return result->get_IsCompleted(); });
    }
    // Set before the error checks, so a call that raises also uses up the single EndReceive.
    result->m_Ended = true;
    if (result->m_Error == kAborted)
        RaiseDisposed();
    if (result->m_Error != 0)
    {
        // Clearing connected makes later BeginReceive calls fail at once with ENOTCONN.
        if (result->m_Error == ECONNRESET || result->m_Error == ENOTCONN)
            static_cast<SocketCore*>(m_Core)->connected = false;
        Aotrun::RaiseSocketError(result->m_Error);
    }
    return result->m_Count;
}
} // namespace System::Net::Sockets

KELTO_REGISTER_CLASS(System::Net::Sockets::SocketAsyncResult, "mscorlib", "System.Net.Sockets", "SocketAsyncResult")
{
    c.Sealed();
    c.Implements<System::IAsyncResult>();
}
