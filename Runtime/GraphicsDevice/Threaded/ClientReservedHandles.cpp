/*
 * Makes and frees the cells and records for reserved handles, using one memory label throughout.
 */
#include "Runtime/GraphicsDevice/Threaded/ClientReservedHandles.h"

#include "Runtime/Core/Memory/Memory.h"

uintptr_t* CreateClientHandleCell()
{
    // The allocation is raw memory, so the zero that means no handle yet has to be stored
    // explicitly below.
    auto* cell = static_cast<uintptr_t*>(KELTO_MALLOC_ALIGNED(kMemGfxThread, sizeof(uintptr_t), 16));
    *cell = 0;
    return cell;
}

void DestroyClientHandleCell(uintptr_t* cell)
{
    if (cell)
        KELTO_FREE(kMemGfxThread, cell);
}

ClientHandleRecord* CreateClientHandleRecord(int32_t value)
{
    auto* record = KELTO_NEW(ClientHandleRecord, kMemGfxThread)();
    record->value = value;
    return record;
}

void DestroyClientHandleRecord(ClientHandleRecord* record)
{
    KELTO_DELETE(record, kMemGfxThread);
}
