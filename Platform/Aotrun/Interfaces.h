#pragma once
// The core library's interfaces that the engine and scripts call.

#include "Platform/Aotrun/Operations.h"

namespace System
{
struct IDisposable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IDisposable)
    void Dispose() { Aotrun::CallInterface<void>(this, GetClass(), 0); }
};

namespace Collections
{
struct IEnumerator : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IEnumerator)
    bool MoveNext() { return Aotrun::CallInterface<bool>(this, GetClass(), 0); }
    Object* get_Current() { return Aotrun::CallInterface<Object*>(this, GetClass(), 1); }
    void Reset() { Aotrun::CallInterface<void>(this, GetClass(), 2); }
};

struct IEnumerable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IEnumerable)
    IEnumerator* GetEnumerator() { return Aotrun::CallInterface<IEnumerator*>(this, GetClass(), 0); }
};
} // namespace Collections
} // namespace System
