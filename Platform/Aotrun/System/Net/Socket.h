#pragma once
// System.Net.Sockets.Socket: an IPv4 TCP stream socket on the system's
// sockets, blocking except for the asynchronous receive.
//
// Connect blocks until the connection stands or fails; the overload with a
// time-out (the class library's own) gives up after that many milliseconds
// with SocketError.TimedOut. Poll waits up to microSeconds (-1: for ever):
// SelectRead answers true when bytes wait, the peer closed or the socket
// failed (so readable with Available 0 means the peer is gone). SendTo on
// the connected socket writes the whole span before it returns (a peer that
// closed gives SocketException, never SIGPIPE). Disconnect(false) shuts the
// connection down and leaves the descriptor to Close; reuse is not
// supported. Errors raise SocketException; a closed socket raises
// ObjectDisposedException; bad arguments the Argument exceptions.
//
// BeginReceive arms one receive (one at a time: a second raises
// InvalidOperationException until the first has completed). It completes
// on the socket's worker thread, which is attached to the runtime: the
// callback runs there, one completion at a time, and may arm the next
// receive. EndReceive answers the byte count (0: the peer closed) or raises
// what the receive met. Close stops a pending receive (its callback runs
// with the receive aborted: EndReceive raises ObjectDisposedException),
// waits for the worker to finish, and only then closes the descriptor, so a
// completion never touches a descriptor the system has handed on. Close
// called from the callback itself leaves the closing to the worker once the
// callback returns. A forgotten socket is closed by its finaliser.
//
// Thread: Connect, Poll, Available, SendTo, Shutdown, Disconnect, Close and
// BeginReceive from any attached thread, one call at a time each (a send and
// a receive may be in flight together); the callback on the worker.

#include "Platform/Aotrun/System/IAsyncResult.h"
#include "Platform/Aotrun/System/Net/IPEndPoint.h"
#include "Platform/Aotrun/System/Net/SocketException.h"

namespace System::Net::Sockets
{
KELTO_ENUM(AddressFamily, int32_t, Unspecified = 0, InterNetwork = 2, InterNetworkV6 = 23)
KELTO_ENUM(SocketType, int32_t, Stream = 1, Dgram = 2)
KELTO_ENUM(ProtocolType, int32_t, Tcp = 6, Udp = 17)
KELTO_ENUM(SocketFlags, int32_t, None = 0)
KELTO_ENUM(SelectMode, int32_t, SelectRead = 0, SelectWrite = 1, SelectError = 2)
KELTO_ENUM(SocketShutdown, int32_t, Receive = 0, Send = 1, Both = 2)

class Socket final : public Object
{
    KELTO_MANAGED_CLASS(Socket, Object)

    // Only InterNetwork, Stream, Tcp: others raise SocketException
    // (AddressFamilyNotSupported, SocketNotSupported, ProtocolNotSupported).
    void ctor(AddressFamily family, SocketType type, ProtocolType protocol);

    void Connect(IPEndPoint* remote);
    // millisecondsTimeout > 0, else ArgumentOutOfRangeException.
    void Connect(IPEndPoint* remote, int32_t millisecondsTimeout);
    // Connected as of the last operation: set by Connect, cleared by
    // Disconnect, Close and a send or receive that found the connection gone.
    bool get_Connected();
    // Bytes that can be read at once.
    int32_t get_Available();
    bool Poll(int32_t microSeconds, SelectMode mode);
    void Shutdown(SocketShutdown how);
    void Disconnect(bool reuseSocket);
    void Close();
    // Sends buffer[offset .. offset + size - 1]; answers size.
    int32_t SendTo(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size, SocketFlags flags, IPEndPoint* remote);
    int32_t SendTo(Aotrun::Array<uint8_t>* buffer, SocketFlags flags, IPEndPoint* remote);
    Aotrun::Ref<IAsyncResult> BeginReceive(Aotrun::Array<uint8_t>* buffer, int32_t offset, int32_t size, SocketFlags flags,
                                           AsyncCallback* callback, Object* state);
    // Waits for the receive when it has not completed yet. A result of
    // another socket raises ArgumentException, a second End
    // InvalidOperationException.
    int32_t EndReceive(IAsyncResult* result);
    void Finalize() override;

    KELTO_FIELD(internal, void*, m_Core); // the native record (Socket_Local.h); null once finalised
};

// The result of one BeginReceive: kept alive by the worker while pending.
class SocketAsyncResult final : public Object
{
    KELTO_MANAGED_CLASS(SocketAsyncResult, Object)

    KELTO_METHOD(public, Aotrun::Ref<Object>, get_AsyncState, ()) { return m_State; }
    KELTO_METHOD(public, bool, get_IsCompleted, ());

    KELTO_FIELD(internal, Aotrun::Ref<Socket>, m_Socket);
    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::Array<uint8_t>>, m_Buffer);
    KELTO_FIELD(internal, Aotrun::Ref<AsyncCallback>, m_Callback);
    KELTO_FIELD(internal, Aotrun::Ref<Object>, m_State);
    KELTO_FIELD(internal, int32_t, m_Offset);
    KELTO_FIELD(internal, int32_t, m_Size);
    KELTO_FIELD(internal, int32_t, m_Count);
    KELTO_FIELD(internal, int32_t, m_Error); // errno, or -1: aborted by Close
    KELTO_FIELD(internal, bool, m_Completed);
    KELTO_FIELD(internal, bool, m_Ended);
};
} // namespace System::Net::Sockets

KELTO_VALUE_TYPE(System::Net::Sockets::AddressFamily)
KELTO_VALUE_TYPE(System::Net::Sockets::SocketType)
KELTO_VALUE_TYPE(System::Net::Sockets::ProtocolType)
KELTO_VALUE_TYPE(System::Net::Sockets::SocketFlags)
KELTO_VALUE_TYPE(System::Net::Sockets::SelectMode)
KELTO_VALUE_TYPE(System::Net::Sockets::SocketShutdown)
