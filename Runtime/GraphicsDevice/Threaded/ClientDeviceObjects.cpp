/*
 * Allocates and frees the small blocks that the client and the worker share by address: copied
 * combiner stages, pointer cells and handle records. All of them come from kMemGfxThread, and each
 * destroy function names that same label.
 */
#include "Runtime/GraphicsDevice/Threaded/ClientDeviceObjects.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Shaders/TextureStage.h"

#include <cstring>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<Shadewright::TextureStage>, "stages are copied as bytes");

ClientDeviceTextureCombiners* ClientDeviceTextureCombiners::Create(int count, const Shadewright::TextureStage* stages)
{
    auto* combiners = KELTO_NEW(ClientDeviceTextureCombiners, kMemGfxThread)();
    // A count of zero or less, or null stages, still yields an object; its stages and count stay
    // as construction left them.
    if (count > 0 && stages)
    {
        const size_t bytes = size_t(count) * sizeof(Shadewright::TextureStage);
        combiners->stages = static_cast<Shadewright::TextureStage*>(KELTO_MALLOC_ALIGNED(kMemGfxThread, bytes, 16));
        // The copy belongs to the object, so the caller's array may change or go away after the
        // call.
        std::memcpy(static_cast<void*>(combiners->stages), stages, bytes);
        combiners->count = count;
    }
    return combiners;
}

void ClientDeviceTextureCombiners::Destroy(ClientDeviceTextureCombiners* combiners)
{
    if (!combiners)
        return;
    // The stages are a separate block, so they go before the object that holds their address.
    if (combiners->stages)
        KELTO_FREE(kMemGfxThread, combiners->stages);
    KELTO_DELETE(combiners, kMemGfxThread);
}

void** CreateClientDeviceCell()
{
    void** cell = static_cast<void**>(KELTO_MALLOC_ALIGNED(kMemGfxThread, sizeof(void*), 16));
    *cell = nullptr;
    return cell;
}

void DestroyClientDeviceCell(void** cell)
{
    if (cell)
        KELTO_FREE(kMemGfxThread, cell);
}

ClientDeviceHandleRecord* CreateClientDeviceHandleRecord(int32_t value)
{
    auto* record = KELTO_NEW(ClientDeviceHandleRecord, kMemGfxThread)();
    record->value = value;
    return record;
}

void DestroyClientDeviceHandleRecord(ClientDeviceHandleRecord* record)
{
    KELTO_DELETE(record, kMemGfxThread);
}
