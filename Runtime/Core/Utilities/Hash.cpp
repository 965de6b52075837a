/*
 * Hashes byte buffers by multiply and xor-shift steps, four bytes at a time for the 32-bit result
 * and eight for the 64-bit one. Words are assembled from single bytes, so host byte order does not
 * change the result.
 */
#include "Runtime/Core/Utilities/Hash.h"

#include <cstring>

namespace
{
inline uint32_t Load32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t Load64(const unsigned char* p)
{
    return uint64_t(Load32(p)) | (uint64_t(Load32(p + 4)) << 32);
}

constexpr uint32_t kM32 = 0x5bd1e995u;

inline void Mix32(uint32_t& h, uint32_t k)
{
    k *= kM32;
    k ^= k >> 24;
    k *= kM32;
    h *= kM32;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2(const void* data, int32_t length, uint32_t seed)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    const uint32_t totalLength = static_cast<uint32_t>(length);
    uint32_t h = seed;
    int32_t remaining = length;
    while (remaining >= 4)
    {
        Mix32(h, Load32(p));
        p += 4;
        remaining -= 4;
    }
    uint32_t tail = 0;
    switch (remaining)
    {
    // The cases fall through: three left-over bytes a, b, c give a | b << 8 | c << 16.
    case 3: tail ^= uint32_t(p[2]) << 16; [[fallthrough]];
    case 2: tail ^= uint32_t(p[1]) << 8; [[fallthrough]];
    case 1: tail ^= uint32_t(p[0]);
    }
    // Mixed even when no bytes are left. The length that follows tells apart inputs such as one
    // and two zero bytes, whose tails are both 0.
    Mix32(h, tail);
    Mix32(h, totalLength);
    h ^= h >> 13;
    h *= kM32;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64(const void* data, int32_t length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(length)) * m);
    const int32_t blocks = length / 8;
    for (int32_t i = 0; i < blocks; ++i, p += 8)
    {
        uint64_t k = Load64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    const int tail = length & 7;
    // With three bytes left, p[2] is shifted by 16, p[1] by 8 and p[0] by 0.
    for (int i = tail - 1; i >= 0; --i)
        h ^= uint64_t(p[i]) << (8 * i);
    if (tail)
        h *= m;
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
