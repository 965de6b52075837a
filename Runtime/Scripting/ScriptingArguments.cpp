/*
 * Collects the arguments of one managed call in parallel arrays that share the index m_Count: the
 * raw bits of a value, the pointer the runtime receives and the recorded kind. Values go through
 * AddValue, which lists the address of their own slot, while references and structs go through
 * AddPointer, which lists the pointer as given. Both append only when Reserve grants a place.
 */
#include "Runtime/Scripting/ScriptingArguments.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include <cassert>
#include <cstring>

ScriptingArguments::ScriptingArguments()
{
    std::memset(m_Values, 0, sizeof(m_Values));
    std::memset(m_Arguments, 0, sizeof(m_Arguments));
    std::memset(m_Types, 0, sizeof(m_Types));
    m_Count = 0;
}

bool ScriptingArguments::Reserve()
{
    assert(m_Count < kMaxArguments && "a managed call takes at most ten arguments");
    return m_Count < kMaxArguments;
}

void ScriptingArguments::AddValue(uint32_t bits, ArgumentType type)
{
    if (!Reserve())
        return;
    m_Values[m_Count] = bits;
    // The entry points into this very object, so a bytewise copy of the block would still refer to
    // the old block's slots.
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddPointer(void* pointer, ArgumentType type)
{
    if (!Reserve())
        return;
    // The value slot at this index is skipped, not closed up: after AddObject, AddInt(7) puts its
    // 7 in m_Values[1].
    m_Arguments[m_Count] = pointer;
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value) { AddValue(value ? 1u : 0u, kBoolean); }

void ScriptingArguments::AddInt(int32_t value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AddValue(bits, kInt);
}

void ScriptingArguments::AddFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    AddValue(bits, kFloat);
}

void ScriptingArguments::AddString(const char* utf8) { AddPointer(CreateScriptingString(utf8), kString); }
void ScriptingArguments::AddObject(ScriptingObjectPtr object) { AddPointer(object, kObject); }
void ScriptingArguments::AddStruct(void* value) { AddPointer(value, kStruct); }
void ScriptingArguments::AddArray(ScriptingArrayPtr array) { AddPointer(array, kArray); }

void ScriptingArguments::SetCount(int32_t count)
{
    if (count >= 0 && count < m_Count)
        m_Count = count;
}
