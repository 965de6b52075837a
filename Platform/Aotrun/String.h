#pragma once
// System.String: immutable UTF-16 text. Layout after the object header: the
// length in UTF-16 code units at +16, the code units from +20, followed by a
// terminating 0 unit that is not part of the length. A null String* is
// distinct from the empty string.

#include "Platform/Aotrun/TypeTraits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Aotrun
{
template<class E>
class ArrayOf;
}

namespace System
{
// How text comparisons compare (System.StringComparison). The culture forms
// use the invariant culture's order; the ordinal forms compare code units.
enum class StringComparison : int32_t
{
    CurrentCulture = 0,
    CurrentCultureIgnoreCase = 1,
    InvariantCulture = 2,
    InvariantCultureIgnoreCase = 3,
    Ordinal = 4,
    OrdinalIgnoreCase = 5,
};

// System.StringSplitOptions.
enum class StringSplitOptions : int32_t
{
    None = 0,
    RemoveEmptyEntries = 1,
};

class String final : public Object
{
    KELTO_MANAGED_CLASS(String, Object)

    static constexpr size_t kCharsOffset = 20;

    int32_t get_Length() const { return m_Length; }
    int32_t Length() const { return m_Length; }
    const char16_t* Chars() const
    {
        return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset);
    }
    // Checked: raises IndexOutOfRangeException outside [0, Length).
    char16_t get_Chars(int32_t index) const;
    std::u16string_view View() const { return std::u16string_view(Chars(), static_cast<size_t>(m_Length)); }

    // UTF-8 form, lenient: a lone surrogate becomes its three-byte sequence.
    std::string ToUtf8() const;

    // New strings. Malformed UTF-8 becomes U+FFFD per bad sequence; a null
    // text gives null. Raise OutOfMemoryException.
    static String* New(const char* utf8);
    static String* New(const char* utf8, size_t byteCount);
    static String* New(std::string_view utf8) { return New(utf8.data(), utf8.size()); }
    static String* FromUtf16(const char16_t* units, int32_t count);
    // A zero-filled string of length units, to be filled before it is shared.
    static String* Allocate(int32_t length);
    char16_t* MutableChars() { return const_cast<char16_t*>(Chars()); }

    static String* Empty(); // String.Empty
    static bool IsNullOrEmpty(String* text) { return text == nullptr || text->m_Length == 0; }
    // Ordinal equality; two nulls are equal.
    static bool Equals(String* a, String* b);
    static int32_t CompareOrdinal(String* a, String* b);
    // Null operands count as empty.
    static String* Concat(String* a, String* b);
    static String* Concat(String* a, String* b, String* c);

    using StringArray = Aotrun::ArrayOf<Aotrun::Ref<String>>;
    using CharArray = Aotrun::ArrayOf<char16_t>;
    using ObjectArray = Aotrun::ArrayOf<Aotrun::Ref<Object>>;

    // ---- library operations (System/String_*.cpp) ----
    // Index and count errors raise ArgumentOutOfRangeException, null text
    // arguments ArgumentNullException, as the class library does. Searches
    // and StartsWith/EndsWith compare code units.

    // new String(c, count).
    static String* FromChar(char16_t unit, int32_t count);
    static String* FromChars(CharArray* units);
    static String* FromChars(CharArray* units, int32_t start, int32_t length);

    String* Substring(int32_t start);
    String* Substring(int32_t start, int32_t length);
    int32_t IndexOf(char16_t unit) const;
    int32_t IndexOf(char16_t unit, int32_t start) const;
    int32_t IndexOf(char16_t unit, int32_t start, int32_t count) const;
    int32_t IndexOf(String* value) const;
    int32_t IndexOf(String* value, int32_t start) const;
    int32_t IndexOf(String* value, int32_t start, int32_t count) const;
    int32_t IndexOf(String* value, StringComparison comparison) const;
    int32_t IndexOfAny(CharArray* anyOf) const;
    int32_t IndexOfAny(CharArray* anyOf, int32_t start) const;
    int32_t LastIndexOf(char16_t unit) const;
    int32_t LastIndexOf(char16_t unit, int32_t start) const;
    int32_t LastIndexOf(String* value) const;
    int32_t LastIndexOfAny(CharArray* anyOf) const;
    bool Contains(String* value) const { return IndexOf(value) >= 0; }
    bool StartsWith(String* value) const;
    bool StartsWith(String* value, StringComparison comparison) const;
    bool EndsWith(String* value) const;
    bool EndsWith(String* value, StringComparison comparison) const;

    // Case mapping of each UTF-16 unit by the Unicode simple mappings; the
    // culture forms behave as the invariant culture.
    String* ToLower();
    String* ToUpper();
    String* ToLowerInvariant();
    String* ToUpperInvariant();

    String* Replace(String* oldValue, String* newValue);
    String* Replace(char16_t oldUnit, char16_t newUnit);
    String* Insert(int32_t start, String* value);
    String* Remove(int32_t start);
    String* Remove(int32_t start, int32_t count);
    // White space as Char.IsWhiteSpace; with units: those units (null or
    // empty: white space).
    String* Trim();
    String* Trim(CharArray* units);
    String* TrimStart();
    String* TrimStart(CharArray* units);
    String* TrimEnd();
    String* TrimEnd(CharArray* units);
    String* PadLeft(int32_t totalWidth);
    String* PadLeft(int32_t totalWidth, char16_t padding);
    String* PadRight(int32_t totalWidth);
    String* PadRight(int32_t totalWidth, char16_t padding);
    CharArray* ToCharArray();
    CharArray* ToCharArray(int32_t start, int32_t length);

    // Splits at every separator unit (null or empty: white space). count
    // limits the pieces: the last one holds the rest of the text.
    StringArray* Split(CharArray* separators);
    StringArray* Split(char16_t separator);
    StringArray* Split(CharArray* separators, int32_t count);
    StringArray* Split(CharArray* separators, StringSplitOptions options);
    StringArray* Split(CharArray* separators, int32_t count, StringSplitOptions options);
    StringArray* Split(StringArray* separators, StringSplitOptions options);

    // Null elements and a null separator count as empty texts.
    static String* Join(String* separator, StringArray* values);
    static String* Join(String* separator, StringArray* values, int32_t start, int32_t count);
    static String* Concat(StringArray* values);
    // Text forms of the objects (null: empty), as "a" + 5 compiles to.
    static String* Concat(Object* a, Object* b);
    static String* Concat(Object* a, Object* b, Object* c);
    static String* ConcatObjects(ObjectArray* values);

    // The default comparison is the invariant culture's order: case and
    // accents matter only when the letters are otherwise equal, lower case
    // first. Null sorts before everything.
    static int32_t Compare(String* a, String* b);
    static int32_t Compare(String* a, String* b, bool ignoreCase);
    static int32_t Compare(String* a, String* b, StringComparison comparison);
    static int32_t Compare(String* a, int32_t indexA, String* b, int32_t indexB, int32_t length);
    static bool Equals(String* a, String* b, StringComparison comparison);
    int32_t CompareTo(String* other) { return Compare(this, other); }
    int32_t CompareTo(Object* other);

    // Composite formatting ("{0}", "{1,-6:F2}", "{{"), invariant culture.
    // Raises ArgumentNullException for a null format and FormatException
    // for a malformed one or an index beyond the arguments.
    static String* Format(String* format, ObjectArray* args);
    static String* Format(String* format, Object* arg0);
    static String* Format(String* format, Object* arg0, Object* arg1);
    static String* Format(String* format, Object* arg0, Object* arg1, Object* arg2);

    String* ToString() override { return this; }
    // IFormattable-style form used by composite formatting: the text itself.
    String* ToString(String* format, Object* provider);
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

private:
    friend struct Aotrun::ObjectAccess;
    int32_t m_Length;
};

// The lenient UTF-16 to UTF-8 conversion used for every managed string.
std::string Utf16ToUtf8(const char16_t* units, size_t count);
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(const char* bytes, size_t count);
} // namespace System

KELTO_VALUE_TYPE(System::StringComparison)
KELTO_VALUE_TYPE(System::StringSplitOptions)
