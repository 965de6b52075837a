// The script language's dynamic array.
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/EnumerableGenerator.h"
#include "Platform/Aotrun/KeltoScript/RuntimeServices.h"
#include "Platform/Aotrun/Operations.h"
#include "Platform/Aotrun/String.h"
#include "Platform/Aotrun/System/Formatting.h"

#include <cstring>

namespace KeltoScript::Lang
{
using System::Object;
using System::String;

// Implements the script array on the storage inherited from ArrayList, where m_Items holds the
// elements and m_Size counts those in use. Adding and removing go through the list's own methods,
// while reads and plain writes index m_Items directly after a bounds check here. From walks
// foreign collections with ObjectEnumerator, and the typed-array conversions share ToBuiltin,
// which coerces element by element.
Aotrun::Ref<KeltoScriptArray> KeltoScriptArray::Of(std::initializer_list<Object*> values)
{
    auto array = Aotrun::New<KeltoScriptArray>();
    for (Object* value : values)
        array->Add(value);
    return array;
}

Aotrun::Ref<KeltoScriptArray> KeltoScriptArray::From(Object* value)
{
    if (value == nullptr)
        return nullptr;
    // A script array comes back as itself, not as a copy, so changes through the result show in
    // the original.
    if (auto same = Aotrun::As<KeltoScriptArray>(value))
        return same;
    auto array = Aotrun::New<KeltoScriptArray>();
    Runtime::ObjectEnumerator items(value);
    while (items.MoveNext())
        array->Add(items.Current());
    return array;
}

void KeltoScriptArray::set_length(int32_t length)
{
    if (length < 0)
        Aotrun::RaiseArgumentOutOfRange("value");
    // From 5 elements, length 2 removes 3 starting at index 2. From 2 elements, length 5 adds
    // three nulls below.
    if (length < m_Size)
        RemoveRange(length, m_Size - length);
    while (m_Size < length)
        Add(nullptr);
}

Aotrun::Ref<Object> KeltoScriptArray::get_Item(int32_t index)
{
    if (index < 0 || index >= m_Size)
        Aotrun::RaiseIndexOutOfRange();
    return m_Items->Data()[index].Get();
}

void KeltoScriptArray::set_Item(int32_t index, Object* value)
{
    if (index < 0)
        Aotrun::RaiseIndexOutOfRange();
    // Writing index 5 into an array of 2 first makes the length 6, leaving slots 2 to 4 null.
    // m_Items is read after this, because growing may replace the storage.
    if (index >= m_Size)
        set_length(index + 1);
    m_Items->Data()[index] = value;
    // The write above bypasses the list's own methods, so the version has to be advanced here.
    ++m_Version;
}

int32_t KeltoScriptArray::Push(Object* value)
{
    Add(value);
    return m_Size;
}

Aotrun::Ref<Object> KeltoScriptArray::Pop()
{
    if (m_Size == 0)
        return nullptr;
    // Taken before RemoveAt, after which the slot no longer belongs to the array.
    Object* last = m_Items->Data()[m_Size - 1].Get();
    RemoveAt(m_Size - 1);
    return last;
}

Aotrun::Ref<Object> KeltoScriptArray::Shift()
{
    if (m_Size == 0)
        return nullptr;
    Object* first = m_Items->Data()[0].Get();
    RemoveAt(0);
    return first;
}

void KeltoScriptArray::Unshift(Object* value)
{
    Insert(0, value);
}

Aotrun::Ref<String> KeltoScriptArray::Join(String* separator)
{
    std::u16string text;
    for (int32_t i = 0; i < m_Size; ++i)
    {
        // A null separator joins the texts with nothing between them, and an empty array gives an
        // empty string.
        if (i > 0 && separator)
            text.append(separator->View());
        text.append(Aotrun::TextOf(m_Items->Data()[i].Get())->View());
    }
    return String::FromUtf16(text.data(), static_cast<int32_t>(text.size()));
}

Aotrun::Ref<String> KeltoScriptArray::ToString()
{
    return Join(String::New(","));
}

Aotrun::Ref<System::Array> KeltoScriptArray::ToBuiltin(RtClass* elementClass)
{
    if (elementClass == nullptr)
        Aotrun::RaiseArgumentNull("type");
    System::Array* array = System::Array::CreateInstance(elementClass, m_Size);
    // One element that Coerce refuses, such as null for an int array, raises here, and the caller
    // gets no partly filled array.
    for (int32_t i = 0; i < m_Size; ++i)
        array->SetValue(Runtime::RuntimeServices::Coerce(m_Items->Data()[i].Get(), elementClass), i);
    return array;
}

Aotrun::Ref<Aotrun::ArrayOf<float>> KeltoScriptArray::ToFloatArray()
{
    // The cast holds because ToBuiltin created the array with float as its element class.
    return static_cast<Aotrun::ArrayOf<float>*>(ToBuiltin(Aotrun::ClassOf<float>()).Get());
}

Aotrun::Ref<Aotrun::ArrayOf<int32_t>> KeltoScriptArray::ToIntArray()
{
    return static_cast<Aotrun::ArrayOf<int32_t>*>(ToBuiltin(Aotrun::ClassOf<int32_t>()).Get());
}

void RegisterLanguageRuntime()
{
    aotrun_add_image("KeltoScript.Lang", [] {
        KeltoScriptArray::GetClass();
        EnumerableGenerator::GetClass();
    });
}
} // namespace KeltoScript::Lang

using KeltoScript::Lang::KeltoScriptArray;

KELTO_REGISTER_CLASS(KeltoScript::Lang::KeltoScriptArray, "KeltoScript.Lang", "KeltoScript.Lang", "KeltoScriptArray")
{
    c.Sealed().Serializable();
    KELTO_LIBRARY_METHOD(get_length);
    KELTO_LIBRARY_METHOD(set_length);
    KELTO_LIBRARY_METHOD(get_Item);
    KELTO_LIBRARY_METHOD(set_Item);
    KELTO_LIBRARY_METHOD(Push);
    KELTO_LIBRARY_METHOD(Pop);
    KELTO_LIBRARY_METHOD(Shift);
    KELTO_LIBRARY_METHOD(Unshift);
    KELTO_LIBRARY_METHOD(Join);
    KELTO_LIBRARY_METHOD(ToString);
}
