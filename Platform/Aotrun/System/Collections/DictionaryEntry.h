#pragma once
// System.Collections.DictionaryEntry: one key and value of a Hashtable.

#include "Platform/Aotrun/TypeTraits.h"

namespace System::Collections
{
struct DictionaryEntry
{
    Aotrun::Ref<Object> Key;
    Aotrun::Ref<Object> Value;
};
} // namespace System::Collections

KELTO_VALUE_TYPE(System::Collections::DictionaryEntry)
