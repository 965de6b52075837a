#pragma once
// System.Collections.IComparer: an ordering object handed to the sorts
// (Array::Sort, List::Sort, ArrayList::Sort). Value-type elements reach it
// boxed. Compare returns a negative number, zero or a positive number.

#include "Platform/Aotrun/Operations.h"

namespace System::Collections
{
struct IComparer : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IComparer)
    KELTO_INTERFACE_METHOD(int32_t, Compare, (Aotrun::Ref<Object> a, Aotrun::Ref<Object> b), (a, b));
};
} // namespace System::Collections
