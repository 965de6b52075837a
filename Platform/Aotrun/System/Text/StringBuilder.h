#pragma once
// System.Text.StringBuilder: mutable UTF-16 text on the collected heap. The
// units live in a managed char array that doubles when full. Appends return
// this builder, so calls chain. Numbers append in their invariant default
// text form. Index and range errors raise ArgumentOutOfRangeException.
// Thread: one thread at a time.

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/String.h"

namespace System::Text
{
class StringBuilder final : public Object
{
    KELTO_MANAGED_CLASS(StringBuilder, Object)

    void ctor(); // empty, capacity 16
    void ctor(int32_t capacity);
    void ctor(String* value); // null: empty

    int32_t get_Length() const { return m_Length; }
    int32_t Length() const { return m_Length; }
    // Shortens, or pads with zero units.
    void set_Length(int32_t length);
    int32_t get_Capacity() const { return m_Chars ? m_Chars->Length() : 0; }
    char16_t get_Chars(int32_t index);
    void set_Chars(int32_t index, char16_t unit);

    StringBuilder* Append(String* value); // null appends nothing
    StringBuilder* Append(String* value, int32_t start, int32_t count);
    StringBuilder* Append(char16_t unit);
    StringBuilder* Append(char16_t unit, int32_t repeatCount);
    StringBuilder* Append(int32_t value);
    StringBuilder* Append(int64_t value);
    StringBuilder* Append(float value);
    StringBuilder* Append(double value);
    StringBuilder* Append(bool value);
    StringBuilder* Append(Object* value); // its ToString(); null appends nothing
    StringBuilder* Append(const char* utf8);
    StringBuilder* AppendLine(); // "\n"
    StringBuilder* AppendLine(String* value);
    // Composite formatting, as String::Format.
    StringBuilder* AppendFormat(String* format, String::ObjectArray* args);
    StringBuilder* AppendFormat(String* format, Object* arg0);
    StringBuilder* AppendFormat(String* format, Object* arg0, Object* arg1);
    StringBuilder* AppendFormat(String* format, Object* arg0, Object* arg1, Object* arg2);

    StringBuilder* Insert(int32_t index, String* value);
    StringBuilder* Remove(int32_t start, int32_t length);
    StringBuilder* Replace(String* oldValue, String* newValue);
    StringBuilder* Replace(char16_t oldUnit, char16_t newUnit);
    StringBuilder* Clear();

    String* ToString() override;
    String* ToString(int32_t start, int32_t length);
    std::u16string_view View() const;

    Aotrun::ArrayOf<char16_t>* m_Chars;
    int32_t m_Length;

private:
    void AppendUnits(const char16_t* units, int32_t count);
    void Reserve(int32_t capacity);
};
} // namespace System::Text
