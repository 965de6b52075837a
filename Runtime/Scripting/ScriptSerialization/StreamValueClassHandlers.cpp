// Engine value classes in script fields, as far as the streams are concerned:
// a curve or gradient field holds a thin managed wrapper whose first field
// points to the native value. The handlers move the value between the wrapper
// and a temporary native value and let the native type's own transfer write
// or read it. A null field or element is written as the default value; a
// read creates the wrapper it needs.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"
#include "Runtime/Objects/GradientTransfer.h"

#include "Runtime/Serialization/Transfer/StreamReadTransfer.h"
#include "Runtime/Serialization/Transfer/StreamWriteTransfer.h"

#include <cstring>
#include <vector>

namespace
{
// The wrapper's native pointer follows the managed object header.
constexpr int32_t kValueClassNativeOffset = 16;

template<class Native>
Native* NativeOfWrapper(ScriptingObjectPtr wrapper)
{
    Native* native = nullptr;
    if (wrapper)
        std::memcpy(&native, reinterpret_cast<char*>(wrapper) + kValueClassNativeOffset, sizeof(native));
    return native;
}

// A new wrapper whose default constructor made its native value (an
// exception is logged and the wrapper still used).
ScriptingObjectPtr CreateValueClassWrapper(ScriptingClass* klass)
{
    ScriptingObjectPtr wrapper = CreateScriptingObject(klass);
    if (wrapper)
        RunScriptingDefaultConstructorLogged(wrapper);
    return wrapper;
}

// The wrapper's value into native; a null slot gets a new wrapper, which
// stays in the slot (callers pass a copy of the field's reference).
template<class Native>
void CopyScriptValueToNative(ScriptingClass* klass, ScriptingObjectPtr& slot, Native& native)
{
    if (!slot)
        slot = CreateValueClassWrapper(klass);
    if (const Native* source = NativeOfWrapper<Native>(slot))
        native = *source;
}

// native into the wrapper in slot, creating and storing one when null.
template<class Native>
void CopyNativeToScriptValue(ScriptingClass* klass, const Native& native, ScriptingObjectPtr& slot)
{
    if (!slot)
        slot = CreateValueClassWrapper(klass);
    if (Native* target = NativeOfWrapper<Native>(slot))
        *target = native;
}

ScriptingObjectPtr* FieldSlot(const ScriptFieldDescriptor& descriptor, const ScriptTransferContext& context)
{
    return static_cast<ScriptingObjectPtr*>(GetScriptFieldAddress(context.object, descriptor.offset));
}

template<class Native>
void ReadScriptValueClass(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    Native native;
    static_cast<StreamReadTransfer*>(context.visitor)->Transfer(native, descriptor.name);
    if (!context.object.base)
        return;
    ScriptingObjectPtr wrapper = nullptr;
    std::memcpy(&wrapper, FieldSlot(descriptor, context), sizeof(wrapper));
    CopyNativeToScriptValue(descriptor.klass, native, wrapper);
    std::memcpy(FieldSlot(descriptor, context), &wrapper, sizeof(wrapper));
}

template<class Native>
void WriteScriptValueClass(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    Native native;
    if (context.object.base)
    {
        ScriptingObjectPtr copy = nullptr;
        std::memcpy(&copy, FieldSlot(descriptor, context), sizeof(copy));
        if (copy)
            CopyScriptValueToNative(descriptor.klass, copy, native);
    }
    static_cast<StreamWriteTransfer*>(context.visitor)->Transfer(native, descriptor.name);
}

ScriptingObjectPtr ScriptArrayObjectAt(const ScriptArrayView& view, int32_t index)
{
    ScriptingObjectPtr element = nullptr;
    std::memcpy(&element, GetScriptingArrayElementAddress(view.array, index, sizeof(void*)), sizeof(element));
    return element;
}

// Reads the count (bounded by the bytes left) and the values, then puts them
// into the view's wrappers, reusing the array when its length matches.
template<class Native>
void ReadScriptValueClassArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = *static_cast<StreamReadTransfer*>(context.visitor);
    std::vector<Native> natives;
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t ignored = 0;
        reader.ReadResourceImageArray(1, ignored);
    }
    else
    {
        natives.resize(reader.ReadElementCount(SerializeTraits<Native>::kMinStreamSize));
        for (Native& native : natives)
            reader.Transfer(native, "data");
    }
    const int32_t count = static_cast<int32_t>(natives.size());
    ResizeScriptArray(context.view, descriptor.valueClass, count);
    for (int32_t i = 0; i < count && context.view.array; ++i)
    {
        ScriptingObjectPtr element = ScriptArrayObjectAt(context.view, i);
        CopyNativeToScriptValue(descriptor.valueClass, natives[static_cast<size_t>(i)], element);
        SetScriptingArrayElement(context.view.array, i, element);
    }
}

template<class Native>
void WriteScriptValueClassArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const ScriptArrayView& view = context.view;
    const int32_t count = view.array ? view.count : 0;
    std::vector<Native> natives(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = ScriptArrayObjectAt(view, i);
        if (element)
            CopyScriptValueToNative(descriptor.valueClass, element, natives[static_cast<size_t>(i)]);
    }
    StreamWriteTransfer& writer = *static_cast<StreamWriteTransfer*>(context.visitor);
    int32_t written = count;
    writer.TransferBasicData(written);
    for (Native& native : natives)
        writer.Transfer(native, "data");
}

template<class Native>
void AddValueClassRow(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write, ScriptFieldRow row)
{
    const int index = static_cast<int>(row);
    read.single[index] = ReadScriptValueClass<Native>;
    write.single[index] = WriteScriptValueClass<Native>;
    read.element[index] = ReadScriptValueClassArray<Native>;
    write.element[index] = WriteScriptValueClassArray<Native>;
}
} // namespace

void AddStreamValueClassRows(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write)
{
    AddValueClassRow<AnimationCurve>(read, write, ScriptFieldRow::AnimationCurve);
    AddValueClassRow<Gradient>(read, write, ScriptFieldRow::Gradient);
}
