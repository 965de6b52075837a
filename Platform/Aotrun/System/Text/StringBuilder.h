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

    Aotrun::Ref<StringBuilder> Append(String* value); // null appends nothing
    Aotrun::Ref<StringBuilder> Append(String* value, int32_t start, int32_t count);
    Aotrun::Ref<StringBuilder> Append(char16_t unit);
    Aotrun::Ref<StringBuilder> Append(char16_t unit, int32_t repeatCount);
    Aotrun::Ref<StringBuilder> Append(int32_t value);
    Aotrun::Ref<StringBuilder> Append(int64_t value);
    Aotrun::Ref<StringBuilder> Append(float value);
    Aotrun::Ref<StringBuilder> Append(double value);
    Aotrun::Ref<StringBuilder> Append(bool value);
    Aotrun::Ref<StringBuilder> Append(Object* value); // its ToString(); null appends nothing
    Aotrun::Ref<StringBuilder> Append(const char* utf8);
    Aotrun::Ref<StringBuilder> AppendLine(); // "\n"
    Aotrun::Ref<StringBuilder> AppendLine(String* value);
    // Composite formatting, as String::Format.
    Aotrun::Ref<StringBuilder> AppendFormat(String* format, String::ObjectArray* args);
    Aotrun::Ref<StringBuilder> AppendFormat(String* format, Object* arg0);
    Aotrun::Ref<StringBuilder> AppendFormat(String* format, Object* arg0, Object* arg1);
    Aotrun::Ref<StringBuilder> AppendFormat(String* format, Object* arg0, Object* arg1, Object* arg2);

    Aotrun::Ref<StringBuilder> Insert(int32_t index, String* value);
    Aotrun::Ref<StringBuilder> Remove(int32_t start, int32_t length);
    Aotrun::Ref<StringBuilder> Replace(String* oldValue, String* newValue);
    Aotrun::Ref<StringBuilder> Replace(char16_t oldUnit, char16_t newUnit);
    Aotrun::Ref<StringBuilder> Clear();

    Aotrun::Ref<String> ToString() override;
    Aotrun::Ref<String> ToString(int32_t start, int32_t length);
    std::u16string_view View() const;

    KELTO_FIELD(internal, Aotrun::Ref<Aotrun::ArrayOf<char16_t>>, m_Chars);
    KELTO_FIELD(internal, int32_t, m_Length);

private:
    void AppendUnits(const char16_t* units, int32_t count);
    void Reserve(int32_t capacity);
};
} // namespace System::Text
