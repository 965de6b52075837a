#pragma once
// System.Int32's static helpers: parsing and text forms in the
// invariant culture (System/Number.h has the rules). Parse accepts
// an optional sign and decimal digits, white space around.
// Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;

struct Int32
{
    static constexpr int32_t MaxValue = INT32_MAX;
    static constexpr int32_t MinValue = INT32_MIN;

    // Raises ArgumentNullException, FormatException or OverflowException.
    static int32_t Parse(String* text);
    // False (result 0) where Parse would raise.
    static bool TryParse(String* text, int32_t& result);
    static Aotrun::Ref<String> ToString(int32_t value);
    // Raises FormatException for a format the type rejects.
    static Aotrun::Ref<String> ToString(int32_t value, String* format);
};
} // namespace System
