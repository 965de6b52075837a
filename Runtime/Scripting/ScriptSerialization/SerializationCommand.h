#pragma once
// The records script-field serialization runs on: one SerializationCommand per
// transferred field (or callback), built once per script class and visitor
// into a SerializationCommandList, and run against an instance with a
// ScriptTransferContext. Commands are fixed-size plain records copied with a
// byte copy; a nested class or an array of nested classes is one command
// followed by its sub-commands.

#include "Runtime/Objects/ScriptingFwd.h"

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>

struct ScriptFieldDescriptor;
struct ScriptTransferContext;

using ScriptFieldHandler = void (*)(const ScriptFieldDescriptor& descriptor, ScriptTransferContext& context);

// The current contents of an array or list field: count -1 means no array
// (the field holds null); for a list the count may be below the item array's
// length.
struct ScriptArrayView
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

// Where an object holding fields lives: a managed object (isObject 1), or the
// raw data of a value held inline (isObject 0: a struct field, or an element
// of a value-type array). base is null while only describing a layout.
struct ScriptObjectRef
{
    uint8_t isObject = 1;
    void* base = nullptr;
    ScriptingClass* klass = nullptr;
};

// A visitor key: the visitor code and whether only fields that can hold
// object references get commands.
struct ScriptSerializationKey
{
    uint8_t visitor = 0;
    uint8_t referencesOnly = 0;

    bool operator==(const ScriptSerializationKey& other) const
    {
        return visitor == other.visitor && referencesOnly == other.referencesOnly;
    }
};
constexpr ScriptSerializationKey kScriptKeyStreamRead{1, 0};
constexpr ScriptSerializationKey kScriptKeyStreamWrite{3, 0};
constexpr ScriptSerializationKey kScriptKeyTypeTree{6, 0};
constexpr ScriptSerializationKey kScriptKeyRemap{7, 1};

// Meta flags of script fields.
constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kScriptBooleanMetaFlag = 0x100;

struct ScriptFieldDescriptor
{
    ScriptingField* field = nullptr;
    const char* name = nullptr;          // owned by the runtime
    const char* typeName = nullptr;      // the field type's class name
    ScriptingClass* klass = nullptr;     // the field type's class
    int32_t kind = 0;                    // ECMA-335 element kind of the field type
    int32_t offset = 0;                  // from the object start, header included
    uint32_t metaFlags = 0;
    ScriptingClass* valueClass = nullptr; // element class for arrays and lists
    int32_t valueKind = 0;
    const char* elementClassName = nullptr; // arrays of nested classes
    ScriptFieldHandler elementHandler = nullptr; // arrays only
    int32_t subCommandCount = 0;         // nested class, array of nested classes
};

struct SerializationCommand
{
    ScriptFieldHandler handler = nullptr;
    ScriptFieldDescriptor descriptor;
    // Callback commands only.
    ScriptingMethod method;
    uint8_t before = 0;
    uint8_t after = 0;
};

struct SerializationCommandList
{
    DynamicArray<SerializationCommand> commands;
    uint8_t depthError = 0;
};

// What a handler receives besides its descriptor.
struct ScriptTransferContext
{
    ScriptObjectRef object;
    // The running list cursor: a handler owning sub-commands takes them from
    // here and moves current past them.
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0;
    void* visitor = nullptr;
    // Element handlers of arrays: the array being transferred.
    ScriptArrayView view;
};

// The address of a field value inside holder (the field's offset counts the
// managed object header, which inline value data lacks).
void* GetScriptFieldAddress(const ScriptObjectRef& holder, int32_t offset);

// Runs [begin, end) in order against context's object.
void RunSerializationCommands(const SerializationCommand* begin, const SerializationCommand* end,
                              ScriptTransferContext& context);
