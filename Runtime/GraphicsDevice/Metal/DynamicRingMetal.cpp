/*
 * Hands out space in per-frame buffer slots and replaces a slot's buffer when it is too small or
 * its last frame is still in flight. BeginDynamicRingFrameMetal marks such a slot by zeroing its
 * capacity, and the next reservation acts on the mark. Reserving does not move used; the caller
 * does that after writing.
 */
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint64_t kMinIndexRingBytes = 131072;
const uint32_t kMaxRingIndices = 64000;
} // namespace


uint64_t RoundRingBytesMetal(uint64_t bytes)
{
    return (bytes + 63) & ~uint64_t(63);
}

void BeginDynamicRingFrameMetal(DynamicRingMetal& ring, int32_t frame, int32_t completedFrame)
{
    const int slot = int(frame % DynamicRingMetal::kSlotCount);
    // C++ keeps the sign in a remainder, so a negative frame needs the correction: frame -1 gives
    // -1 and selects slot 2.
    DynamicRingSlotMetal& s = ring.slots[slot < 0 ? slot + DynamicRingMetal::kSlotCount : slot];
    // Frame 5 selects slot 2, last used by frame 2. If frame 1 is the latest completed, the zero
    // capacity makes the next reservation allocate.
    if (completedFrame < s.frame)
        s.capacity = 0;
    s.frame = frame;
    s.used = 0;
    ring.current = int(&s - ring.slots);
}

void EnsureRingCapacityMetal(DynamicRingSlotMetal& slot, uint64_t bytes)
{
    const uint64_t need = slot.used + RoundRingBytesMetal(bytes);
    if (slot.capacity >= need && slot.buffer)
        return;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!device)
        return;
    slot.buffer = Mtl::Strong<Mtl::Buffer>::Adopt(device->GetMetalDeviceObject()->NewBufferWithLength(size_t(need), 0));
    slot.capacity = slot.buffer ? need : 0;
    // Offsets taken earlier belong to the old buffer, so callers read used and the contents after
    // this call.
    slot.used = 0;
}

uint8_t* ReserveDynamicIndicesMetal(DynamicRingMetal& ring, uint32_t indexCount, uint64_t& bytes)
{
    // Requests are capped, so 70000 indices get 128000 bytes. The caller must write no more than
    // bytes says.
    bytes = indexCount > kMaxRingIndices ? 128000 : uint64_t(indexCount) * 2;
    DynamicRingSlotMetal& slot = ring.Current();
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!slot.buffer && device)
    {
        const uint64_t size = std::max(bytes, kMinIndexRingBytes);
        slot.buffer = Mtl::Strong<Mtl::Buffer>::Adopt(device->GetMetalDeviceObject()->NewBufferWithLength(size_t(size), 0));
        slot.capacity = slot.buffer ? size : 0;
        slot.used = 0;
    }
    EnsureRingCapacityMetal(slot, bytes);
    return slot.buffer ? static_cast<uint8_t*>(slot.buffer->Contents()) + slot.used : nullptr;
}

Mtl::Buffer* UpdateBufferMetal(Mtl::Strong<Mtl::Buffer>& buffer, bool force, const void* bytes, size_t length)
{
    // Shared memory changes under a GPU that is still reading it, so the caller has to pass force
    // in that case.
    if (buffer && buffer->Length() == length && !force)
    {
        if (bytes)
            std::memcpy(buffer->Contents(), bytes, length);
        return buffer.get();
    }
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    Mtl::Device* metal = device ? device->GetMetalDeviceObject() : nullptr;
    if (!metal)
    {
        buffer.reset();
        return nullptr;
    }
    buffer = Mtl::Strong<Mtl::Buffer>::Adopt(bytes ? metal->NewBufferWithBytes(bytes, length, 0)
                                                   : metal->NewBufferWithLength(length, 0));
    return buffer.get();
}
