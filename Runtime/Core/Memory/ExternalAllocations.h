#pragma once
// Registry of memory the engine does not allocate itself (graphics buffers,
// textures), keyed by a pointer-sized value, for memory reports. Keys need not
// be addresses: graphics code uses buffer names with a tag in the top bits.
// Thread-safe (one process-wide mutex); records live under label
// MemoryProfiler.

#include <cstddef>

struct ExternalAllocation
{
    size_t size;
    const void* owner; // the key itself when none was given
    const char* file;  // borrowed: a string literal (__FILE__)
    int line;
};

// A key registered twice logs "allocation 0x%p already registered @ %s:l%d
// size %d; now calling from %s:l%d size %d?" and keeps the first record.
void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int line);
// A zero key is ignored; an unknown key does nothing.
void UnregisterExternalAllocation(const void* key, const char* file, int line);
// Copies the record of key into out (may be null); false when not registered.
bool FindExternalAllocation(const void* key, ExternalAllocation* out);
size_t GetExternalAllocationCount();
