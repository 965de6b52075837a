#pragma once
// System.String: immutable UTF-16 text. Layout after the object header: the
// length in UTF-16 code units at +16, the code units from +20, followed by a
// terminating 0 unit that is not part of the length. A null String* is
// distinct from the empty string.

#include "Platform/Aotrun/Object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace System
{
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

    String* Substring(int32_t start);
    String* Substring(int32_t start, int32_t length);
    int32_t IndexOf(char16_t unit) const;
    int32_t IndexOf(String* value) const;
    bool Contains(String* value) const { return IndexOf(value) >= 0; }
    bool StartsWith(String* value) const;
    bool EndsWith(String* value) const;
    String* ToLowerInvariant();
    String* ToUpperInvariant();
    String* Replace(String* oldValue, String* newValue);
    String* Trim();

    String* ToString() override { return this; }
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
