#pragma once
// The native record of a managed class that keeps one (an event, a keyboard,
// a loading operation) lives in its pointer field "m_Ptr" (a keyboard's is
// "m_NativePtr"). These find that
// field by name on the object's class, so that nothing is written into an
// object whose class has no such field.
//
// Thread: any thread attached to the runtime.

#include "Runtime/Objects/ScriptingFwd.h"

#include <cstdint>

// The address of object's "m_Ptr" (else "m_NativePtr") field; null for a null object or a class
// without the field.
void** GetScriptingNativePointerField(ScriptingObjectPtr object);
// The record the field holds; null when there is none.
void* GetScriptingNativePointer(ScriptingObjectPtr object);

// Native records that managed objects own (made by an Init call, freed by
// their finalizer's release call) are noted here between the two: the
// collector's heap is not scanned for native pointers, so the set also keeps
// the records of objects alive at exit from reading as leaks, and tests count
// them. Records enter and leave the set through the two calls below.
void NoteManagedOwnedRecord(const void* record);
void ForgetManagedOwnedRecord(const void* record);
int32_t CountManagedOwnedRecords();

// field (an object's pointer field) now owns record, noted; what it held
// before is not freed (FreeManagedOwnedRecord first when it may hold one).
inline void AdoptManagedOwnedRecord(void** field, void* record)
{
    *field = record;
    NoteManagedOwnedRecord(record);
}

// Frees the record T that field owns, if any, and clears the field: a
// finalized object reached again (resurrected by another finalizer) finds no
// record instead of freed memory.
template<class T>
void FreeManagedOwnedRecord(void** field)
{
    if (*field == nullptr)
        return;
    ForgetManagedOwnedRecord(*field);
    delete static_cast<T*>(*field);
    *field = nullptr;
}
