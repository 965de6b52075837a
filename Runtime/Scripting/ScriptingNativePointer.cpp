/*
 * Finds where a managed object keeps its native pointer by adding the field's offset to the
 * object's address, and keeps one process-wide set of the native records that managed objects own.
 * Noting, forgetting and counting each take the set's mutex. The set stores bare addresses and
 * never frees what they point to; that stays with the caller.
 */
#include "Runtime/Scripting/ScriptingNativePointer.h"

#include "Runtime/Scripting/ScriptingRuntime.h"

#include <mutex>
#include <unordered_set>

namespace
{
// Objects are made on any attached thread; finalizers run on the main thread.
struct OwnedRecordSet
{
    std::mutex mutex;
    std::unordered_set<const void*> records;
};

OwnedRecordSet& OwnedRecords()
{
    static auto* s_Records = new OwnedRecordSet(); // outlives the exit-time leak check
    return *s_Records;
}
} // namespace

void** GetScriptingNativePointerField(ScriptingObjectPtr object)
{
    if (!object)
        return nullptr;
    ScriptingClass* klass = GetScriptingObjectClass(object);
    ScriptingField* field = GetScriptingClassFieldByName(klass, "m_Ptr");
    if (!field)
        field = GetScriptingClassFieldByName(klass, "m_NativePtr");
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
    // AdoptManagedOwnedRecord passes on whatever it stored, so a null must not enter the set and
    // be counted.
    if (record == nullptr)
        return;
    OwnedRecordSet& set = OwnedRecords();
    std::lock_guard<std::mutex> lock(set.mutex);
    set.records.insert(record);
}

void ForgetManagedOwnedRecord(const void* record)
{
    OwnedRecordSet& set = OwnedRecords();
    std::lock_guard<std::mutex> lock(set.mutex);
    // Erasing an address that was never noted changes nothing.
    set.records.erase(record);
}

int32_t CountManagedOwnedRecords()
{
    OwnedRecordSet& set = OwnedRecords();
    std::lock_guard<std::mutex> lock(set.mutex);
    return static_cast<int32_t>(set.records.size());
}
