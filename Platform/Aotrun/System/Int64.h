#pragma once
// System.Int64's static helpers: parsing and text forms in the
// invariant culture (System/Number.h has the rules). Parse accepts
// an optional sign and decimal digits, white space around.
// Thread: any.

#include "Platform/Aotrun/Ref.h"

#include <cstdint>

namespace System
{
class String;

struct Int64
{
    static constexpr int64_t MaxValue = INT64_MAX;
    static constexpr int64_t MinValue = INT64_MIN;

    // Raises ArgumentNullException, FormatException or OverflowException.
    static int64_t Parse(String* text);
    // False (result 0) where Parse would raise.
    static bool TryParse(String* text, int64_t& result);
    static Aotrun::Ref<String> ToString(int64_t value);
    // Raises FormatException for a format the type rejects.
    static Aotrun::Ref<String> ToString(int64_t value, String* format);
};
} // namespace System
