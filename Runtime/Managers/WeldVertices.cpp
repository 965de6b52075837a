/*
 * Finds equal positions in one pass over a chained hash table and compacts the survivors to the
 * front of the same array. PositionHash, masked to a power-of-two table, picks the bucket and an
 * exact comparison then decides, so a hash collision only lengthens a chain. Triangle indices are
 * checked before the first write to positions and rewritten last, through the finished remap.
 */
#include "Runtime/Managers/WeldVertices.h"

#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstring>

namespace
{
constexpr size_t kMaxIndexedVertices = 65536;

uint32_t HashBits(float value)
{
    // -0 and 0 compare equal, so they must land in the same bucket.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t PositionHash(const Vector3f& position)
{
    // Round coordinates have zero low bits, which the bucket mask would keep, so the high bits are
    // folded down: (1, 0, 0) gives h = 0x3F800000 and a result of 0x3F83F8FE.
    const uint32_t h = (HashBits(position.x) + 11u * HashBits(position.y) - 17u * HashBits(position.z)) & 0x7FFFFFFFu;
    return (h >> 12) ^ h ^ (h >> 22);
}

size_t BucketCountFor(size_t count)
{
    // Starting at 1 gives an empty list one bucket and mask 0; 5 positions get 8 buckets and mask
    // 7.
    size_t buckets = 1;
    while (buckets < count)
        buckets <<= 1;
    return buckets;
}
} // namespace

bool WeldVertices(std::vector<Vector3f>& positions, std::vector<uint16_t>& triangles, std::vector<uint16_t>& remap)
{
    const size_t count = positions.size();
    if (count > kMaxIndexedVertices)
    {
        remap.clear();
        return false;
    }
    for (uint16_t index : triangles)
    {
        if (index >= count)
        {
            remap.clear();
            return false;
        }
    }

    const size_t bucketCount = BucketCountFor(count);
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    // Bucket heads, then one chain link per output vertex; -1 ends a chain.
    DynamicArray<int32_t> slots(kMemTempAlloc);
    if (!slots.resize_initialized(bucketCount + count, -1, false))
        return false; // out of memory, reported by the memory manager
    int32_t* heads = slots.data();
    int32_t* next = slots.data() + bucketCount;
    remap.resize(count);

    size_t output = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Vector3f position = positions[i];
        const uint32_t bucket = mask & PositionHash(position);
        int32_t match = heads[bucket];
        while (match != -1 && !(positions[static_cast<size_t>(match)] == position))
            match = next[match];
        if (match != -1)
        {
            remap[i] = static_cast<uint16_t>(match);
            continue;
        }
        remap[i] = static_cast<uint16_t>(output);
        // output never exceeds i, so this write cannot overwrite a position that is still to be
        // read.
        positions[output] = position;
        next[output] = heads[bucket];
        heads[bucket] = static_cast<int32_t>(output);
        ++output;
    }
    slots.ClearAndFree();
    if (output == count)
        return false;

    positions.resize(output);
    for (uint16_t& index : triangles)
        index = remap[index];
    return true;
}
