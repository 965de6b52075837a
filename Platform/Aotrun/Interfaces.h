#pragma once
// The core library's interfaces that the engine and scripts call.

#include "Platform/Aotrun/Operations.h"

namespace System
{
struct IDisposable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IDisposable)
    KELTO_INTERFACE_METHOD(void, Dispose, (), ());
};

namespace Collections
{
struct IEnumerator : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IEnumerator)
    KELTO_INTERFACE_METHOD(bool, MoveNext, (), ());
    KELTO_INTERFACE_METHOD(Aotrun::Ref<Object>, get_Current, (), ());
    KELTO_INTERFACE_METHOD(void, Reset, (), ());
};

struct IEnumerable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IEnumerable)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<IEnumerator>, GetEnumerator, (), ());
};
} // namespace Collections
} // namespace System
