#pragma once
// System.Globalization.CompareInfo of the invariant culture: the order the
// class library's default (culture) comparisons use. Letters compare by
// their base letter first, then by accent, then by case (lower case first);
// punctuation sorts before digits and digits before letters; "-" and "'" are
// ignored unless the texts are otherwise equal. Characters outside Latin-1
// sort after the Latin letters by code point. Thread: any.

#include <cstdint>
#include <string_view>

namespace System::Globalization
{
struct CompareInfo
{
    // -1, 0 or 1.
    static int32_t Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase);
    // Code-unit order after the invariant simple case folding of each unit.
    static int32_t CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b);
};
} // namespace System::Globalization
