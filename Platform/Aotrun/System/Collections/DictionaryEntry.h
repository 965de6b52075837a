#pragma once
// System.Collections.DictionaryEntry: one key and value of a Hashtable.

#include "Platform/Aotrun/TypeTraits.h"

namespace System::Collections
{
struct DictionaryEntry
{
    KELTO_VALUE_STRUCT(DictionaryEntry)
    KELTO_FIELD(public, Aotrun::Ref<Object>, Key);
    KELTO_FIELD(public, Aotrun::Ref<Object>, Value);
};
} // namespace System::Collections

