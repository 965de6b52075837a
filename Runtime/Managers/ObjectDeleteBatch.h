#pragma once
// Deleting many objects at once under one hold of the object registry lock:
// the sweep of the unused-asset collector, and any caller that tears down a
// known set of objects. Objects are deleted as they are, without the
// component rules (no deactivation, no detaching): callers pass sets that
// need none.
//
// Main thread.

#include <cstddef>
#include <cstdint>

class Object;

struct ObjectDeleteBatch
{
    size_t capacity = 0;
    size_t count = 0;
    // capacity slots (label "GarbageCollector"); null slots are allowed.
    Object** objects = nullptr;
};

// An array for count objects, count 0. The caller stores object pointers in
// order and sets count (at most capacity).
ObjectDeleteBatch CreateObjectDeleteBatch(size_t count);
// Under the registry lock, for each non-null slot in order: the object's
// teardown (destroyed event, removal from the instance-ID map, the destroy
// hook), then its destructor and the release of its memory. The count is
// read again after every object. Then the lock is released and the array
// freed; the batch is left empty. A persistent object's file keeps its entry:
// a later reference loads the object again.
void CommitObjectDeleteBatch(ObjectDeleteBatch& batch);
// Deletes, as a committed batch does, the object of every instance ID still
// in the instance-ID map, in list order; each ID is looked up just before its
// deletion, so repeated IDs and objects gone meanwhile are passed over.
// count 0 or null ids: nothing.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count);
