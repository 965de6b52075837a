/*
 * Reaches managed fields through raw addresses so that arrays and lists can be read and replaced
 * the same way. Bind works out which field holds the item array and which object holds that field;
 * GetView and StoreView then work on this pair. For a list the holder is the list object, and the
 * original field and holder are kept apart so that StoreView can put the list back. Bind has to
 * come first: on an unbound accessor GetView returns an empty view and StoreView does nothing.
 */
#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cstring>

namespace
{
constexpr int kArrayFieldSzArray = 0x1D;
constexpr int32_t kManagedHeaderSize = 16;

ScriptingObjectPtr ReadScriptReference(const ScriptObjectRef& holder, ScriptingField* field)
{
    ScriptingObjectPtr value = nullptr;
    std::memcpy(&value, GetScriptFieldAddress(holder, GetScriptingFieldOffset(field)), sizeof(value));
    return value;
}

void WriteScriptReference(const ScriptObjectRef& holder, ScriptingField* field, const void* value)
{
    // Copies the reference itself, hence the address of the parameter and not the object it points
    // to.
    std::memcpy(GetScriptFieldAddress(holder, GetScriptingFieldOffset(field)), &value, sizeof(value));
}

// The list's element count lies right after its item-array reference.
int32_t* ScriptListCountAddress(const ScriptObjectRef& list, ScriptingField* itemsField)
{
    // Relies on the field layout of List<T>: with the item array at offset 16 and 8-byte pointers,
    // the count is read at 24.
    return reinterpret_cast<int32_t*>(static_cast<char*>(GetScriptFieldAddress(list, GetScriptingFieldOffset(itemsField))) +
                                      sizeof(void*));
}
} // namespace

void* GetScriptFieldAddress(const ScriptObjectRef& holder, int32_t offset)
{
    char* base = static_cast<char*>(holder.base);
    // Field offsets include the object header. A holder that is not an object points straight at
    // its data, so the header is taken off again: offset 24 becomes base + 8.
    return holder.isObject ? base + offset : base + offset - kManagedHeaderSize;
}

void GetScriptArrayElementClassAndKind(ScriptingField* field, ScriptingClass*& elementClass, int32_t& elementKind)
{
    ScriptingType* type = GetScriptingFieldType(field);
    ScriptingType* arrayType = type;
    // For a list the element type is taken from the array field inside the list class.
    if (GetScriptingTypeKind(type) != kArrayFieldSzArray)
        arrayType = GetScriptingFieldType(GetScriptingListItemsField(ScriptingClassFromType(type)));
    elementClass = ScriptingClassOrElementClassFromType(arrayType);
    elementKind = GetScriptingTypeKind(GetScriptingClassElementType(ScriptingClassFromType(arrayType)));
}

void ScriptArrayField::Bind(ScriptingField* field, const ScriptObjectRef& holder)
{
    *this = ScriptArrayField();
    ScriptingType* type = GetScriptingFieldType(field);
    m_IsArray = GetScriptingTypeKind(type) == kArrayFieldSzArray;
    if (m_IsArray)
    {
        m_ArrayField = field;
        m_Holder = holder;
        m_ElementClass = ScriptingClassOrElementClassFromType(type);
        return;
    }
    m_ArrayField = GetScriptingListItemsField(ScriptingClassFromType(type));
    // From here on m_Holder is the list, not the object that owns the field. A list created here
    // is not yet visible to that owner.
    m_Holder = GetOrCreateNestedObject(field, holder, false);
    m_ListField = field;
    m_ListHolder = holder;
    m_ElementClass = ScriptingClassOrElementClassFromType(GetScriptingFieldType(m_ArrayField));
}

ScriptArrayView ScriptArrayField::GetView() const
{
    if (!m_ArrayField || !m_Holder.base)
        return {};
    auto array = reinterpret_cast<ScriptingArrayPtr>(ReadScriptReference(m_Holder, m_ArrayField));
    if (!array)
        return {};
    if (m_IsArray)
        return {array, GetScriptingArrayLengthNoNullCheck(array)};
    // A list's item array may be longer than its contents, so the count comes from the list:
    // capacity 4 with 3 elements gives 3.
    return {array, *ScriptListCountAddress(m_Holder, m_ArrayField)};
}

void ScriptArrayField::StoreView(const ScriptArrayView& view)
{
    if (!m_ArrayField || !m_Holder.base)
        return;
    // An empty view {null, -1} writes a null array here; for a list the negative count is then
    // stored as 0.
    WriteScriptReference(m_Holder, m_ArrayField, view.array);
    if (m_IsArray)
        return;
    *ScriptListCountAddress(m_Holder, m_ArrayField) = view.count < 0 ? 0 : view.count;
    if (m_ListHolder.base)
        WriteScriptReference(m_ListHolder, m_ListField, m_Holder.base);
}

void ResizeScriptArray(ScriptArrayView& view, ScriptingClass* elementClass, int32_t count)
{
    // A null array has count -1, so asking for 0 still creates an empty array. Contents are not
    // carried over when the count differs.
    if (view.count == count)
        return;
    view.array = CreateScriptingArray(elementClass, GetScriptingClassValueSize(elementClass), count);
    view.count = count;
}

ScriptObjectRef GetOrCreateNestedObject(ScriptingField* field, const ScriptObjectRef& holder, bool store)
{
    ScriptObjectRef result;
    if (!holder.base)
        return result;
    result.klass = ScriptingClassFromType(GetScriptingFieldType(field));
    ScriptingObjectPtr object = ReadScriptReference(holder, field);
    if (!object)
    {
        object = CreateScriptingObject(result.klass);
        // If creation fails, the result has its class but a null base, which callers must test.
        if (object)
        {
            RunScriptingDefaultConstructorLogged(object);
            if (store)
                WriteScriptReference(holder, field, object);
        }
    }
    result.base = object;
    return result;
}
