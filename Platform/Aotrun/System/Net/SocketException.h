#pragma once
// System.Net.Sockets.SocketException: a failed socket operation. ErrorCode
// and SocketErrorCode give the class library's SocketError value (the
// numbers callers compare against); the message is the system's text for
// the error ("Connection refused", "Connection timed out"...).

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Exception.h"

namespace System::Net::Sockets
{
KELTO_ENUM(SocketError, int32_t, Success = 0, OperationAborted = 995, Interrupted = 10004, AccessDenied = 10013,
           Fault = 10014, InvalidArgument = 10022, TooManyOpenSockets = 10024, WouldBlock = 10035,
           InProgress = 10036, AlreadyInProgress = 10037, NotSocket = 10038, MessageSize = 10040,
           ProtocolNotSupported = 10043, SocketNotSupported = 10044, OperationNotSupported = 10045,
           AddressFamilyNotSupported = 10047, AddressAlreadyInUse = 10048, AddressNotAvailable = 10049,
           NetworkDown = 10050, NetworkUnreachable = 10051, ConnectionAborted = 10053, ConnectionReset = 10054,
           NoBufferSpaceAvailable = 10055, IsConnected = 10056, NotConnected = 10057, Shutdown = 10058,
           TimedOut = 10060, ConnectionRefused = 10061, HostDown = 10064, HostUnreachable = 10065,
           SocketError = -1)

class SocketException final : public SystemException
{
    KELTO_MANAGED_CLASS(SocketException, SystemException)

    int32_t get_ErrorCode() { return m_ErrorCode; }
    SocketError get_SocketErrorCode() { return static_cast<SocketError>(m_ErrorCode); }
    // The errno value behind it (0 when the library itself decided).
    int32_t NativeError() const { return m_NativeError; }

    KELTO_FIELD(internal, int32_t, m_ErrorCode);
    KELTO_FIELD(internal, int32_t, m_NativeError);
};
} // namespace System::Net::Sockets

KELTO_VALUE_TYPE(System::Net::Sockets::SocketError)

namespace Aotrun
{
// The SocketError value of an errno value.
System::Net::Sockets::SocketError SocketErrorOf(int errorNumber);
// Raises SocketException for errorNumber (an errno value) with the system's text.
[[noreturn]] void RaiseSocketError(int errorNumber);
// Raises SocketException with code and message, without an errno value.
[[noreturn]] void RaiseSocketError(System::Net::Sockets::SocketError code, const char* message);
} // namespace Aotrun
