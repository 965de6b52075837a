#pragma once
// System.Boolean's static helpers. Thread: any.

#include "Platform/Aotrun/Ref.h"

namespace System
{
class String;

struct Boolean
{
    // "True" and "False", as bool.ToString() writes them.
    static Aotrun::Ref<String> TrueString();
    static Aotrun::Ref<String> FalseString();
    static Aotrun::Ref<String> ToString(bool value) { return value ? TrueString() : FalseString(); }
    // "true"/"false" in any case, white space around allowed. Raises
    // ArgumentNullException or FormatException.
    static bool Parse(String* text);
    static bool TryParse(String* text, bool& result);
};
} // namespace System
