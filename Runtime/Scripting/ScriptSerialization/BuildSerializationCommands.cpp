// Turns the decision of the field filter into a flat command list per script
// class and visitor: base classes first, nested classes and arrays of nested
// classes inline after their own command.

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldSerialization_Local.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptSerialization/ScriptArrayField.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <vector>

namespace
{
// Metadata element-type codes. The field filter declares the same two values as kFilterValueType
// and kFilterClass, and the pairs must agree.
constexpr int kBuildKindValueType = 0x11;
constexpr int kBuildKindClass = 0x12;

void AppendCommand(SerializationCommandList& list, const SerializationCommand& command)
{
    list.commands.push_back(command);
}

// Fills in what the field alone determines. Value class and kind start as the field's own; the
// array path then overwrites both with those of the element.
ScriptFieldDescriptor DescribeScriptField(const ScriptFieldRecord& record)
{
    ScriptFieldDescriptor descriptor;
    descriptor.field = record.field;
    descriptor.name = record.name;
    descriptor.typeName = GetScriptingClassName(record.klass);
    descriptor.klass = record.klass;
    descriptor.kind = record.kind;
    descriptor.offset = GetScriptingFieldOffset(record.field);
    descriptor.metaFlags = record.metaFlags;
    descriptor.valueClass = record.klass;
    descriptor.valueKind = record.kind;
    return descriptor;
}

// Builds klass's commands one level deeper into a list of their own; false
// when the visitor only wants references and none came out.
bool BuildNestedScriptCommands(ScriptingClass* klass, int32_t depth, const ScriptVisitorHandlers& handlers,
                               SerializationCommandList& outer, SerializationCommandList& nested)
{
    // The error flag goes in and comes back out, so a depth error already reported by the outer
    // list is not logged again inside, and one found inside silences later siblings.
    nested.depthError = outer.depthError;
    BuildSerializationCommands(klass, depth + 1, handlers, nested, false);
    outer.depthError |= nested.depthError;
    // For other visitors an empty nested list still counts as success: a nested class without
    // transferable fields keeps its own command, with a sub-command count of 0.
    return !(handlers.key.referencesOnly && nested.commands.empty());
}

void AppendNestedCommands(SerializationCommandList& list, SerializationCommand command,
                          const SerializationCommandList& nested)
{
    // The count covers the whole flattened subtree, not just direct fields. For a nested class
    // with two ints and an inner class holding one float, the list is int, int, inner (count 1),
    // float, so this command gets 4. Skipping that many entries after the command lands on the
    // next sibling.
    command.descriptor.subCommandCount = static_cast<int32_t>(nested.commands.size());
    AppendCommand(list, command);
    for (const SerializationCommand& sub : nested.commands)
        AppendCommand(list, sub);
}

// Describes the array or list field itself but asks the filter about its element. The resulting
// command has the field's name and offset, the array runner as handler, and the element's handler
// inside the descriptor.
void AddArrayFieldCommand(const ScriptFieldRecord& record, const ScriptVisitorHandlers& handlers,
                          SerializationCommandList& list)
{
    ScriptFieldRecord element = record;
    // The element counts as a level of its own, and BuildNestedScriptCommands adds another. For an
    // array field at depth 0 the element is at 1 and the fields of its class at 2, where a plain
    // nested class would have its fields at 1.
    element.depth = record.depth + 1;
    GetScriptArrayElementClassAndKind(record.field, element.klass, element.kind);
    SerializationCommand command;
    command.descriptor = DescribeScriptField(record);
    command.descriptor.valueClass = element.klass;
    command.descriptor.valueKind = element.kind;
    bool holdsReferences = false;
    // The descriptor passed is the array's, so flags that depend on the element, such as the one
    // for booleans, end up on the array's command.
    const ScriptFieldRow row = SelectFieldTransferRow(element, command.descriptor, holdsReferences);
    if (row != ScriptFieldRow::None)
    {
        ScriptFieldHandler elementHandler = handlers.element[static_cast<int>(row)];
        // A known row ends the matter here: without a handler for it the field is dropped, not
        // expanded as a nested class.
        if (!elementHandler || !handlers.arrayRunner || (handlers.key.referencesOnly && !holdsReferences))
            return;
        command.handler = handlers.arrayRunner;
        command.descriptor.elementHandler = elementHandler;
        AppendCommand(list, command);
        return;
    }
    // An array of arrays stops here, since its element kind is 0x1D and neither of these two, and
    // gets no command.
    if ((element.kind != kBuildKindValueType && element.kind != kBuildKindClass) ||
        !IsSerializableScriptClass(element.klass) || !handlers.arrayRunner || !handlers.nestedArrayElement)
        return;
    // Built in a separate list because the parent command comes first yet needs the final number
    // of sub-commands, and because nothing may be appended if the build yields nothing useful.
    SerializationCommandList nested;
    if (!BuildNestedScriptCommands(element.klass, element.depth, handlers, list, nested))
        return;
    command.handler = handlers.arrayRunner;
    command.descriptor.elementHandler = handlers.nestedArrayElement;
    command.descriptor.elementClassName = GetScriptingClassName(element.klass);
    AppendNestedCommands(list, command, nested);
}

// Tries three forms in order: array or list, a value row of the filter, then a serializable class
// expanded inline. A field that fits none adds no command.
void AddFieldCommand(const ScriptFieldRecord& record, const ScriptVisitorHandlers& handlers,
                     SerializationCommandList& list)
{
    if (IsScriptArrayOrList(record.klass))
    {
        AddArrayFieldCommand(record, handlers, list);
        return;
    }
    SerializationCommand command;
    command.descriptor = DescribeScriptField(record);
    bool holdsReferences = false;
    const ScriptFieldRow row = SelectFieldTransferRow(record, command.descriptor, holdsReferences);
    if (row != ScriptFieldRow::None)
    {
        command.handler = handlers.single[static_cast<int>(row)];
        // A visitor that only wants references skips rows that cannot hold any, such as an int.
        if (command.handler && !(handlers.key.referencesOnly && !holdsReferences))
            AppendCommand(list, command);
        return;
    }
    if ((record.kind != kBuildKindValueType && record.kind != kBuildKindClass) ||
        !IsSerializableScriptClass(record.klass) || !handlers.nestedClass)
        return;
    SerializationCommandList nested;
    if (!BuildNestedScriptCommands(record.klass, record.depth, handlers, list, nested))
        return;
    command.handler = handlers.nestedClass;
    AppendNestedCommands(list, command, nested);
}

void AddCallbackCommand(ScriptingClass* klass, ScriptingMethod interfaceMethod, bool before,
                        const ScriptVisitorHandlers& handlers, SerializationCommandList& list)
{
    if (!interfaceMethod || !handlers.callback)
        return;
    // The override an instance of the class would call; made without running
    // a constructor, it only serves the look-up.
    ScriptingObjectPtr probe = CreateScriptingObject(klass);
    if (!probe)
        return;
    ScriptingMethod method = GetScriptingVirtualMethod(probe, interfaceMethod);
    // Getting the interface method itself back means the look-up found no implementation, so there
    // is nothing to call.
    if (!method || method == interfaceMethod)
        return;
    SerializationCommand command;
    command.handler = handlers.callback;
    command.method = method;
    command.before = before ? 1 : 0;
    command.after = before ? 0 : 1;
    command.descriptor.name = GetScriptingMethodName(method);
    AppendCommand(list, command);
}
} // namespace

// Appends the commands for one object of klass in the order they run: the before callback, base
// class fields from the root down, the class's own fields, the after callback. For C derived from
// B derived from the script behaviour class that gives before, B's fields, C's fields, after.
// Without a class or a manager the list stays as it was.
void BuildSerializationCommands(ScriptingClass* klass, int32_t depth, const ScriptVisitorHandlers& handlers,
                                SerializationCommandList& list, bool recursingIntoBase)
{
    ScriptingManager* manager = GetScriptingManager();
    if (!klass || !manager)
        return;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    // Only the outermost call adds callbacks. If base levels added theirs too, one object would be
    // notified several times; the virtual look-up on klass already finds inherited
    // implementations.
    const bool receivesCallbacks =
        !recursingIntoBase && classes.iSerializationCallbackReceiver &&
        ScriptingClassIsSubclassOf(klass, classes.iSerializationCallbackReceiver);
    if (receivesCallbacks)
        AddCallbackCommand(klass, classes.iSerializationCallbackReceiver_OnBeforeSerialize, true, handlers, list);

    // The climb ends at the engine's own script base classes and at the root object class, whose
    // fields are not script data. Depth is passed on unchanged because inheritance is not nesting.
    ScriptingClass* parent = GetScriptingClassParent(klass);
    if (parent && parent != classes.scriptBehaviour && parent != classes.scriptableObject &&
        parent != classes.systemObject)
        BuildSerializationCommands(parent, depth, handlers, list, true);

    std::vector<ScriptingField*> fields;
    GetScriptingClassFields(klass, fields);
    for (ScriptingField* field : fields)
    {
        ScriptFieldRecord record;
        record.field = field;
        record.type = GetScriptingFieldType(field);
        record.kind = GetScriptingTypeKind(record.type);
        record.klass = ScriptingClassFromType(record.type);
        record.attributes = GetScriptingFieldFlags(field);
        record.name = GetScriptingFieldName(field);
        record.key = handlers.key;
        record.depth = depth;
        record.classes = &classes;
        // Must run before AddFieldCommand: besides deciding, it sets the record's metaFlags, which
        // the descriptor copies.
        if (ShouldTransferScriptField(list, klass, depth, record, classes))
            AddFieldCommand(record, handlers, list);
    }

    if (receivesCallbacks)
        AddCallbackCommand(klass, classes.iSerializationCallbackReceiver_OnAfterDeserialize, false, handlers, list);
}
