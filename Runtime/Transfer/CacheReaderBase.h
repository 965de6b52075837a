#pragma once
// CacheReaderBase: a source of fixed-size blocks that CacheStreamReader reads
// through. Block i holds bytes [i * size, (i + 1) * size) of the source; a
// block's valid bytes end at min(size, length - i * size) from its start.
//
// Thread: a source belongs to one reader at a time and has no lock of its own
// (serialized files use theirs under the persistent manager's main mutex).

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies bytes [position, position + size) into destination.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes a block available until the matching UnlockCacheBlock; start and
    // end delimit its valid bytes (equal for a block past the end).
    virtual void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes, a multiple of 4.
    virtual size_t GetCacheSize() const = 0;
    // The name used in messages.
    virtual std::string GetPathName() const = 0;
    // Length of the source in bytes.
    virtual size_t GetFileLength() const = 0;
    // Address of the whole source when it is one piece of memory. The base
    // version logs "GetAddressOfMemory called on CacheReaderBase which does
    // not support it" and returns null.
    virtual void* GetAddressOfMemory();
};

// Copies bytes [position, position + size) through the source's blocks: each
// block in the range is locked, its part copied and unlocked. Size 0 copies
// nothing. The caller keeps the range inside the source.
void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size);
