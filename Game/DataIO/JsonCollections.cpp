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
           value->GetRtClass() == System::Collections::Generic::Dictionary<String, String>::GetClass();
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
