// System.Net.Sockets.Socket over POSIX sockets: creation, connection,
// readiness, sending and closing. The receive side is Socket_Receive.cpp.
#include "Platform/Aotrun/System/Net/Socket.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Net/Socket_Local.h"

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace System::Net::Sockets
{
namespace
{
// Drives an IPv4 TCP connection through a native SocketCore record held in m_Core. The constructor
// makes the descriptor and the record, and the operations that need an open socket reach them
// through CoreOf, which raises once the record is gone or marked closed. Connecting switches the
// descriptor to non-blocking for the attempt and back afterwards, because sending relies on
// blocking calls. Close marks the record closed, stops the receive worker and then releases the
// descriptors; the record itself lives on until Finalize, so late calls still find the closed
// flag.
SocketCore* CoreOf(void* core)
{
    if (core == nullptr || static_cast<SocketCore*>(core)->closed.load())
        RaiseDisposed();
    return static_cast<SocketCore*>(core);
}

sockaddr_in AddressOf(IPEndPoint* remote)
{
    if (remote == nullptr)
        Aotrun::RaiseArgumentNull("remoteEP");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(remote->get_Port()));
    address.sin_addr.s_addr = remote->get_Address()->NetworkOrder();
    return address;
}

void SetBlocking(int descriptor, bool blocking)
{
    // The current flags are read first so that only O_NONBLOCK changes and the other status flags
    // survive.
    const int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0 || fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0)
        Aotrun::RaiseSocketError(errno);
}

// A connect begun without blocking, finished within timeoutMs (-1: as long
// as the system tries).
void FinishConnect(int descriptor, int timeoutMs)
{
    // With timeoutMs -1 this deadline already lies in the past, but it is never consulted: wait
    // then stays -1 and poll waits without limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        int wait = -1;
        if (timeoutMs >= 0)
        {
            // Worked out afresh on each pass, so interruptions do not lengthen the total. With a
            // time-out of 5000 and a signal after 1200 ms, the next poll waits at most 3800 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        pollfd entry{descriptor, POLLOUT, 0};
        const int ready = poll(&entry, 1, wait);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            Aotrun::RaiseSocketError(errno);
        if (ready == 0)
            Aotrun::RaiseSocketError(ETIMEDOUT);
        // Poll returning only says that the attempt has ended. SO_ERROR tells how: 0 for an
        // established connection, otherwise the errno value of the failure, such as ECONNREFUSED.
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            Aotrun::RaiseSocketError(errno);
        if (error != 0)
            Aotrun::RaiseSocketError(error);
        return;
    }
}

void ConnectWithin(SocketCore* core, IPEndPoint* remote, int timeoutMs)
{
    // Built before the descriptor's mode is touched, so a null end point raises with the socket
    // unchanged.
    const sockaddr_in address = AddressOf(remote);
    if (core->connected.load())
        Aotrun::RaiseSocketError(EISCONN);
    // Without blocking, so that an interrupted wait (the collector's signals)
    // resumes the same attempt and a time-out can end it.
    SetBlocking(core->descriptor, false);
    if (connect(core->descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        // Saved at once, because the fcntl calls in SetBlocking may overwrite errno.
        const int error = errno;
        // EINPROGRESS and EINTR both mean that the system carries on with the attempt, so
        // FinishConnect waits for its outcome. Other errors are final.
        if (error != EINPROGRESS && error != EINTR)
        {
            SetBlocking(core->descriptor, true);
            Aotrun::RaiseSocketError(error);
        }
        try
        {
            FinishConnect(core->descriptor, timeoutMs);
        }
        catch (...)
        {
            // A failed or timed-out attempt must not leave the descriptor non-blocking: a later
            // send could then fail with EAGAIN instead of waiting for room.
            SetBlocking(core->descriptor, true);
            throw;
        }
    }
    SetBlocking(core->descriptor, true);
    // Frames are small and sent whole: no waiting to fill a segment.
    const int on = 1;
    setsockopt(core->descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // Set last, so an attempt that raised on the way leaves connected false.
    core->connected = true;
}
} // namespace

void CheckSpan(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size)
{
    if (buffer == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    if (offset < 0 || offset > buffer->Length())
        Aotrun::RaiseArgumentOutOfRange("offset");
    // Subtracting from the length avoids the overflow that offset + size could cause. With length
    // 10 and offset 8 the largest size is 2; offset 10 passes only with size 0.
    if (size < 0 || size > buffer->Length() - offset)
        Aotrun::RaiseArgumentOutOfRange("size");
}

void RaiseDisposed()
{
    Aotrun::Raise<ObjectDisposedException>("Cannot access a disposed object.\nObject name: 'System.Net.Sockets.Socket'.");
}

// Setting both to -1 makes a repeated call harmless. Otherwise it could close a number that the
// system has since given to another file or socket.
void CloseDescriptors(SocketCore* core)
{
    if (core->descriptor >= 0)
        close(core->descriptor);
    if (core->wakeDescriptor >= 0)
        close(core->wakeDescriptor);
    core->descriptor = -1;
    core->wakeDescriptor = -1;
}

void Socket::ctor(AddressFamily family, SocketType type, ProtocolType protocol)
{
    if (family != AddressFamily::InterNetwork)
        Aotrun::RaiseSocketError(EAFNOSUPPORT);
    if (type != SocketType::Stream)
        Aotrun::RaiseSocketError(ESOCKTNOSUPPORT);
    if (protocol != ProtocolType::Tcp)
        Aotrun::RaiseSocketError(EPROTONOSUPPORT);
    // Joins workers left behind by sockets that were closed from their own callback.
    ReapClosedWorkers();
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
        Aotrun::RaiseSocketError(errno);
    void* memory = GC_MALLOC_UNCOLLECTABLE(sizeof(SocketCore));
    if (memory == nullptr)
    {
        // No record owns the descriptor yet, so it has to be closed here or it would leak.
        close(descriptor);
        Aotrun::RaiseOutOfMemory();
    }
    // The collector's allocator runs no constructor, so placement new sets up the mutex, condition
    // variable and thread. Finalize undoes this with an explicit destructor call and GC_FREE.
    auto core = new (memory) SocketCore;
    core->descriptor = descriptor;
    core->worker.SetName("Socket receive");
    m_Core = core;
}

void Socket::Connect(IPEndPoint* remote) { ConnectWithin(CoreOf(m_Core), remote, -1); }

void Socket::Connect(IPEndPoint* remote, int32_t millisecondsTimeout)
{
    // A negative value must not get through, since FinishConnect would take it as a wait without
    // limit.
    if (millisecondsTimeout <= 0)
        Aotrun::RaiseArgumentOutOfRange("millisecondsTimeout");
    ConnectWithin(CoreOf(m_Core), remote, millisecondsTimeout);
}

bool Socket::get_Connected()
{
    // Does not go through CoreOf, so a closed or finalised socket answers false instead of
    // raising.
    auto core = static_cast<SocketCore*>(m_Core);
    return core != nullptr && core->connected.load();
}

int32_t Socket::get_Available()
{
    SocketCore* core = CoreOf(m_Core);
    int count = 0;
    if (ioctl(core->descriptor, FIONREAD, &count) != 0)
        Aotrun::RaiseSocketError(errno);
    return count;
}

bool Socket::Poll(int32_t microSeconds, SelectMode mode)
{
    SocketCore* core = CoreOf(m_Core);
    short events = POLLIN;
    if (mode == SelectMode::SelectWrite)
        events = POLLOUT;
    else if (mode == SelectMode::SelectError)
        events = POLLPRI;
    else if (mode != SelectMode::SelectRead)
        Aotrun::RaiseArgumentOutOfRange("mode");
    // Splits microseconds into seconds and nanoseconds: 2500000 becomes 2 s and 500000000 ns. A
    // negative microSeconds passes a null pointer below instead, which waits for ever.
    timespec wait{microSeconds / 1000000, static_cast<long>(microSeconds % 1000000) * 1000};
    for (;;)
    {
        pollfd entry{core->descriptor, events, 0};
        const int ready = ppoll(&entry, 1, microSeconds < 0 ? nullptr : &wait, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            Aotrun::RaiseSocketError(errno);
        if (ready == 0)
            return false;
        switch (mode)
        {
        // A hang-up or an error counts as readable too, because a read would then return at once
        // rather than block. Poll reports POLLHUP and POLLERR without being asked for them.
        case SelectMode::SelectRead: return (entry.revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP)) != 0;
        case SelectMode::SelectWrite: return (entry.revents & POLLOUT) != 0;
        default: return (entry.revents & (POLLERR | POLLPRI)) != 0;
        }
    }
}

void Socket::Shutdown(SocketShutdown how)
{
    SocketCore* core = CoreOf(m_Core);
    // A value other than Receive or Send shuts down both directions.
    const int mode = how == SocketShutdown::Receive ? SHUT_RD : (how == SocketShutdown::Send ? SHUT_WR : SHUT_RDWR);
    if (shutdown(core->descriptor, mode) != 0)
        Aotrun::RaiseSocketError(errno);
}

void Socket::Disconnect(bool reuseSocket)
{
    SocketCore* core = CoreOf(m_Core);
    if (reuseSocket)
        Aotrun::RaiseNotSupported("Reusing a disconnected socket is not supported.");
    // Already shut down or never connected: nothing left to end.
    if (shutdown(core->descriptor, SHUT_RDWR) != 0 && errno != ENOTCONN)
        Aotrun::RaiseSocketError(errno);
    core->connected = false;
}

void Socket::Close()
{
    auto core = static_cast<SocketCore*>(m_Core);
    // The exchange lets exactly one caller do the closing, even when several threads call at once.
    // Later calls, including the one from Finalize, return here.
    if (core == nullptr || core->closed.exchange(true))
        return;
    core->connected = false;
    bool started = false;
    bool onWorker = false;
    {
        std::lock_guard<std::mutex> hold(core->mutex);
        core->stopping = true;
        started = core->workerStarted;
        // A thread cannot join itself, so a Close running in the receive callback only sets
        // closeOnWorkerExit and leaves the descriptors to the worker.
        onWorker = started && pthread_equal(pthread_self(), core->workerThread);
        core->closeOnWorkerExit = onWorker;
        if (started)
        {
            // An eventfd takes writes of eight bytes. This write ends a wait on descriptors, while
            // notify_all below ends waits on the condition variable.
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(core->wakeDescriptor, &one, sizeof(one));
        }
        core->changed.notify_all();
    }
    if (onWorker)
        return;
    if (started)
        core->worker.WaitForExit();
    // Comes after the join, so the worker can no longer be using either descriptor when its number
    // becomes free.
    CloseDescriptors(core);
    ReapClosedWorkers();
}

int32_t Socket::SendTo(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size, SocketFlags flags, IPEndPoint* remote)
{
    CheckSpan(buffer, offset, size);
    if (remote == nullptr)
        Aotrun::RaiseArgumentNull("remoteEP");
    if (flags != SocketFlags::None)
        Aotrun::RaiseNotSupported("Only SocketFlags.None is supported.");
    SocketCore* core = CoreOf(m_Core);
    // A connected stream socket sends to its peer; the end point only names it.
    int32_t sent = 0;
    // send may take only part of the span. If 3000 of 5000 bytes go out, the next pass sends the
    // remaining 2000 from offset + 3000. A size of 0 sends nothing.
    while (sent < size)
    {
        const ssize_t put = send(core->descriptor, buffer->Data() + offset + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
        {
            const int error = errno;
            // These errors show that the connection is gone, so get_Connected turns false. Other
            // errors leave the flag as it was.
            if (error == EPIPE || error == ECONNRESET || error == ENOTCONN)
                core->connected = false;
            Aotrun::RaiseSocketError(error);
        }
        sent += static_cast<int32_t>(put);
    }
    return size;
}

int32_t Socket::SendTo(Aotrun::Array<uint8_t>* buffer, SocketFlags flags, IPEndPoint* remote)
{
    // Needed before the call, because buffer->Length() is evaluated ahead of the null test in
    // CheckSpan.
    if (buffer == nullptr)
        Aotrun::RaiseArgumentNull("buffer");
    return SendTo(buffer, 0, buffer->Length(), flags, remote);
}

void Socket::Finalize()
{
    if (auto core = static_cast<SocketCore*>(m_Core))
    {
        Close();
        // Closed from its own callback: the worker may still be leaving.
        if (UnlistForReaping(core))
            core->worker.WaitForExit();
        // The worker has been joined by now, so nothing else uses the mutex and condition variable
        // being destroyed. Clearing m_Core makes a second finalisation do nothing.
        core->~SocketCore();
        GC_FREE(core);
        m_Core = nullptr;
    }
}
} // namespace System::Net::Sockets

using ManagedSocket = System::Net::Sockets::Socket;

KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::AddressFamily, "mscorlib", "System.Net.Sockets", "AddressFamily") {}
KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::SocketType, "mscorlib", "System.Net.Sockets", "SocketType") {}
KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::ProtocolType, "mscorlib", "System.Net.Sockets", "ProtocolType") {}
KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::SocketFlags, "mscorlib", "System.Net.Sockets", "SocketFlags") {}
KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::SelectMode, "mscorlib", "System.Net.Sockets", "SelectMode") {}
KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::SocketShutdown, "mscorlib", "System.Net.Sockets", "SocketShutdown") {}

KELTO_REGISTER_CLASS(System::Net::Sockets::Socket, "mscorlib", "System.Net.Sockets", "Socket")
{
    c.Sealed();
    // The cast picks the overload without a time-out, since the bare name Connect is ambiguous.
    c.Method<static_cast<void (ManagedSocket::*)(System::Net::IPEndPoint*)>(&ManagedSocket::Connect)>("Connect");
    KELTO_LIBRARY_METHOD(get_Connected);
    KELTO_LIBRARY_METHOD(get_Available);
    KELTO_LIBRARY_METHOD(Poll);
    KELTO_LIBRARY_METHOD(Shutdown);
    KELTO_LIBRARY_METHOD(Disconnect);
    KELTO_LIBRARY_METHOD(Close);
    KELTO_LIBRARY_METHOD(EndReceive);
    KELTO_LIBRARY_METHOD(Finalize);
}
