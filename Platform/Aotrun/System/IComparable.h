#pragma once
// System.IComparable: objects with a default order. CompareTo returns a
// negative number, zero or a positive number; null sorts first.

#include "Platform/Aotrun/Operations.h"

namespace System
{
struct IComparable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IComparable)
    KELTO_INTERFACE_METHOD(int32_t, CompareTo, (Aotrun::Ref<Object> other), (other));
};
} // namespace System
