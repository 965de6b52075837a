#pragma once
// System.Boolean's static helpers. Thread: any.

namespace System
{
class String;

struct Boolean
{
    // "True" and "False", as bool.ToString() writes them.
    static String* TrueString();
    static String* FalseString();
    static String* ToString(bool value) { return value ? TrueString() : FalseString(); }
    // "true"/"false" in any case, white space around allowed. Raises
    // ArgumentNullException or FormatException.
    static bool Parse(String* text);
    static bool TryParse(String* text, bool& result);
};
} // namespace System
