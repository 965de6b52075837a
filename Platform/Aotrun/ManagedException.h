#pragma once
// The C++ exception that carries a managed exception while it unwinds from a
// raise to the nearest managed boundary (runtime invoke, coroutine step,
// finaliser). It holds the exception object through a GC handle, because the
// C++ exception object itself lives in memory the collector does not scan.
// Only the runtime catches it; engine code never sees it.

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
} // namespace Aotrun
