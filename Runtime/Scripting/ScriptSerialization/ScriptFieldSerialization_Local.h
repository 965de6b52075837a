#pragma once
// Inside script-field serialization: the field record the filter and the
// handler selection read, the value rows, each visitor's handler table and
// the command builder.

#include "Runtime/Scripting/ScriptSerialization/SerializationCommand.h"

#include <cstdint>

struct CommonScriptingClasses;
class ScriptArrayField;

// One row per way of transferring a single value; an enumeration takes the
// row of its underlying type.
enum class ScriptFieldRow : uint8_t
{
    None = 0,
    I1,
    U1,
    Boolean,
    I2,
    U2, // also char
    I4,
    U4,
    I8,
    U8,
    R4,
    R8,
    String,
    Vector3,
    Vector2,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    ObjectReference,
    Count
};
constexpr int kScriptFieldRowCount = static_cast<int>(ScriptFieldRow::Count);

// A field while its commands are built. Array fields work on a copy whose
// depth is one more and whose class and kind are the element's.
struct ScriptFieldRecord
{
    ScriptingField* field = nullptr;
    ScriptingType* type = nullptr;
    int32_t kind = 0;
    ScriptingClass* klass = nullptr;
    uint32_t attributes = 0;
    const char* name = nullptr;
    ScriptSerializationKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CommonScriptingClasses* classes = nullptr;
};

// A visitor's handlers. A null entry for a value row means the row has no
// handler for this visitor: the field gets no command.
struct ScriptVisitorHandlers
{
    ScriptSerializationKey key;
    ScriptFieldHandler single[kScriptFieldRowCount] = {};
    ScriptFieldHandler element[kScriptFieldRowCount] = {};
    ScriptFieldHandler arrayRunner = nullptr;
    ScriptFieldHandler nestedClass = nullptr;
    ScriptFieldHandler nestedArrayElement = nullptr;
    ScriptFieldHandler callback = nullptr;
};

const ScriptVisitorHandlers& GetTypeTreeScriptHandlers();
const ScriptVisitorHandlers& GetStreamReadScriptHandlers();
const ScriptVisitorHandlers& GetStreamWriteScriptHandlers();
const ScriptVisitorHandlers& GetRemapScriptHandlers();

// The stream visitors' value rows, array runners and nested-array element
// handlers.
void AddStreamReadRows(ScriptVisitorHandlers& handlers);
void AddStreamWriteRows(ScriptVisitorHandlers& handlers);
// The engine value classes' rows of both stream visitors.
void AddStreamValueClassRows(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write);
// The GUI style rows of the remap visitor (the only value class holding
// references).
void AddRemapValueClassRows(ScriptVisitorHandlers& remap);
// The engine-object reference rows of the stream and remap visitors.
void AddStreamReferenceRows(ScriptVisitorHandlers& read, ScriptVisitorHandlers& write);
void AddRemapReferenceRows(ScriptVisitorHandlers& remap);

// The array runners' common steps: bind accessor to the command's field and
// take its view (without a base or an array: {null, -1}, or a new empty array
// of the element class when emptyWhenMissing); run the element handler on
// view, which holds the handler's result afterwards.
ScriptArrayView BindScriptArrayView(ScriptArrayField& accessor, const ScriptFieldDescriptor& descriptor,
                                    const ScriptTransferContext& context, bool emptyWhenMissing);
void RunScriptElementHandler(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context,
                             ScriptArrayView& view);

// Runs an array-of-nested-classes command's sub-commands once per element of
// context's view (null class elements get new objects); Skip only moves the
// cursor past them.
void RunScriptArrayElementCommands(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context);
void SkipScriptArrayElementCommands(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context);

// Serialization depth at which class, array and list fields stop.
constexpr int32_t kScriptSerializationDepthLimit = 8;

// A one-dimensional array type or the core library's List`1.
bool IsScriptArrayOrList(ScriptingClass* klass);
// Serializable, concrete, no interface or generic parameter, declared in one
// of the scripting manager's script assemblies other than the core library.
bool IsSerializableScriptClass(ScriptingClass* klass);
// The field filter: sets record.metaFlags; may log the depth error once per
// list (its depthError flag).
bool ShouldTransferScriptField(SerializationCommandList& list, ScriptingClass* declaringClass, int32_t depth,
                               ScriptFieldRecord& record, const CommonScriptingClasses& classes);
// The value row of a field (for arrays: of the element); adds the boolean
// meta flag to descriptor; holdsReferences tells whether the row can hold
// object references. Logs an unsupported enumeration.
ScriptFieldRow SelectFieldTransferRow(const ScriptFieldRecord& record, ScriptFieldDescriptor& descriptor,
                                      bool& holdsReferences);
// The type-tree type name of a row ("int", "Vector3f"...); null for None.
const char* GetScriptFieldRowTypeName(ScriptFieldRow row);

// Appends the commands of klass (its serializable base classes first).
void BuildSerializationCommands(ScriptingClass* klass, int32_t depth, const ScriptVisitorHandlers& handlers,
                                SerializationCommandList& list, bool recursingIntoBase);

// Takes the n sub-commands following the current one off context's cursor.
void TakeSubCommands(ScriptTransferContext& context, int32_t count, const SerializationCommand*& begin,
                     const SerializationCommand*& end);
// The object a nested-class command runs against:
// raw value data for a struct, the field's object (created and stored when
// null) for a class; without a base, null for a struct and a new object
// without constructor for a class.
ScriptObjectRef LocateNestedScriptValue(const ScriptFieldDescriptor& descriptor, const ScriptObjectRef& holder);
// Runs the commands [begin, end) against object with the visitor of outer.
void RunNestedScriptCommands(const SerializationCommand* begin, const SerializationCommand* end,
                             const ScriptObjectRef& object, const ScriptTransferContext& outer);
