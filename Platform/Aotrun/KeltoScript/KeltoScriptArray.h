#pragma once
// KeltoScript.Lang.KeltoScriptArray: the script language's dynamic array of
// objects. It is an ArrayList (the same storage, the collector sees it)
// with the script language's behaviour on top:
// - reading outside [0, length) raises IndexOutOfRangeException;
// - writing at or past the end grows the array, filling with null;
// - the text form joins the elements' text forms with ",";
// - ToBuiltin converts to a typed array (float[], int[], string[]...),
//   converting numbers late-bound (RuntimeServices::Coerce).
// From() takes any other collection (arrays, lists, IEnumerable) as a new
// script array. Thread: one thread at a time.

#include "Platform/Aotrun/System/Collections/ArrayList.h"

namespace KeltoScript::Lang
{
class KeltoScriptArray final : public System::Collections::ArrayList
{
    KELTO_MANAGED_CLASS(KeltoScriptArray, System::Collections::ArrayList)

    // A script array of values (the language's [a, b, c]).
    static Aotrun::Ref<KeltoScriptArray> Of(std::initializer_list<System::Object*> values);
    // value itself when it is a script array, else a new one holding the
    // elements of the collection; null for null. Raises InvalidCastException
    // for a value that is no collection.
    static Aotrun::Ref<KeltoScriptArray> From(System::Object* value);

    int32_t get_length() const { return m_Size; }
    void set_length(int32_t length); // shortens, or pads with null
    Aotrun::Ref<System::Object> get_Item(int32_t index);
    void set_Item(int32_t index, System::Object* value);
    // Appends; returns the new length.
    int32_t Push(System::Object* value);
    Aotrun::Ref<System::Object> Pop();   // the last element (null when empty)
    Aotrun::Ref<System::Object> Shift(); // the first element (null when empty)
    void Unshift(System::Object* value);
    Aotrun::Ref<System::String> Join(System::String* separator);
    Aotrun::Ref<System::String> ToString() override;
    // A typed array of elementClass holding the converted elements.
    Aotrun::Ref<System::Array> ToBuiltin(RtClass* elementClass);
    Aotrun::Ref<Aotrun::ArrayOf<float>> ToFloatArray();
    Aotrun::Ref<Aotrun::ArrayOf<int32_t>> ToIntArray();
};

// Registers the script language's runtime image ("KeltoScript.Lang").
void RegisterLanguageRuntime();
} // namespace KeltoScript::Lang
