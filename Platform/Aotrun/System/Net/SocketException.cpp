// System.Net.Sockets.SocketException and the errno mapping.
#include "Platform/Aotrun/System/Net/SocketException.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/ManagedException.h"

#include <cerrno>
#include <cstring>

namespace Aotrun
{
using System::Net::Sockets::SocketError;

// Turns system errors into managed SocketExceptions. An errno value passes through the switch to
// the SocketError number that callers compare against, and RaiseWith stores both on a new
// exception before raising it. The two RaiseSocketError overloads differ in where the code comes
// from: one derives code and text from errno, the other is given both.
SocketError SocketErrorOf(int errorNumber)
{
    switch (errorNumber)
    {
    case 0: return SocketError::Success;
    case EINTR: return SocketError::Interrupted;
    case EACCES:
    case EPERM: return SocketError::AccessDenied;
    case EFAULT: return SocketError::Fault;
    case EINVAL: return SocketError::InvalidArgument;
    case EMFILE:
    case ENFILE: return SocketError::TooManyOpenSockets;
    // Linux defines EWOULDBLOCK as the same number as EAGAIN, so this label covers both; a second
    // one would not compile.
    case EAGAIN: return SocketError::WouldBlock;
    case EINPROGRESS: return SocketError::InProgress;
    case EALREADY: return SocketError::AlreadyInProgress;
    case ENOTSOCK:
    case EBADF: return SocketError::NotSocket;
    case EMSGSIZE: return SocketError::MessageSize;
    case EPROTONOSUPPORT: return SocketError::ProtocolNotSupported;
    case ESOCKTNOSUPPORT: return SocketError::SocketNotSupported;
    case EOPNOTSUPP: return SocketError::OperationNotSupported;
    case EAFNOSUPPORT: return SocketError::AddressFamilyNotSupported;
    case EADDRINUSE: return SocketError::AddressAlreadyInUse;
    case EADDRNOTAVAIL: return SocketError::AddressNotAvailable;
    case ENETDOWN: return SocketError::NetworkDown;
    case ENETUNREACH: return SocketError::NetworkUnreachable;
    case ECONNABORTED: return SocketError::ConnectionAborted;
    case ECONNRESET: return SocketError::ConnectionReset;
    case ENOBUFS: return SocketError::NoBufferSpaceAvailable;
    case EISCONN: return SocketError::IsConnected;
    case ENOTCONN: return SocketError::NotConnected;
    // Writing after the connection was shut down gives EPIPE, so a send to a departed peer is
    // reported as Shutdown (10058).
    case EPIPE:
    case ESHUTDOWN: return SocketError::Shutdown;
    case ETIMEDOUT: return SocketError::TimedOut;
    case ECONNREFUSED: return SocketError::ConnectionRefused;
    case EHOSTDOWN: return SocketError::HostDown;
    case EHOSTUNREACH: return SocketError::HostUnreachable;
    // Unlisted errno values share the general code -1; get_ErrorCode then no longer tells them
    // apart, but NativeError does.
    default: return SocketError::SocketError;
    }
}

namespace
{
[[noreturn]] void RaiseWith(SocketError code, int errorNumber, const char* message)
{
    auto raised = static_cast<System::Net::Sockets::SocketException*>(
        NewException(System::Net::Sockets::SocketException::GetClass(), message));
    // Filled in before Raise, so a handler already sees both numbers. ECONNREFUSED, for example,
    // arrives as 10061 here with the errno value beside it.
    raised->m_ErrorCode = static_cast<int32_t>(code);
    raised->m_NativeError = errorNumber;
    Raise(raised);
}
} // namespace

void RaiseSocketError(int errorNumber)
{
    RaiseWith(SocketErrorOf(errorNumber), errorNumber, std::strerror(errorNumber));
}

// The 0 marks an error that came from no system call.
void RaiseSocketError(SocketError code, const char* message) { RaiseWith(code, 0, message); }
} // namespace Aotrun

KELTO_REGISTER_VALUE_TYPE(System::Net::Sockets::SocketError, "mscorlib", "System.Net.Sockets", "SocketError") {}

KELTO_REGISTER_CLASS(System::Net::Sockets::SocketException, "mscorlib", "System.Net.Sockets", "SocketException")
{
    c.Sealed();
    KELTO_LIBRARY_METHOD(get_ErrorCode);
    KELTO_LIBRARY_METHOD(get_SocketErrorCode);
}
