/*
 * Hands out IDs from two independent counters, each advanced by one atomic add.
 */
#include "Runtime/GraphicsDevice/GfxDeviceIDs_Local.h"

#include <atomic>

namespace
{
const uint32_t kTextureIDStart = 10;
const uint32_t kRenderBufferIDStart = 0;

std::atomic<uint32_t> s_TextureIDCounter{kTextureIDStart};
std::atomic<uint32_t> s_RenderBufferIDCounter{kRenderBufferIDStart};
} // namespace

uint32_t AllocateTextureID()
{
    // fetch_add returns the value before the addition, so the + 1 gives this caller the new count:
    // 10 stored becomes 11 returned.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

uint32_t AllocateRenderBufferID()
{
    return s_RenderBufferIDCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
}

void ResetGfxDeviceIDCountersForTests()
{
    s_TextureIDCounter.store(kTextureIDStart);
    s_RenderBufferIDCounter.store(kRenderBufferIDStart);
}
