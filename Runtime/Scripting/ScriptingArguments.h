#pragma once
// ScriptingArguments: the argument block of one call into managed code, at
// most ten arguments. Values (booleans as 0 or 1, integers, floats) live in
// the block's own slots and the argument list points at them; references
// (strings, objects, arrays) are listed as themselves; structs by the address
// the caller gives, which must stay valid until the call returns.
//
// Lifetime: on the stack of the thread that makes the call (the collector
// sees the references there). Not copyable.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

class ScriptingArguments
{
public:
    static constexpr int kMaxArguments = 10;

    // The kind recorded for each argument.
    enum ArgumentType : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kString = 3,
        kObject = 4,
        kStruct = 5,
        kArray = 6,
    };

    ScriptingArguments();
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;

    // Each adds the next argument. An eleventh argument is refused (asserted,
    // and ignored in release builds).
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new managed string made from the UTF-8 text (null stays null).
    void AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* value);
    void AddArray(ScriptingArrayPtr array);

    int32_t GetCount() const { return m_Count; }
    // Lowers the count (never raises it).
    void SetCount(int32_t count);
    // The pointer list the runtime receives, one entry per argument.
    void** GetArgumentList() { return m_Arguments; }
    void* GetArgument(int index) const { return m_Arguments[index]; }
    int32_t GetArgumentType(int index) const { return m_Types[index]; }
    // The address of value slot index.
    const void* GetValueSlot(int index) const { return &m_Values[index]; }

private:
    bool Reserve();
    void AddValue(uint32_t bits, ArgumentType type);
    void AddPointer(void* pointer, ArgumentType type);

    uint32_t m_Values[kMaxArguments];
    void* m_Arguments[kMaxArguments];
    int32_t m_Types[kMaxArguments];
    int32_t m_Count;
};
