#pragma once
// The C++ exception that carries a managed exception while it unwinds from a
// raise to the nearest managed boundary (runtime invoke, coroutine step,
// finaliser). It holds the exception object through a GC handle, because the
// C++ exception object itself lives in memory the collector does not scan.
//
// Managed code catches a managed exception type with Aotrun::TryCatch
// (Operations.h); native code that calls managed code goes through one
// boundary, Aotrun::Guard, which turns whatever the call throws into the
// managed exception object.

#include <cstdint>

namespace System
{
class Exception;
}

namespace Aotrun
{
class ManagedException
{
public:
    explicit ManagedException(System::Exception* exception);
    ManagedException(const ManagedException& other);
    ManagedException& operator=(const ManagedException& other) = delete;
    ~ManagedException();

    System::Exception* Get() const;

private:
    uint32_t m_Handle;
};

// Raises exception: records the script stack (when it has none yet) and
// throws. A null exception raises NullReferenceException instead.
[[noreturn]] void Raise(System::Exception* exception);

// Inside a catch block only: the exception being handled as the managed
// exception object Guard returns. A managed exception comes back as its
// object, std::bad_alloc as OutOfMemoryException, another std::exception as
// System.Exception with its text, anything else as System.Exception
// "Unknown native exception". Thread cancellation (abi::__forced_unwind) is
// rethrown: it must go on unwinding.
System::Exception* TranslateCaughtException();

// The one boundary for native code calling managed code; null when the
// body returned, else what it threw (TranslateCaughtException):
//   if (System::Exception* failure = Aotrun::Guard([&] { result = Invoke(...); })) ...
// The body runs inline (a call that returns costs nothing more than the
// call); only a throw goes out of line.
template<class F>
System::Exception* Guard(F&& body)
{
    try
    {
        body();
        return nullptr;
    }
    catch (...)
    {
        return TranslateCaughtException();
    }
}
} // namespace Aotrun
