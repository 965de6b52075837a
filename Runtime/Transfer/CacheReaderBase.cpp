/*
 * Copies byte ranges out of a block source, one locked block at a time, and supplies the fallback
 * for sources without a single address.
 */
#include "Runtime/Transfer/CacheReaderBase.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <cstring>

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    // With position 0, end - 1 below would otherwise wrap to a huge block bound.
    if (size == 0)
        return;
    const size_t blockSize = source.GetCacheSize();
    const size_t end = position + size;
    uint8_t* out = static_cast<uint8_t*>(destination);
    // With 256-byte blocks, position 250 and size 10 visit blocks 0 and 1, copying 6 bytes and
    // then 4.
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* stop = nullptr;
        source.LockCacheBlock(block, &start, &stop);
        const size_t blockBegin = block * blockSize;
        const size_t validEnd = blockBegin + static_cast<size_t>(stop - start);
        const size_t from = std::max(position, blockBegin);
        const size_t to = std::min(end, validEnd);
        if (to > from)
            std::memcpy(out + (from - position), start + (from - blockBegin), to - from);
        source.UnlockCacheBlock(block);
    }
}
