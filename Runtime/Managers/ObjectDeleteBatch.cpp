#include "Runtime/Managers/ObjectDeleteBatch.h"

#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

ObjectDeleteBatch CreateObjectDeleteBatch(size_t count)
{
    ObjectDeleteBatch batch;
    if (count == 0)
        return batch;
    batch.objects = static_cast<Object**>(KELTO_MALLOC_ALIGNED(kMemGarbageCollector, count * sizeof(Object*), alignof(Object*)));
    if (batch.objects)
        batch.capacity = count;
    return batch;
}

void CommitObjectDeleteBatch(ObjectDeleteBatch& batch)
{
    LockObjectRegistry();
    for (size_t i = 0; i < batch.count && i < batch.capacity; ++i)
    {
        if (Object* object = batch.objects[i])
            Object::DeleteObject(object);
    }
    UnlockObjectRegistry();
    KELTO_FREE(kMemGarbageCollector, batch.objects);
    batch = ObjectDeleteBatch{};
}

void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count)
{
    if (!instanceIDs || count == 0)
        return;
    // Each ID is looked up right before its deletion: a repeated ID, or an
    // object that an earlier destructor took with it, is then simply absent
    // instead of a freed pointer in the batch.
    LockObjectRegistry();
    for (size_t i = 0; i < count; ++i)
    {
        if (Object* object = Object::FindByInstanceID(instanceIDs[i]))
            Object::DeleteObject(object);
    }
    UnlockObjectRegistry();
}
