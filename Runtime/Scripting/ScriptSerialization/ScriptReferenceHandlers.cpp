// Engine-object references in script fields: streamed as (file ID, path ID)
// through the visitors' reference transfer, remapped through the remap
// visitor's function, and turned back into managed wrappers. A wrapper whose
// class does not fit the field (or the array's element class) is never
// stored: the field gets null instead, and a warning names the field.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>
#include <vector>

namespace
{
// The wrapper of instanceID when it is an instance of klass; else null,
// logged with the field's name. transferFlags: the read transfer's (a
// loading-thread read resolves under the registry lock).
ScriptingObjectPtr ResolveScriptReference(int32_t instanceID, ScriptingClass* klass, uint32_t transferFlags,
                                          const ScriptFieldDescriptor& descriptor, int32_t element = -1)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr object = InstanceIDToScriptingObject(instanceID, transferFlags);
    if (object && klass && !ScriptingClassIsSubclassOf(GetScriptingObjectClass(object), klass))
    {
        const std::string field =
            element < 0 ? std::string(descriptor.name) : FormatString("%s[%d]", descriptor.name, element);
        WarningString(FormatString("The script field '%s' refers to a %s where a %s is expected: it is left null.",
                                   field.c_str(), GetScriptingClassName(GetScriptingObjectClass(object)),
                                   GetScriptingClassName(klass)));
        return nullptr;
    }
    return object;
}

ScriptingObjectPtr LoadReferenceField(const ScriptFieldDescriptor& descriptor, const ScriptTransferContext& context)
{
    ScriptingObjectPtr object = nullptr;
    if (context.object.base)
        std::memcpy(&object, GetScriptFieldAddress(context.object, descriptor.offset), sizeof(object));
    return object;
}

void StoreReferenceField(const ScriptFieldDescriptor& descriptor, const ScriptTransferContext& context,
                         ScriptingObjectPtr object)
{
    if (context.object.base)
        std::memcpy(GetScriptFieldAddress(context.object, descriptor.offset), &object, sizeof(object));
}

ScriptingObjectPtr ReferenceElementAt(const ScriptArrayView& view, int32_t index)
{
    ScriptingObjectPtr element = nullptr;
    std::memcpy(&element, GetScriptingArrayElementAddress(view.array, index, sizeof(void*)), sizeof(element));
    return element;
}

// The view gets exactly ids.size() elements (the array is kept when the
// count matches), each the wrapper of its ID.
void StoreReferenceElements(const ScriptFieldDescriptor& descriptor, ScriptArrayView& view,
                            const std::vector<int32_t>& ids, uint32_t transferFlags)
{
    const int32_t count = static_cast<int32_t>(ids.size());
    ResizeScriptArray(view, descriptor.valueClass, count);
    for (int32_t i = 0; i < count && view.array; ++i)
        SetScriptingArrayElement(view.array, i,
                                 ResolveScriptReference(ids[static_cast<size_t>(i)], descriptor.valueClass,
                                                        transferFlags, descriptor, i));
}

void ReadScriptReference(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = *static_cast<StreamReadTransfer*>(context.visitor);
    int32_t instanceID = 0;
    reader.TransferPPtr(instanceID);
    StoreReferenceField(descriptor, context, ResolveScriptReference(instanceID, descriptor.klass, reader.GetFlags(), descriptor));
}

void WriteScriptReference(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    int32_t instanceID = GetInstanceIDFromScriptingObject(LoadReferenceField(descriptor, context));
    static_cast<StreamWriteTransfer*>(context.visitor)->TransferPPtr(instanceID);
}

void ReadScriptReferenceArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    StreamReadTransfer& reader = *static_cast<StreamReadTransfer*>(context.visitor);
    std::vector<int32_t> ids;
    if (reader.GetActiveResourceImageSlot() != ResourceImageSlot::None)
    {
        uint32_t ignored = 0;
        reader.ReadResourceImageArray(8, ignored);
    }
    else
    {
        ids.resize(reader.ReadElementCount(8));
        for (int32_t& id : ids)
            reader.TransferPPtr(id);
    }
    StoreReferenceElements(descriptor, context.view, ids, reader.GetFlags());
}

void WriteScriptReferenceArray(const ScriptFieldDescriptor&, ScriptTransferContext& context)
{
    StreamWriteTransfer& writer = *static_cast<StreamWriteTransfer*>(context.visitor);
    const ScriptArrayView& view = context.view;
    int32_t count = view.array ? view.count : 0;
    writer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = GetInstanceIDFromScriptingObject(ReferenceElementAt(view, i));
        writer.TransferPPtr(id);
    }
}

// The field's ID goes through the remapping function (with the field's meta
// flags on the stack); the field is re-resolved from the result either way.
void RemapScriptObjectReference(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    int32_t instanceID = GetInstanceIDFromScriptingObject(LoadReferenceField(descriptor, context));
    if (descriptor.metaFlags)
        remap.PushMetaFlag(descriptor.metaFlags);
    remap.TransferPPtr(instanceID);
    if (descriptor.metaFlags)
        remap.PopMetaFlag();
    StoreReferenceField(descriptor, context, ResolveScriptReference(instanceID, descriptor.klass, remap.GetFlags(), descriptor));
}

// The array runner has pushed the field's flags already.
void RemapScriptObjectReferenceArray(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    const ScriptArrayView& view = context.view;
    std::vector<int32_t> ids(static_cast<size_t>(view.array && view.count > 0 ? view.count : 0));
    for (size_t i = 0; i < ids.size(); ++i)
    {
        ids[i] = GetInstanceIDFromScriptingObject(ReferenceElementAt(view, static_cast<int32_t>(i)));
        remap.TransferPPtr(ids[i]);
    }
    StoreReferenceElements(descriptor, context.view, ids, remap.GetFlags());
}
} // namespace

void AddStreamReferenceRows(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write)
{
    const int row = static_cast<int>(ScriptFieldRow::ObjectReference);
    read.single[row] = ReadScriptReference;
    write.single[row] = WriteScriptReference;
    read.element[row] = ReadScriptReferenceArray;
    write.element[row] = WriteScriptReferenceArray;
}

void AddRemapReferenceRows(ScriptVisitorHandlers& remap)
{
    const int row = static_cast<int>(ScriptFieldRow::ObjectReference);
    remap.single[row] = RemapScriptObjectReference;
    remap.element[row] = RemapScriptObjectReferenceArray;
}
