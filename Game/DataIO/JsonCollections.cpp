/*
 * Tells apart, by runtime class, the kinds of values the encoders write, and reads lists and
 * dictionaries of unknown element types through one shared layout. Callers test the kind first:
 * ElementsOf then gives a list's elements, and a DictionaryView walks a dictionary's slots from 0
 * to Slots() - 1, with IsLive asked before KeyAt and ValueAt. DictionaryView reinterprets its
 * object unchecked, so it must be given a generic dictionary.
 */
#include "Game/DataIO/JsonCollections.h"

#include "Platform/Aotrun/System/Collections/Generic/Dictionary.h"
#include "Platform/Aotrun/System/GenericDefinition.h"

namespace Game::JsonCollections
{
namespace
{
using System::Collections::ArrayList;
// Every List<T> and Dictionary<K,V> shares one layout: the reference
// arrays and counts sit at the same places whatever T, K and V are, so one
// instantiation reads them all; elements are read through the array's own
// class (System::Array::GetValue boxes values).
using AnyList = System::Collections::Generic::List<System::Object>;
using AnyDictionary = System::Collections::Generic::Dictionary<System::Object, System::Object>;

RtClass* ListDefinition() { return System::Collections::Generic::ListDefinitionClass(); }
RtClass* DictionaryDefinition()
{
    // Looked up on the first call and kept, so later kind tests are one pointer comparison.
    static RtClass* const s_Definition = Aotrun::CoreGenericDefinition("System.Collections.Generic", "Dictionary`2");
    return s_Definition;
}

AnyDictionary* Dictionary(System::Object* value) { return reinterpret_cast<AnyDictionary*>(value); }
} // namespace

bool IsArray(System::Object* value) { return value != nullptr && value->GetRtClass()->Is(kRtClassArray); }

bool IsGenericList(System::Object* value)
{
    return value != nullptr && value->GetRtClass()->genericDefinition == ListDefinition();
}

bool IsGenericDictionary(System::Object* value)
{
    return value != nullptr && value->GetRtClass()->genericDefinition == DictionaryDefinition();
}

bool IsStringMap(System::Object* value)
{
    return value != nullptr &&
           value->GetRtClass() == System::Collections::Generic::Dictionary<System::String, System::String>::GetClass();
}

bool IsPrimitiveNumber(System::Object* value)
{
    // Unlike the tests above, this one reads the class at once, so value must not be null.
    RtClass* klass = value->GetRtClass();
    // Enumerations are turned away before the switch, which looks at nothing but the kind.
    if (!klass->IsValueType() || klass->Is(kRtClassEnum))
        return false;
    switch (klass->byvalType.kind)
    {
    case kRtTypeI1:
    case kRtTypeU1:
    case kRtTypeI2:
    case kRtTypeU2:
    case kRtTypeI4:
    case kRtTypeU4:
    case kRtTypeI8:
    case kRtTypeU8:
    case kRtTypeR4:
    case kRtTypeR8:
        return true;
    default:
        return false;
    }
}

int32_t HexDigitValue(int32_t c)
{
    // The ranges are disjoint and -1 lies in none of them, so the end of a text falls through. For
    // example, "b" gives 98 - 97 + 10 = 11.
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

char16_t EscapedCharacter(int32_t letter)
{
    switch (letter)
    {
    case u'"':
    case u'\\':
    case u'/':
        return static_cast<char16_t>(letter);
    case u'b':
        return u'\b';
    case u'f':
        return u'\f';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u't':
        return u'\t';
    default:
        // Zero can mean "no such escape" because none of the characters returned above is zero.
        return 0;
    }
}

Aotrun::Ref<ArrayList> ElementsOf(System::Object* value)
{
    if (value == nullptr)
        return nullptr;
    if (Aotrun::IsInstanceOf(value, ArrayList::GetClass()))
        return static_cast<ArrayList*>(value);
    System::Array* items = nullptr;
    int32_t count = 0;
    if (IsArray(value))
    {
        items = static_cast<System::Array*>(value);
        count = items->Length();
    }
    else if (IsGenericList(value))
    {
        // The backing array may be longer than the list, so the count comes from _size: three
        // elements in an array of four give three.
        auto list = reinterpret_cast<AnyList*>(value);
        items = list->_items.Get();
        count = list->_size;
    }
    else
        return nullptr;
    auto elements = Aotrun::New<ArrayList>(count);
    for (int32_t i = 0; i < count; ++i)
        elements->Add(items->GetValue(i));
    return elements;
}

DictionaryView::DictionaryView(System::Object* dictionary) : m_Dictionary(dictionary) {}

int32_t DictionaryView::Slots() const { return Dictionary(m_Dictionary.Get())->_count; }

// A removed entry leaves its slot behind with a negative hash code. The slot indexes the raw data
// directly, so it must lie below Slots().
bool DictionaryView::IsLive(int32_t slot) const { return Dictionary(m_Dictionary.Get())->_hashCodes->Data()[slot] >= 0; }

Aotrun::Ref<System::Object> DictionaryView::KeyAt(int32_t slot) const
{
    return static_cast<System::Array*>(Dictionary(m_Dictionary.Get())->_keys.Get())->GetValue(slot);
}

Aotrun::Ref<System::Object> DictionaryView::ValueAt(int32_t slot) const
{
    return static_cast<System::Array*>(Dictionary(m_Dictionary.Get())->_values.Get())->GetValue(slot);
}
} // namespace Game::JsonCollections
