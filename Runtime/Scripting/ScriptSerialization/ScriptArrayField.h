#pragma once
// Access to the array and list fields of script objects. A one-dimensional
// managed array field and a field holding the core library's List<T> look
// alike through ScriptArrayField: Bind to the field and its holder, take a
// ScriptArrayView of the contents, let a handler read or replace the view,
// and StoreView it back. For a list the view is the list's item array and its
// element count; a list created by Bind for a null field enters the holder
// only when the view is stored.
//
// An accessor lives for one transfer call. Thread: any thread attached to the
// scripting runtime.

#include "Runtime/Scripting/ScriptSerialization/SerializationCommand.h"

class ScriptArrayField
{
public:
    // field: an array or List<T> field of holder's class.
    void Bind(ScriptingField* field, const ScriptObjectRef& holder);
    // {null, -1} when the field (or the list's item array) holds null.
    ScriptArrayView GetView() const;
    // Writes the view's array into the field; for a list also its count, then
    // the list object into the list field.
    void StoreView(const ScriptArrayView& view);
    ScriptingClass* GetElementClass() const { return m_ElementClass; }
    bool IsArray() const { return m_IsArray; }

private:
    ScriptingField* m_ArrayField = nullptr;
    ScriptObjectRef m_Holder;
    ScriptingClass* m_ElementClass = nullptr;
    bool m_IsArray = false;
    ScriptingField* m_ListField = nullptr;
    ScriptObjectRef m_ListHolder;
};

// The element class and element kind of an array or List<T> field.
void GetScriptArrayElementClassAndKind(ScriptingField* field, ScriptingClass*& elementClass, int32_t& elementKind);

// Gives view a new zero-filled array of count elements of elementClass unless
// it already has count elements (then the array is kept, contents and all).
void ResizeScriptArray(ScriptArrayView& view, ScriptingClass* elementClass, int32_t count);

// The object a class-typed field holds: without a base in holder, a null
// object; a null field gets a new object whose default constructor ran (an
// exception is logged), stored into the field when store is set.
ScriptObjectRef GetOrCreateNestedObject(ScriptingField* field, const ScriptObjectRef& holder, bool store);
