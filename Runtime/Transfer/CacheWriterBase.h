#pragma once
// CacheWriterBase: a sink of fixed-size blocks that CacheStreamWriter writes
// through. The writer locks one block at a time, fills it and moves on; at
// the end it calls CompleteWriting with the total byte count.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // The writing is over; size is the total byte count. False on failure.
    virtual bool CompleteWriting(size_t size) = 0;
    // Makes block i writable until the matching unlock; [start, end) is the
    // whole block (GetCacheSize bytes).
    virtual void LockCacheBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes, a multiple of 4.
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    // The byte count given to CompleteWriting (0 before).
    virtual size_t GetFileLength() const = 0;
    // Address of the whole sink when it is one piece of memory. The base
    // version logs "GetAddressOfMemory called on CacheWriterBase which does
    // not support it" and returns null.
    virtual void* GetAddressOfMemory();
};
