#pragma once
// System.String: immutable UTF-16 text. Layout after the object header: the
// length in UTF-16 code units at +16, the code units from +20, followed by a
// terminating 0 unit that is not part of the length. A null String* is
// distinct from the empty string.

#include "Platform/Aotrun/Enum.h"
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
class String;
}
namespace Aotrun
{
// The interned managed string of a literal: one object per text, never
// collected (String.Intern).
System::String* InternLiteral(const char* utf8, size_t byteCount);
} // namespace Aotrun

namespace System
{
// How text comparisons compare (System.StringComparison). The culture forms
// use the invariant culture's order; the ordinal forms compare code units.
KELTO_ENUM(StringComparison, int32_t, CurrentCulture = 0, CurrentCultureIgnoreCase = 1, InvariantCulture = 2,
           InvariantCultureIgnoreCase = 3, Ordinal = 4, OrdinalIgnoreCase = 5)

// System.StringSplitOptions.
KELTO_ENUM(StringSplitOptions, int32_t, None = 0, RemoveEmptyEntries = 1)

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
    static Aotrun::Ref<String> New(const char* utf8);
    static Aotrun::Ref<String> New(const char* utf8, size_t byteCount);
    static Aotrun::Ref<String> New(std::string_view utf8) { return New(utf8.data(), utf8.size()); }
    static Aotrun::Ref<String> FromUtf16(const char16_t* units, int32_t count);
    // A zero-filled string of length units, to be filled before it is shared.
    static String* Allocate(int32_t length);
    char16_t* MutableChars() { return const_cast<char16_t*>(Chars()); }

    static Aotrun::Ref<String> Empty(); // String.Empty
    static bool IsNullOrEmpty(String* text) { return text == nullptr || text->m_Length == 0; }
    // Ordinal equality; two nulls are equal.
    static bool Equals(String* a, String* b);
    static int32_t CompareOrdinal(String* a, String* b);
    // Null operands count as empty.
    static Aotrun::Ref<String> Concat(String* a, String* b);
    static Aotrun::Ref<String> Concat(String* a, String* b, String* c);

    using StringArray = Aotrun::ArrayOf<Aotrun::Ref<String>>;
    using CharArray = Aotrun::ArrayOf<char16_t>;
    using ObjectArray = Aotrun::ArrayOf<Aotrun::Ref<Object>>;

    // ---- library operations (System/String_*.cpp) ----
    // Index and count errors raise ArgumentOutOfRangeException, null text
    // arguments ArgumentNullException, as the class library does. Searches
    // and StartsWith/EndsWith compare code units.

    // new String(c, count).
    static Aotrun::Ref<String> FromChar(char16_t unit, int32_t count);
    static Aotrun::Ref<String> FromChars(CharArray* units);
    static Aotrun::Ref<String> FromChars(CharArray* units, int32_t start, int32_t length);

    Aotrun::Ref<String> Substring(int32_t start);
    Aotrun::Ref<String> Substring(int32_t start, int32_t length);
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
    Aotrun::Ref<String> ToLower();
    Aotrun::Ref<String> ToUpper();
    Aotrun::Ref<String> ToLowerInvariant();
    Aotrun::Ref<String> ToUpperInvariant();

    Aotrun::Ref<String> Replace(String* oldValue, String* newValue);
    Aotrun::Ref<String> Replace(char16_t oldUnit, char16_t newUnit);
    Aotrun::Ref<String> Insert(int32_t start, String* value);
    Aotrun::Ref<String> Remove(int32_t start);
    Aotrun::Ref<String> Remove(int32_t start, int32_t count);
    // White space as Char.IsWhiteSpace; with units: those units (null or
    // empty: white space).
    Aotrun::Ref<String> Trim();
    Aotrun::Ref<String> Trim(CharArray* units);
    Aotrun::Ref<String> TrimStart();
    Aotrun::Ref<String> TrimStart(CharArray* units);
    Aotrun::Ref<String> TrimEnd();
    Aotrun::Ref<String> TrimEnd(CharArray* units);
    Aotrun::Ref<String> PadLeft(int32_t totalWidth);
    Aotrun::Ref<String> PadLeft(int32_t totalWidth, char16_t padding);
    Aotrun::Ref<String> PadRight(int32_t totalWidth);
    Aotrun::Ref<String> PadRight(int32_t totalWidth, char16_t padding);
    Aotrun::Ref<CharArray> ToCharArray();
    Aotrun::Ref<CharArray> ToCharArray(int32_t start, int32_t length);

    // Splits at every separator unit (null or empty: white space). count
    // limits the pieces: the last one holds the rest of the text.
    Aotrun::Ref<StringArray> Split(CharArray* separators);
    Aotrun::Ref<StringArray> Split(char16_t separator);
    Aotrun::Ref<StringArray> Split(CharArray* separators, int32_t count);
    Aotrun::Ref<StringArray> Split(CharArray* separators, StringSplitOptions options);
    Aotrun::Ref<StringArray> Split(CharArray* separators, int32_t count, StringSplitOptions options);
    Aotrun::Ref<StringArray> Split(StringArray* separators, StringSplitOptions options);

    // Null elements and a null separator count as empty texts.
    static Aotrun::Ref<String> Join(String* separator, StringArray* values);
    static Aotrun::Ref<String> Join(String* separator, StringArray* values, int32_t start, int32_t count);
    static Aotrun::Ref<String> Concat(StringArray* values);
    // Text forms of the objects (null: empty), as "a" + 5 compiles to.
    static Aotrun::Ref<String> Concat(Object* a, Object* b);
    static Aotrun::Ref<String> Concat(Object* a, Object* b, Object* c);
    static Aotrun::Ref<String> ConcatObjects(ObjectArray* values);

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
    static Aotrun::Ref<String> Format(String* format, ObjectArray* args);
    static Aotrun::Ref<String> Format(String* format, Object* arg0);
    static Aotrun::Ref<String> Format(String* format, Object* arg0, Object* arg1);
    static Aotrun::Ref<String> Format(String* format, Object* arg0, Object* arg1, Object* arg2);

    Aotrun::Ref<String> ToString() override { return this; }
    // IFormattable-style form used by composite formatting: the text itself.
    Aotrun::Ref<String> ToString(Aotrun::Ref<String> format, Aotrun::Ref<Object> provider);
    bool Equals(Aotrun::Ref<Object> other) override;
    int32_t GetHashCode() override;

    // text[index] in managed code (get_Chars).
    char16_t operator[](int32_t index) const { return get_Chars(index); }

private:
    friend struct Aotrun::ObjectAccess;
    friend String* Aotrun::InternLiteral(const char* utf8, size_t byteCount);
    void SetLength(int32_t length) { m_Length = length; }
    KELTO_FIELD(private, int32_t, m_Length);
};

// The lenient UTF-16 to UTF-8 conversion used for every managed string.
std::string Utf16ToUtf8(const char16_t* units, size_t count);
// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(const char* bytes, size_t count);
} // namespace System

KELTO_VALUE_TYPE(System::StringComparison)
KELTO_VALUE_TYPE(System::StringSplitOptions)

namespace Aotrun
{
// A string literal's UTF-8 text as a template argument.
template<size_t N>
struct Utf8Literal
{
    char text[N];
    constexpr Utf8Literal(const char (&literal)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = literal[i];
    }
};

// "text"_s: C#'s string literal, a cached managed string (Ref<String>); equal
// literals are the same object.
template<Utf8Literal L>
Ref<System::String> operator""_s()
{
    static System::String* const s_Literal = InternLiteral(L.text, sizeof(L.text) - 1);
    return s_Literal;
}
} // namespace Aotrun
