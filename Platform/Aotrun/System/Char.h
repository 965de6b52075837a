#pragma once
// System.Char's static helpers over UTF-16 code units. Classification and
// case mapping follow Unicode (the C library's UTF-8 locale tables) for the
// basic multilingual plane; surrogates are neither letters nor digits and
// map to themselves. The culture forms behave as the invariant culture.
// Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;

struct Char
{
    static constexpr char16_t MaxValue = 0xFFFF;
    static constexpr char16_t MinValue = 0;

    static bool IsDigit(char16_t unit);  // decimal digits of any script
    static bool IsLetter(char16_t unit);
    static bool IsLetterOrDigit(char16_t unit) { return IsLetter(unit) || IsDigit(unit); }
    static bool IsWhiteSpace(char16_t unit);
    static bool IsUpper(char16_t unit);
    static bool IsLower(char16_t unit);
    static bool IsPunctuation(char16_t unit);
    static bool IsControl(char16_t unit);
    static bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
    static bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
    // The unit at index of text; raise ArgumentNullException or
    // ArgumentOutOfRangeException.
    static bool IsDigit(String* text, int32_t index);
    static bool IsLetter(String* text, int32_t index);
    static bool IsWhiteSpace(String* text, int32_t index);

    static char16_t ToUpper(char16_t unit);
    static char16_t ToLower(char16_t unit);
    static char16_t ToUpperInvariant(char16_t unit) { return ToUpper(unit); }
    static char16_t ToLowerInvariant(char16_t unit) { return ToLower(unit); }
    // 0-9 of an ASCII digit, else -1 (Char.GetNumericValue for the digits).
    static double GetNumericValue(char16_t unit);

    // A one-unit string.
    static Aotrun::Ref<String> ToString(char16_t unit);
    // The single unit of text; raises ArgumentNullException, or
    // FormatException unless text is exactly one unit long.
    static char16_t Parse(String* text);
    static bool TryParse(String* text, char16_t& result);
};
} // namespace System
