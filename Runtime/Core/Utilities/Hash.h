#pragma once
// Non-cryptographic hashes of byte buffers (MurmurHash2A and MurmurHash64A).
// Results are little-endian block reads whatever the buffer's alignment; only
// equality within one run matters, they are never stored.

#include <cstdint>

uint32_t MurmurHash2(const void* data, int32_t length, uint32_t seed);
uint64_t MurmurHash64(const void* data, int32_t length, uint64_t seed);
