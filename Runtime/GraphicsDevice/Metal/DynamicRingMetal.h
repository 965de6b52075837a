#pragma once
// The per-frame rings of shared Metal buffers that streamed geometry and
// indices go through. A slot re-selected while the GPU may still read its
// frame gets a new buffer at its next reservation, so memory in flight is
// never rewritten. Main thread.

#include "Platform/Metal/MetalObject.h"

#include <cstddef>
#include <cstdint>

namespace Mtl
{
class Buffer;
}

struct DynamicRingSlotMetal
{
    Mtl::Strong<Mtl::Buffer> buffer;
    uint64_t capacity = 0;
    uint64_t used = 0; // next free byte
    int32_t frame = 0; // frame that last selected the slot
};

struct DynamicRingMetal
{
    static const int kSlotCount = 3;
    DynamicRingSlotMetal slots[kSlotCount];
    int current = 0;

    DynamicRingSlotMetal& Current() { return slots[current]; }
};

// Reservations advance by their size rounded up to 64 bytes.
uint64_t RoundRingBytesMetal(uint64_t bytes);
// Frame start of a ring: the frame's slot becomes current and empty; a slot
// still in flight (completed frame before its frame) gets a new buffer at
// the next reservation.
void BeginDynamicRingFrameMetal(DynamicRingMetal& ring, int32_t frame, int32_t completedFrame);
// Room for bytes after used (a new buffer of exactly what is needed when
// there is not; used then restarts at 0).
void EnsureRingCapacityMetal(DynamicRingSlotMetal& slot, uint64_t bytes);
// Room for indexCount 16-bit indices in the current slot; the pointer at
// used and the bytes reserved (the caller advances used).
uint8_t* ReserveDynamicIndicesMetal(DynamicRingMetal& ring, uint32_t indexCount, uint64_t& bytes);
// Rewrites buffer in place when it has length bytes and force is false;
// otherwise a new buffer (with bytes when given) replaces it.
Mtl::Buffer* UpdateBufferMetal(Mtl::Strong<Mtl::Buffer>& buffer, bool force, const void* bytes, size_t length);
