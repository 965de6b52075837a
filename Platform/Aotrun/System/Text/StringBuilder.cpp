// System.Text.StringBuilder.
#include "Platform/Aotrun/System/Text/StringBuilder.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/System/Formatting.h"
#include "Platform/Aotrun/System/Number.h"

#include <cstring>
#include <string>

namespace System::Text
{
namespace
{
// Builds text in a growable UTF-16 array, of which the first m_Length units are the content and
// the rest is spare room. Appended text of every kind is turned into units and passes through
// AppendUnits, which checks the total length, has Reserve enlarge the array and then copies.
// Removing, clearing and shortening only move units or lower m_Length, so the array is kept for
// reuse and stale units may remain past the end. Reserve can replace m_Chars, so a pointer from
// Data() must be fetched again after a call that may grow. The editing methods return the builder
// itself so that calls can be chained.
constexpr int32_t kDefaultCapacity = 16;
}

void StringBuilder::ctor()
{
    Reserve(kDefaultCapacity);
}

// Zero is accepted and means the default. The value is a minimum, not an exact size: 100 is
// rounded up by Reserve's doubling from 16 to 128.
void StringBuilder::ctor(int32_t capacity)
{
    if (capacity < 0)
        Aotrun::RaiseArgumentOutOfRange("capacity", "Capacity must be positive.");
    Reserve(capacity > 0 ? capacity : kDefaultCapacity);
}

void StringBuilder::ctor(String* value)
{
    // Room for the whole value is made first, so the Append below does not have to grow the array.
    // A null value gives an empty builder.
    Reserve(value && value->Length() > kDefaultCapacity ? value->Length() : kDefaultCapacity);
    Append(value);
}

// Makes room for at least the given number of units and never shrinks. m_Length stays as it is;
// only the array changes.
void StringBuilder::Reserve(int32_t capacity)
{
    const int32_t current = get_Capacity();
    if (capacity <= current)
        return;
    int32_t grown = current > 0 ? current : kDefaultCapacity;
    // Doubling keeps repeated small appends cheap: from 16, a request for 50 goes 32, 64. Above
    // 0x3FFFFFFF another doubling would overflow int32_t, so the size jumps to the maximum, which
    // also ends the loop for every possible request.
    while (grown < capacity)
        grown = grown > 0x3FFFFFFF ? 0x7FFFFFFF : grown * 2;
    auto larger = Aotrun::ArrayOf<char16_t>::New(grown);
    // Only the content is copied, not the spare room. The test also avoids touching m_Chars before
    // the first array exists.
    if (m_Length > 0)
        std::memcpy(larger->Data(), m_Chars->Data(), static_cast<size_t>(m_Length) * sizeof(char16_t));
    m_Chars = larger;
}

// The common path for adding units. A count of zero or less does nothing, so callers can pass
// empty text unchecked.
void StringBuilder::AppendUnits(const char16_t* units, int32_t count)
{
    if (count <= 0)
        return;
    // Added in 64 bits, since the int32_t sum would overflow before it could be compared. It must
    // precede Reserve, which is given the 32-bit sum.
    if (static_cast<int64_t>(m_Length) + count > 0x7FFFFFFF)
        Aotrun::RaiseArgumentOutOfRange("requiredLength");
    Reserve(m_Length + count);
    std::memmove(m_Chars->Data() + m_Length, units, static_cast<size_t>(count) * sizeof(char16_t));
    m_Length += count;
}

std::u16string_view StringBuilder::View() const
{
    // The view points into the current array, so it holds only until the builder next changes.
    return m_Chars ? std::u16string_view(m_Chars->Data(), static_cast<size_t>(m_Length)) : std::u16string_view();
}

void StringBuilder::set_Length(int32_t length)
{
    if (length < 0)
        Aotrun::RaiseArgumentOutOfRange("value");
    Reserve(length);
    // Growing exposes units that earlier content may have left behind, so they are cleared to
    // U+0000. Cutting "abcde" to 3 and setting 5 again gives "abc" and two zero units, not
    // "abcde".
    if (length > m_Length)
        std::memset(m_Chars->Data() + m_Length, 0, static_cast<size_t>(length - m_Length) * sizeof(char16_t));
    m_Length = length;
}

char16_t StringBuilder::get_Chars(int32_t index)
{
    // Checked against m_Length, not the capacity, so the spare room cannot be read.
    if (index < 0 || index >= m_Length)
        Aotrun::RaiseArgumentOutOfRange("index");
    return m_Chars->Data()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t unit)
{
    if (index < 0 || index >= m_Length)
        Aotrun::RaiseArgumentOutOfRange("index");
    m_Chars->Data()[index] = unit;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(String* value)
{
    if (value)
        AppendUnits(value->Chars(), value->Length());
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(String* value, int32_t start, int32_t count)
{
    if (value == nullptr)
    {
        // Null passes only as an empty range; a null value with another start or count raises.
        if (start == 0 && count == 0)
            return this;
        Aotrun::RaiseArgumentNull("value");
    }
    // Subtracts instead of adding start and count, which could overflow. For a length of 5, start
    // 3 with count 2 passes and count 3 fails.
    if (start < 0 || count < 0 || start > value->Length() - count)
        Aotrun::RaiseArgumentOutOfRange(start < 0 ? "startIndex" : "count");
    AppendUnits(value->Chars() + start, count);
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(char16_t unit)
{
    AppendUnits(&unit, 1);
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(char16_t unit, int32_t repeatCount)
{
    if (repeatCount < 0)
        Aotrun::RaiseArgumentOutOfRange("repeatCount");
    // Each pass goes through AppendUnits, so the length limit is tested per unit, and units added
    // before a failure stay in the builder.
    for (int32_t i = 0; i < repeatCount; ++i)
        AppendUnits(&unit, 1);
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(int32_t value)
{
    // Widened to int64_t so that both integer overloads share one formatter; the last argument
    // differs, 4 here and 8 for int64_t.
    const std::u16string text = Aotrun::Number::FormatInt64(value, {}, 4);
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(int64_t value)
{
    const std::u16string text = Aotrun::Number::FormatInt64(value, {}, 8);
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(float value)
{
    const std::u16string text = Aotrun::Number::FormatSingle(value, {});
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(double value)
{
    const std::u16string text = Aotrun::Number::FormatDouble(value, {});
    AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(bool value)
{
    // The counts are the literal lengths without the terminator and must be changed along with the
    // words.
    if (value)
        AppendUnits(u"True", 4);
    else
        AppendUnits(u"False", 5);
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(Object* value)
{
    // Null adds nothing, so ToString is called only on a real object.
    if (value)
        Append(value->ToString());
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Append(const char* utf8)
{
    if (utf8)
    {
        // Reads up to the first zero byte, so text with an embedded zero cannot be added through
        // this overload.
        const std::u16string text = Utf8ToUtf16(utf8, std::strlen(utf8));
        AppendUnits(text.data(), static_cast<int32_t>(text.size()));
    }
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendLine()
{
    // Ends the line with a single '\n' on every platform, with no carriage return.
    return Append(u'\n');
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendLine(String* value)
{
    // A null value adds no text, but the line end still follows.
    Append(value);
    return Append(u'\n');
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendFormat(String* format, String::ObjectArray* args)
{
    // Formatting finishes before the append starts, so if Format raises, the builder is unchanged.
    // The same holds for the other overloads.
    return Append(String::Format(format, args));
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendFormat(String* format, Object* arg0)
{
    return Append(String::Format(format, arg0));
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendFormat(String* format, Object* arg0, Object* arg1)
{
    return Append(String::Format(format, arg0, arg1));
}

Aotrun::Ref<StringBuilder> StringBuilder::AppendFormat(String* format, Object* arg0, Object* arg1, Object* arg2)
{
    return Append(String::Format(format, arg0, arg1, arg2));
}

Aotrun::Ref<StringBuilder> StringBuilder::Insert(int32_t index, String* value)
{
    // An index equal to m_Length is allowed and amounts to an append. This check comes before the
    // null test, so a bad index raises even when there is nothing to insert.
    if (index < 0 || index > m_Length)
        Aotrun::RaiseArgumentOutOfRange("index");
    if (value == nullptr || value->Length() == 0)
        return this;
    const int32_t count = value->Length();
    // Must be taken before AppendUnits, which raises m_Length.
    const int32_t tail = m_Length - index;
    AppendUnits(value->Chars(), count); // grows; the units are moved into place below
    char16_t* data = m_Chars->Data();
    // Shifts the tail over the appended copy, then the value fills the gap. Inserting "XY" at 1 in
    // "abcd": "abcdXY" becomes "abcbcd", then "aXYbcd". The ranges can overlap, hence memmove.
    std::memmove(data + index + count, data + index, static_cast<size_t>(tail) * sizeof(char16_t));
    std::memcpy(data + index, value->Chars(), static_cast<size_t>(count) * sizeof(char16_t));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Remove(int32_t start, int32_t length)
{
    if (start < 0 || length < 0 || start > m_Length - length)
        Aotrun::RaiseArgumentOutOfRange(start < 0 ? "startIndex" : "length");
    char16_t* data = m_Chars->Data();
    // Closes the gap by moving the units behind it: removing 2 at 1 from "abcdef" moves the 3
    // units "def" to 1, giving "adef". The old m_Length is needed here, so it is lowered
    // afterwards.
    std::memmove(data + start, data + start + length,
                 static_cast<size_t>(m_Length - start - length) * sizeof(char16_t));
    m_Length -= length;
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Replace(String* oldValue, String* newValue)
{
    if (oldValue == nullptr)
        Aotrun::RaiseArgumentNull("oldValue");
    // An empty search string would match at every position without advancing, and the loop below
    // would never end.
    if (oldValue->Length() == 0)
        Aotrun::RaiseArgument("The old value cannot be zero length.", "oldValue");
    // Works on a copy and writes back at the end, so the builder's array is not changed while it
    // is searched.
    std::u16string text(View());
    std::u16string result;
    const std::u16string_view search = oldValue->View();
    size_t position = 0;
    for (;;)
    {
        const size_t found = text.find(search, position);
        if (found == std::u16string::npos)
            break;
        result.append(text, position, found - position);
        // A null newValue deletes the matches.
        if (newValue)
            result.append(newValue->View());
        // Continues behind the match in the old text, so inserted text is not searched again.
        // Replacing "an" by "o" in "banana" gives "b", "o", "o" and the rest "a": "booa".
        position = found + search.size();
    }
    // A match always moves position to at least 1, as the search text is not empty, so 0 means no
    // match and the builder is left as it was.
    if (position == 0)
        return this;
    result.append(text, position, std::u16string::npos);
    // Reset first so that AppendUnits writes from the start. If the result is empty it returns
    // early and the length stays 0.
    m_Length = 0;
    AppendUnits(result.data(), static_cast<int32_t>(result.size()));
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Replace(char16_t oldUnit, char16_t newUnit)
{
    for (int32_t i = 0; i < m_Length; ++i)
        if (m_Chars->Data()[i] == oldUnit)
            m_Chars->Data()[i] = newUnit;
    return this;
}

Aotrun::Ref<StringBuilder> StringBuilder::Clear()
{
    m_Length = 0;
    return this;
}

Aotrun::Ref<String> StringBuilder::ToString()
{
    // Passes null with the current length when there is no array yet, instead of calling Data() on
    // it.
    return String::FromUtf16(m_Chars ? m_Chars->Data() : nullptr, m_Length);
}

Aotrun::Ref<String> StringBuilder::ToString(int32_t start, int32_t length)
{
    if (start < 0 || length < 0 || start > m_Length - length)
        Aotrun::RaiseArgumentOutOfRange(start < 0 ? "startIndex" : "length");
    return String::FromUtf16(m_Chars->Data() + start, length);
}
} // namespace System::Text

using System::Text::StringBuilder;

KELTO_REGISTER_CLASS(System::Text::StringBuilder, "mscorlib", "System.Text", "StringBuilder")
{
    c.Sealed().Serializable();
    c.Constructor<static_cast<void (StringBuilder::*)(int32_t)>(&StringBuilder::ctor)>();
    c.Constructor<static_cast<void (StringBuilder::*)(System::String*)>(&StringBuilder::ctor)>();
    KELTO_LIBRARY_METHOD(get_Length);
    KELTO_LIBRARY_METHOD(set_Length);
    KELTO_LIBRARY_METHOD(get_Capacity);
    KELTO_LIBRARY_METHOD(get_Chars);
    KELTO_LIBRARY_METHOD(set_Chars);
    // The overloads share one registered name, so each cast picks the C++ signature for its entry.
    // A changed parameter list must be changed here too, or the cast no longer compiles.
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::String*)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(char16_t)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(int32_t)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(float)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(double)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(bool)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::Object*)>(&StringBuilder::Append)>("Append");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)()>(&StringBuilder::AppendLine)>("AppendLine");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::String*)>(&StringBuilder::AppendLine)>("AppendLine");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::String*, System::String::ObjectArray*)>(
        &StringBuilder::AppendFormat)>("AppendFormat");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::String*, System::Object*)>(
        &StringBuilder::AppendFormat)>("AppendFormat");
    KELTO_LIBRARY_METHOD(Insert);
    KELTO_LIBRARY_METHOD(Remove);
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(System::String*, System::String*)>(&StringBuilder::Replace)>(
        "Replace");
    c.Method<static_cast<Aotrun::Ref<StringBuilder> (StringBuilder::*)(char16_t, char16_t)>(&StringBuilder::Replace)>("Replace");
    KELTO_LIBRARY_METHOD(Clear);
    c.Method<static_cast<Aotrun::Ref<System::String> (StringBuilder::*)()>(&StringBuilder::ToString)>("ToString");
}
