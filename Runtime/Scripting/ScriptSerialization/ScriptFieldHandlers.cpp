// Handlers every visitor shares in shape: nested classes, elements of arrays
// of nested classes, serialization callbacks, and the remap visitor's array
// runner. Type-tree handlers are in TypeTreeScriptHandlers.cpp.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingInvocationNoArgs.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Runtime/Transfer/PPtrRemapTransfer.h"

#include <cstring>

namespace
{
// Supplies the nested-class, callback and array-element handlers that several visitors share, and
// assembles the stream-read, stream-write and remap handler tables. A handler for a nested class
// or an array of them first takes its sub-commands off the context's cursor, then locates the
// value or element and runs those commands against it. Array handlers pass the array through the
// context's view, so a replaced array travels back to the runner, which decides whether to store
// it. Each table is built on first request and then shared.
constexpr int kHandlerKindValueType = 0x11;

// Does nothing without an instance, as when only a layout is being described, or without a method.
void InvokeScriptCallback(const SerializationCommand& command, const ScriptTransferContext& context)
{
    if (!context.object.base || !command.method)
        return;
    ScriptingInvocationNoArgs invocation(command.method);
    invocation.object = static_cast<ScriptingObjectPtr>(context.object.base);
    invocation.Invoke();
}

// The command a descriptor belongs to (descriptors are stored in commands).
const SerializationCommand& CommandOf(const ScriptFieldDescriptor& descriptor)
{
    // Steps back from the member to its enclosing command, so the descriptor must be the one
    // inside a SerializationCommand. A reference to a copied descriptor would yield an unrelated
    // address.
    return *reinterpret_cast<const SerializationCommand*>(reinterpret_cast<const char*>(&descriptor) -
                                                          offsetof(SerializationCommand, descriptor));
}

void ReadCallback(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const SerializationCommand& command = CommandOf(descriptor);
    if (command.after)
        InvokeScriptCallback(command, context);
}

void WriteCallback(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const SerializationCommand& command = CommandOf(descriptor);
    if (command.before)
        InvokeScriptCallback(command, context);
}

void RemapCallback(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const SerializationCommand& command = CommandOf(descriptor);
    // A command with before 0 and after 1 runs only when the remap stores its results back; one
    // with before 1 runs in either case.
    if (command.before || static_cast<PPtrRemapTransfer*>(context.visitor)->GetStoreBack())
        InvokeScriptCallback(command, context);
}

void StreamNestedClass(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const SerializationCommand* begin;
    const SerializationCommand* end;
    // Moves the caller's cursor past the sub-commands before they run. With a count of 3, the
    // outer loop resumes at the fourth command after this one instead of applying the nested
    // fields to the outer object.
    TakeSubCommands(context, descriptor.subCommandCount, begin, end);
    RunNestedScriptCommands(begin, end, LocateNestedScriptValue(descriptor, context.object), context);
}

void RemapNestedClass(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    // The flags stay pushed while all nested fields run, so references inside the class are
    // remapped under them. The pop below tests the same condition to keep the stack balanced.
    if (descriptor.metaFlags)
        remap.PushMetaFlag(descriptor.metaFlags);
    StreamNestedClass(descriptor, context);
    if (descriptor.metaFlags)
        remap.PopMetaFlag();
}

// The element at index of an array of nested values: raw data for a value
// type, else the object (a null element gets a new constructed object).
ScriptObjectRef LocateScriptArrayElement(const ScriptFieldDescriptor& descriptor, ScriptArrayView& view,
                                         int32_t index)
{
    ScriptObjectRef element;
    element.klass = descriptor.valueClass;
    const int32_t size = GetScriptingClassValueSize(descriptor.valueClass);
    // Value-type elements lie inline, so the address is index times the value size into the data
    // and isObject 0 marks the missing object header. Class elements are pointer-sized slots and
    // keep the default isObject of 1.
    if (descriptor.valueKind == kHandlerKindValueType)
    {
        element.isObject = 0;
        element.base = GetScriptingArrayElementAddress(view.array, index, size);
        return element;
    }
    ScriptingObjectPtr object = nullptr;
    std::memcpy(&object, GetScriptingArrayElementAddress(view.array, index, sizeof(void*)), sizeof(object));
    if (!object)
    {
        object = CreateScriptingObject(descriptor.valueClass);
        // If creation fails, base stays null and the loop over the elements skips this index.
        if (object)
        {
            RunScriptingDefaultConstructorLogged(object);
            // Storing the new object in the array makes it part of the array's contents, so what
            // the commands write into it is kept there.
            SetScriptingArrayElement(view.array, index, object);
        }
    }
    element.base = object;
    return element;
}

// Runs the element commands once per element of the context's view.
void ForEachScriptArrayElement(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context,
                               bool pushRemapFlags)
{
    const SerializationCommand* begin;
    const SerializationCommand* end;
    // Taken once, outside the loop, so the cursor advances even for a null or empty array. Every
    // element reuses the same range: 3 sub-commands and 2 elements give two runs over those 3,
    // while the cursor moves by 3.
    TakeSubCommands(context, descriptor.subCommandCount, begin, end);
    ScriptArrayView& view = context.view;
    for (int32_t i = 0; view.array && i < view.count; ++i)
    {
        const ScriptObjectRef element = LocateScriptArrayElement(descriptor, view, i);
        if (!element.base)
            continue;
        // The cast holds only for the remap visitor; the pointer is used only when pushRemapFlags
        // is true, which other visitors' handlers must not pass.
        auto* remap = static_cast<PPtrRemapTransfer*>(context.visitor);
        if (pushRemapFlags && descriptor.metaFlags)
            remap->PushMetaFlag(descriptor.metaFlags);
        RunNestedScriptCommands(begin, end, element, context);
        if (pushRemapFlags && descriptor.metaFlags)
            remap->PopMetaFlag();
    }
}

void RemapNestedArrayElements(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ForEachScriptArrayElement(descriptor, context, true);
}

void RemapArrayRunner(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    auto& remap = *static_cast<PPtrRemapTransfer*>(context.visitor);
    ScriptArrayField accessor;
    // A null field is presented as an empty array, so the element handler gets a view with count 0
    // rather than -1.
    ScriptArrayView view = BindScriptArrayView(accessor, descriptor, context, true);
    if (descriptor.metaFlags)
        remap.PushMetaFlag(descriptor.metaFlags);
    RunScriptElementHandler(descriptor, context, view);
    if (descriptor.metaFlags)
        remap.PopMetaFlag();
    // The handler may have put a different array in the view; without store-back, the field keeps
    // the array it had.
    if (remap.GetStoreBack())
        accessor.StoreView(view);
}

// Fills only what both stream visitors have in common. The value rows, array runner and
// nested-array handler stay null until the caller adds its own rows.
ScriptVisitorHandlers MakeStreamHandlers(ScriptSerializationKey key, ScriptFieldHandler callback)
{
    ScriptVisitorHandlers handlers;
    handlers.key = key;
    handlers.nestedClass = StreamNestedClass;
    handlers.callback = callback;
    return handlers;
}

ScriptVisitorHandlers MakeRemapHandlers()
{
    ScriptVisitorHandlers handlers;
    handlers.key = kScriptKeyRemap;
    handlers.nestedClass = RemapNestedClass;
    handlers.nestedArrayElement = RemapNestedArrayElements;
    handlers.arrayRunner = RemapArrayRunner;
    handlers.callback = RemapCallback;
    // Only the rows added here and below get value handlers; other value rows stay null, so such
    // fields get no remap command.
    AddRemapReferenceRows(handlers);
    AddRemapValueClassRows(handlers);
    return handlers;
}
} // namespace

ScriptObjectRef LocateNestedScriptValue(const ScriptFieldDescriptor& descriptor, const ScriptObjectRef& holder)
{
    ScriptObjectRef nested;
    nested.klass = descriptor.valueClass;
    if (descriptor.valueKind == kHandlerKindValueType)
    {
        nested.isObject = 0;
        // The null test keeps the offset from being added to a null base, which would give a
        // non-null but invalid address.
        nested.base = holder.base ? GetScriptFieldAddress(holder, descriptor.offset) : nullptr;
        return nested;
    }
    if (!holder.base)
    {
        nested.base = CreateScriptingObject(descriptor.valueClass);
        return nested;
    }
    return GetOrCreateNestedObject(descriptor.field, holder, true);
}

ScriptArrayView BindScriptArrayView(ScriptArrayField& accessor, const ScriptFieldDescriptor& descriptor,
                                    const ScriptTransferContext& context, bool emptyWhenMissing)
{
    accessor.Bind(descriptor.field, context.object);
    ScriptArrayView view;
    if (context.object.base)
        view = accessor.GetView();
    // A view never taken from the field still has its default count of -1, so a missing holder and
    // a null field end up alike.
    if (emptyWhenMissing && (!context.object.base || view.count == -1))
        ResizeScriptArray(view, accessor.GetElementClass(), 0);
    return view;
}

void RunScriptElementHandler(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context,
                             ScriptArrayView& view)
{
    // The handler reads its array from the context, so the previous view is saved and put back
    // afterwards. The result is copied to the caller's view before that, since a resize may have
    // replaced the array or changed the count.
    const ScriptArrayView outerView = context.view;
    context.view = view;
    descriptor.elementHandler(descriptor, context);
    view = context.view;
    context.view = outerView;
}

void RunScriptArrayElementCommands(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    ForEachScriptArrayElement(descriptor, context, false);
}

void SkipScriptArrayElementCommands(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context)
{
    const SerializationCommand* begin;
    const SerializationCommand* end;
    // Called only for its effect on the cursor; begin and end are not needed. Without it, the
    // element commands would run next against the object that holds the array.
    TakeSubCommands(context, descriptor.subCommandCount, begin, end);
}

const ScriptVisitorHandlers& GetStreamReadScriptHandlers()
{
    // Initialization of a function-local static runs once even when several threads arrive
    // together, so loading threads can share the table, and the returned reference stays valid
    // after the call.
    static const ScriptVisitorHandlers s_Handlers = [] {
        ScriptVisitorHandlers handlers = MakeStreamHandlers(kScriptKeyStreamRead, ReadCallback);
        AddStreamReadRows(handlers);
        return handlers;
    }();
    return s_Handlers;
}

const ScriptVisitorHandlers& GetStreamWriteScriptHandlers()
{
    static const ScriptVisitorHandlers s_Handlers = [] {
        ScriptVisitorHandlers handlers = MakeStreamHandlers(kScriptKeyStreamWrite, WriteCallback);
        AddStreamWriteRows(handlers);
        return handlers;
    }();
    return s_Handlers;
}

const ScriptVisitorHandlers& GetRemapScriptHandlers()
{
    static const ScriptVisitorHandlers s_Handlers = MakeRemapHandlers();
    return s_Handlers;
}
