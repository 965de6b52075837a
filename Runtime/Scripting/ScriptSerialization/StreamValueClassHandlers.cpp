// Engine value classes in script fields (curve, gradient, GUI style, rectangle
// offset), as far as the streams and the reference remapping are concerned:
// such a field holds a thin managed wrapper whose first field points to the
// native value. The handlers move the value between the wrapper
// and a temporary native value and let the native type's own transfer write
// or read it. A null field or element is written as the default value; a
// read creates the wrapper it needs.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/IMGUI/GUIStyleTransfer.h"

#include "Runtime/Objects/AnimationCurveTransfer.h"
#include "Runtime/Objects/GradientTransfer.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include <cstring>
#include <type_traits>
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

// A style's managed side rebuilds its cached state after a read or remap;
// a class without the method needs nothing.
void InvokeInternalOnAfterDeserialize(ScriptingObjectPtr style)
{
    if (!style)
        return;
    const ScriptingMethod method =
        FindScriptingMethod(GetScriptingObjectClass(style), "InternalOnAfterDeserialize", 0);
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = style;
    invocation.Invoke();
}

template<class Native>
void AfterScriptValueRead(ScriptingObjectPtr wrapper)
{
    if constexpr (std::is_same_v<Native, GUIStyle>)
        InvokeInternalOnAfterDeserialize(wrapper);
    else
        (void)wrapper;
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
    AfterScriptValueRead<Native>(wrapper);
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
    for (int32_t i = 0; i < count && context.view.array; ++i)
        AfterScriptValueRead<Native>(ScriptArrayObjectAt(context.view, i));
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

// A style's references (eight backgrounds, then the font) go through the
// remapping function on a native copy; the field ends up with a wrapper
// either way (a null field gets the default style).
void RemapScriptGUIStyle(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    if (!context.object.base)
        return;
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    ScriptingObjectPtr wrapper = nullptr;
    std::memcpy(&wrapper, FieldSlot(descriptor, context), sizeof(wrapper));
    GUIStyle native;
    ScriptingObjectPtr copy = wrapper;
    CopyScriptValueToNative(descriptor.klass, copy, native);
    remap.Transfer(native, descriptor.name, descriptor.metaFlags);
    CopyNativeToScriptValue(descriptor.klass, native, wrapper);
    std::memcpy(FieldSlot(descriptor, context), &wrapper, sizeof(wrapper));
    InvokeInternalOnAfterDeserialize(wrapper);
}

// The array runner has pushed the field's flags and stores the view back.
void RemapScriptGUIStyleArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    ScriptArrayView& view = context.view;
    const int32_t count = view.array ? view.count : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = ScriptArrayObjectAt(view, i);
        GUIStyle native;
        ScriptingObjectPtr copy = element;
        CopyScriptValueToNative(descriptor.valueClass, copy, native);
        remap.Transfer(native, "data");
        CopyNativeToScriptValue(descriptor.valueClass, native, element);
        SetScriptingArrayElement(view.array, i, element);
    }
    for (int32_t i = 0; i < count; ++i)
        InvokeInternalOnAfterDeserialize(ScriptArrayObjectAt(view, i));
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
    AddValueClassRow<RectOffset>(read, write, ScriptFieldRow::RectOffset);
    AddValueClassRow<GUIStyle>(read, write, ScriptFieldRow::GUIStyle);
}

void AddRemapValueClassRows(ScriptVisitorHandlers& remap)
{
    const int row = static_cast<int>(ScriptFieldRow::GUIStyle);
    remap.single[row] = RemapScriptGUIStyle;
    remap.element[row] = RemapScriptGUIStyleArray;
}
