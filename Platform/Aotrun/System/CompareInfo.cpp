// The invariant culture's text order, as collation keys of three levels.
#include "Platform/Aotrun/System/CompareInfo.h"

#include "Platform/Aotrun/System/Char.h"

#include <string>
#include <vector>

namespace System::Globalization
{
namespace
{
// Compare goes through one level for the whole text before it looks at the next, so a later letter
// outweighs an earlier accent, and an accent outweighs case.
struct Weight
{
    uint32_t primary;   // 0: ignorable
    uint8_t secondary;  // accent
    uint8_t tertiary;   // 0 lower or caseless, 1 upper
};

// Punctuation and symbols in collation order, after white space.
constexpr char16_t kSymbolOrder[] = u"_-,;:!?.'\"()[]{}@*/\\&#%`^+<=>|~$";
// The bases lie far enough apart that the groups don't overlap: white space ends at 0x1A0, digits
// at 0x309 and letters at 0x419. None yields 0, which is kept for ignorable units.
constexpr uint32_t kWhiteBase = 0x100;
constexpr uint32_t kSymbolBase = 0x200;
constexpr uint32_t kDigitBase = 0x300;
constexpr uint32_t kLetterBase = 0x400;
constexpr uint32_t kOtherBase = 0x1000;

// Base letter and accent of the Latin-1 letters U+00C0..U+00FF (0: none).
struct Accented
{
    char base;
    uint8_t accent;
};
// Indexed by unit - 0xC0. U+00E9 is entry 41, {'e', 1}: primary 0x404 as for a plain e, secondary
// 1.
constexpr Accented kLatin1[64] = {
    {'a', 2}, {'a', 1}, {'a', 3}, {'a', 5}, {'a', 4}, {'a', 6}, {'a', 9}, {'c', 7}, // C0-C7
    {'e', 2}, {'e', 1}, {'e', 3}, {'e', 4}, {'i', 2}, {'i', 1}, {'i', 3}, {'i', 4}, // C8-CF
    {'d', 8}, {'n', 5}, {'o', 2}, {'o', 1}, {'o', 3}, {'o', 5}, {'o', 4}, {0, 0},   // D0-D7 (D7 is x)
    {'o', 8}, {'u', 2}, {'u', 1}, {'u', 3}, {'u', 4}, {'y', 1}, {'t', 9}, {'s', 9}, // D8-DF
    {'a', 2}, {'a', 1}, {'a', 3}, {'a', 5}, {'a', 4}, {'a', 6}, {'a', 9}, {'c', 7}, // E0-E7
    {'e', 2}, {'e', 1}, {'e', 3}, {'e', 4}, {'i', 2}, {'i', 1}, {'i', 3}, {'i', 4}, // E8-EF
    {'d', 8}, {'n', 5}, {'o', 2}, {'o', 1}, {'o', 3}, {'o', 5}, {'o', 4}, {0, 0},   // F0-F7 (F7 is /)
    {'o', 8}, {'u', 2}, {'u', 1}, {'u', 3}, {'u', 4}, {'y', 1}, {'t', 9}, {'y', 4}, // F8-FF
};

// WeightOf asks this first, so "-" and "'" weigh nothing although kSymbolOrder lists them.
bool IsIgnorable(char16_t unit)
{
    return unit == u'-' || unit == u'\'' || unit == 0xAD || (unit >= 0x200B && unit <= 0x200F) || unit == 0xFEFF;
}

Weight WeightOf(char16_t unit)
{
    if (IsIgnorable(unit))
        return {0, 0, 0};
    if (unit >= u'a' && unit <= u'z')
        return {kLetterBase + static_cast<uint32_t>(unit - u'a'), 0, 0};
    if (unit >= u'A' && unit <= u'Z')
        return {kLetterBase + static_cast<uint32_t>(unit - u'A'), 0, 1};
    if (unit >= u'0' && unit <= u'9')
        return {kDigitBase + static_cast<uint32_t>(unit - u'0'), 0, 0};
    if (unit <= 0x20 || (unit >= 0x7F && unit <= 0xA0))
        return {kWhiteBase + unit, 0, 0};
    // The position in the list is the rank: "_" gets 0x200 and "," gets 0x202.
    for (const char16_t* p = kSymbolOrder; *p; ++p)
        if (*p == unit)
            return {kSymbolBase + static_cast<uint32_t>(p - kSymbolOrder), 0, 0};
    if (unit >= 0xC0 && unit <= 0xFF && kLatin1[unit - 0xC0].base != 0)
    {
        const Accented& accented = kLatin1[unit - 0xC0];
        // U+00C0 to U+00DE are capitals; U+00DF, the sharp s, lies in that half of the table but
        // is lower case.
        const uint8_t upper = unit < 0xE0 && unit != 0xDF ? 1 : 0;
        return {kLetterBase + static_cast<uint32_t>(accented.base - 'a'), accented.accent, upper};
    }
    if (unit < 0x80)
        return {kSymbolBase + 0x80 + unit, 0, 0};
    // Both cases share the primary weight of the lower-case form and differ only in the tertiary
    // one.
    const char16_t lower = Char::ToLower(unit);
    return {kOtherBase + lower, 0, static_cast<uint8_t>(lower != unit ? 1 : 0)};
}

int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }
} // namespace

int32_t CompareInfo::Compare(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    std::vector<Weight> left;
    std::vector<Weight> right;
    int ignoredLeft = 0;
    int ignoredRight = 0;
    left.reserve(a.size());
    right.reserve(b.size());
    for (char16_t unit : a)
    {
        const Weight weight = WeightOf(unit);
        if (weight.primary == 0)
            ++ignoredLeft;
        else
            left.push_back(weight);
    }
    for (char16_t unit : b)
    {
        const Weight weight = WeightOf(unit);
        if (weight.primary == 0)
            ++ignoredRight;
        else
            right.push_back(weight);
    }
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    for (size_t i = 0; i < common; ++i)
        if (left[i].primary != right[i].primary)
            return Sign(int64_t(left[i].primary) - int64_t(right[i].primary));
    // A text that is a prefix of the other at the primary level comes first, whatever its accents
    // or case. Past this point both lists have the same length, so the loops up to common cover
    // them whole.
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    for (size_t i = 0; i < common; ++i)
        if (left[i].secondary != right[i].secondary)
            return Sign(int64_t(left[i].secondary) - int64_t(right[i].secondary));
    if (!ignoreCase)
        for (size_t i = 0; i < common; ++i)
            if (left[i].tertiary != right[i].tertiary)
                return Sign(int64_t(left[i].tertiary) - int64_t(right[i].tertiary));
    // "co-op" and "coop" have equal weights, but one ignored unit against none puts "co-op"
    // second, with ignoreCase as well.
    if (ignoredLeft != ignoredRight)
        return ignoredLeft < ignoredRight ? -1 : 1;
    // The raw order settles ties such as "a-b" and "ab-", with one ignored unit each: "-" is below
    // "b", so "a-b" comes first. Texts that differ only in case still give 0.
    if (ignoreCase)
        return CompareOrdinalIgnoreCase(a, b) == 0 ? 0 : Sign(a.compare(b));
    // Gives 0 only for identical texts.
    return Sign(a.compare(b));
}

int32_t CompareInfo::CompareOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b)
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        // Folding to upper case matters for units between the two ASCII letter ranges: "_" (0x5F)
        // sorts after "a", which compares as 0x41.
        const char16_t x = Char::ToUpper(a[i]);
        const char16_t y = Char::ToUpper(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace System::Globalization
