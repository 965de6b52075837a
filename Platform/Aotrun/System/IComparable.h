#pragma once
// System.IComparable: objects with a default order. CompareTo returns a
// negative number, zero or a positive number; null sorts first.

#include "Platform/Aotrun/Operations.h"

namespace System
{
struct IComparable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IComparable)
    int32_t CompareTo(Object* other) { return Aotrun::CallInterface<int32_t>(this, GetClass(), 0, other); }
};
} // namespace System
