#pragma once
// System.IFormattable: objects with a format-aware text form. Composite
// formatting calls it with the item's format text (null when none) and a
// null provider (the invariant culture is always used).

#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"

namespace System
{

struct IFormattable : Aotrun::InterfaceTag
{
    KELTO_MANAGED_INTERFACE(IFormattable)
    KELTO_INTERFACE_METHOD(Aotrun::Ref<String>, ToString, (Aotrun::Ref<String> format, Aotrun::Ref<Object> formatProvider),
                           (format, formatProvider));
};
} // namespace System
