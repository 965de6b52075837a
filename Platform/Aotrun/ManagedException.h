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
#include <type_traits>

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

// Runs call(context) and catches everything it throws: a managed exception
// comes back as its object, std::bad_alloc as OutOfMemoryException, another
// std::exception as System.Exception with its text, anything else as
// System.Exception "Unknown native exception". Null when call returned.
// Thread cancellation (abi::__forced_unwind) passes through.
System::Exception* GuardCall(void (*call)(void* context), void* context);

// The one boundary for native code calling managed code:
//   if (System::Exception* failure = Aotrun::Guard([&] { result = Invoke(...); })) ...
template<class F>
System::Exception* Guard(F&& body)
{
    using Body = std::remove_reference_t<F>;
    return GuardCall([](void* context) { (*static_cast<Body*>(context))(); }, const_cast<void*>(static_cast<const void*>(&body)));
}
} // namespace Aotrun
