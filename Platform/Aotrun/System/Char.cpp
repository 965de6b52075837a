// Unicode classification and case mapping of UTF-16 code units.
#include "Platform/Aotrun/System/Char.h"

#include "Platform/Aotrun/Runtime.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Number.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace System
{
namespace
{
// The C library's Unicode tables; null when the UTF-8 locale is missing, in
// which case only ASCII is classified.
locale_t UnicodeLocale()
{
    // The function-local static is initialised once, even with several threads calling, and the
    // locale is then kept for the life of the process.
    static locale_t s_Locale = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        // Tries a second locale name, since a system may provide only one of them. If both fail,
        // the null result is cached too, and there is no later retry.
        if (locale == static_cast<locale_t>(0))
            locale = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return locale;
    }();
    return s_Locale;
}

bool IsAscii(char16_t unit) { return unit < 0x80; }

// A span of code units with both ends inclusive.
struct Range
{
    char16_t first;
    char16_t last;
};

// Decimal digit blocks (category Nd) of the scripts text is likely to use.
constexpr Range kDigitRanges[] = {
    {0x0030, 0x0039}, {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x07C0, 0x07C9}, {0x0966, 0x096F},
    {0x09E6, 0x09EF}, {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF}, {0x0B66, 0x0B6F}, {0x0BE6, 0x0BEF},
    {0x0C66, 0x0C6F}, {0x0CE6, 0x0CEF}, {0x0D66, 0x0D6F}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9},
    {0x0F20, 0x0F29}, {0x1040, 0x1049}, {0x17E0, 0x17E9}, {0x1810, 0x1819}, {0xFF10, 0xFF19},
};

// Shared argument check of the overloads that take a string and an index. An index equal to the
// length raises, so an empty string has no valid index.
char16_t UnitAt(String* text, int32_t index)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    if (index < 0 || index >= text->Length())
        Aotrun::RaiseArgumentOutOfRange("index");
    return text->Chars()[index];
}
} // namespace

bool Char::IsDigit(char16_t unit)
{
    if (IsAscii(unit))
        return unit >= u'0' && unit <= u'9';
    // Beyond ASCII the answer comes from the table alone, so digits are recognised even when no
    // Unicode locale could be loaded.
    for (const Range& range : kDigitRanges)
        if (unit >= range.first && unit <= range.last)
            return true;
    return false;
}

bool Char::IsLetter(char16_t unit)
{
    if (IsAscii(unit))
        return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    // Digits are ruled out first because the C library's alphabetic class may include non-ASCII
    // digits, such as U+0665. The null test must precede the call, since iswalpha_l needs a valid
    // locale.
    if (IsSurrogate(unit) || IsDigit(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return false;
    return iswalpha_l(static_cast<wint_t>(unit), UnicodeLocale()) != 0;
}

bool Char::IsWhiteSpace(char16_t unit)
{
    // A fixed list, independent of the locale, so trimming and parsing behave alike on every
    // system. The zero-width space U+200B falls just outside the 0x2000 to 0x200A span and doesn't
    // count.
    return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D) || unit == 0xA0 || unit == 0x85 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F ||
           unit == 0x205F || unit == 0x3000;
}

bool Char::IsUpper(char16_t unit)
{
    if (IsAscii(unit))
        return unit >= u'A' && unit <= u'Z';
    if (IsSurrogate(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return false;
    return iswupper_l(static_cast<wint_t>(unit), UnicodeLocale()) != 0;
}

bool Char::IsLower(char16_t unit)
{
    if (IsAscii(unit))
        return unit >= u'a' && unit <= u'z';
    if (IsSurrogate(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return false;
    return iswlower_l(static_cast<wint_t>(unit), UnicodeLocale()) != 0;
}

bool Char::IsPunctuation(char16_t unit)
{
    if (IsAscii(unit))
    {
        // The ASCII symbols $ + < = > ^ ` | ~ are not punctuation.
        constexpr char16_t kPunctuation[] = u"!\"#%&'()*,-./:;?@[\\]_{}";
        // The loop stops at the literal's terminator, so unit 0 never matches and is reported as
        // not punctuation.
        for (const char16_t* p = kPunctuation; *p; ++p)
            if (*p == unit)
                return true;
        return false;
    }
    if (IsSurrogate(unit) || IsControl(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return false;
    // Letters and digits are filtered out again with this class's own tests, so a unit can't be
    // both punctuation and a letter or digit.
    return iswpunct_l(static_cast<wint_t>(unit), UnicodeLocale()) != 0 && !IsLetter(unit) && !IsDigit(unit);
}

bool Char::IsControl(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

bool Char::IsDigit(String* text, int32_t index) { return IsDigit(UnitAt(text, index)); }
bool Char::IsLetter(String* text, int32_t index) { return IsLetter(UnitAt(text, index)); }
bool Char::IsWhiteSpace(String* text, int32_t index) { return IsWhiteSpace(UnitAt(text, index)); }

char16_t Char::ToUpper(char16_t unit)
{
    // Upper and lower case ASCII letters lie 32 apart: 'a' is 0x61 and 'A' is 0x41. This path
    // needs no locale.
    if (IsAscii(unit))
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit;
    if (IsSurrogate(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return unit;
    const wint_t mapped = towupper_l(static_cast<wint_t>(unit), UnicodeLocale());
    // The result must fit one UTF-16 unit. A mapping outside that range is discarded and the unit
    // is returned unchanged, and ToLower does the same.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

char16_t Char::ToLower(char16_t unit)
{
    if (IsAscii(unit))
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
    if (IsSurrogate(unit) || UnicodeLocale() == static_cast<locale_t>(0))
        return unit;
    const wint_t mapped = towlower_l(static_cast<wint_t>(unit), UnicodeLocale());
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

double Char::GetNumericValue(char16_t unit)
{
    // Each range starts at its script's zero, so the distance from first is the digit's value:
    // U+0665 minus U+0660 gives 5. This covers every script in the table, not only ASCII; other
    // units give -1.
    for (const Range& range : kDigitRanges)
        if (unit >= range.first && unit <= range.last)
            return unit - range.first;
    return -1;
}

Aotrun::Ref<String> Char::ToString(char16_t unit)
{
    return String::FromUtf16(&unit, 1);
}

char16_t Char::Parse(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("s");
    // Length counts UTF-16 units, so a character outside the basic plane, stored as a surrogate
    // pair, has length 2 and is rejected.
    if (text->Length() != 1)
        Aotrun::RaiseFormat("String must be exactly one character long.");
    return text->Chars()[0];
}

// Applies the same one-unit rule as Parse but reports null or a wrong length by returning false,
// with result set to 0.
bool Char::TryParse(String* text, char16_t& result)
{
    if (text == nullptr || text->Length() != 1)
    {
        result = 0;
        return false;
    }
    result = text->Chars()[0];
    return true;
}
} // namespace System
