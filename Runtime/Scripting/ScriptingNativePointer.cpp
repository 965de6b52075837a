#include "Runtime/Scripting/ScriptingNativePointer.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include <unordered_set>

namespace
{
std::unordered_set<const void*>& OwnedRecords()
{
    static auto* s_Records = new std::unordered_set<const void*>(); // outlives the exit-time leak check
    return *s_Records;
}
} // namespace

void** GetScriptingNativePointerField(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    ScriptingField* field = GetScriptingClassFieldByName(GetScriptingObjectClass(object), "m_Ptr");
    if (!field)
        return nullptr;
    return reinterpret_cast<void**>(reinterpret_cast<char*>(object) + GetScriptingFieldOffset(field));
}

void* GetScriptingNativePointer(ScriptingObjectPtr object)
{
    void** field = GetScriptingNativePointerField(object);
    return field ? *field : nullptr;
}

void NoteManagedOwnedRecord(const void* record)
{
    if (record)
        OwnedRecords().insert(record);
}

void ForgetManagedOwnedRecord(const void* record) { OwnedRecords().erase(record); }

int32_t CountManagedOwnedRecords() { return static_cast<int32_t>(OwnedRecords().size()); }
