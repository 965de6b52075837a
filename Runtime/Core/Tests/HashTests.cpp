/*
 * Compares the 32-bit and 64-bit hashes with known verification values, then checks empty input,
 * zero-padded tails and unaligned data. The verification helper is a template, so one procedure
 * serves both result widths.
 */
#include "Runtime/Core/Utilities/Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The published verification procedure of the hash test suite these
// algorithms come from: hash keys {0}, {0,1}, ... {0..254} of length i with
// seed 256 - i, then hash the concatenated results with seed 0.
template<class Hash, size_t kBytes>
uint32_t VerificationValue(Hash hash)
{
    unsigned char key[256];
    std::vector<unsigned char> hashes(256 * kBytes);
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        // The length is i, so the byte just stored is not hashed until the next round; the first
        // key is empty.
        const auto h = hash(key, i, 256 - i);
        std::memcpy(&hashes[i * kBytes], &h, kBytes);
    }
    const auto final = hash(hashes.data(), 256 * kBytes, 0);
    uint32_t verification;
    // For the 64-bit hash this keeps the first four of its eight bytes.
    std::memcpy(&verification, &final, 4);
    return verification;
}

uint32_t Finalise(uint32_t h)
{
    const uint32_t m = 0x5bd1e995u;
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}
} // namespace

TEST(Hash, MatchesPublishedVerificationValues)
{
    EXPECT_EQ((VerificationValue<decltype(&MurmurHash2), 4>(&MurmurHash2)), 0x7FBD4396u);
    auto hash64 = [](const void* data, int32_t length, uint64_t seed) { return MurmurHash64(data, length, seed); };
    EXPECT_EQ((VerificationValue<decltype(hash64), 8>(hash64)), 0x1F0D3804u);
}

TEST(Hash, EmptyBufferStillMixesTailAndLength)
{
    const uint32_t m = 0x5bd1e995u;
    // Without input bytes only the seed is left to mix: multiplied by m twice, then finalised.
    // Seed 0 therefore hashes to 0.
    for (uint32_t seed : {0u, 1u, 0x9747b28cu, 0xd00dd00du})
        EXPECT_EQ(MurmurHash2("", 0, seed), Finalise(seed * m * m)) << seed;
}

TEST(Hash, LengthDistinguishesZeroPaddedTail)
{
    const unsigned char bytes[4] = {1, 2, 3, 0};
    EXPECT_NE(MurmurHash2(bytes, 3, 0), MurmurHash2(bytes, 4, 0));
    EXPECT_NE(MurmurHash64(bytes, 3, 0), MurmurHash64(bytes, 4, 0));
}

TEST(Hash, UnalignedInputHashesLikeAligned)
{
    alignas(16) unsigned char buffer[64];
    for (int i = 0; i < 64; ++i)
        buffer[i] = static_cast<unsigned char>(i * 37 + 1);
    // One byte past a 16-byte boundary is an odd address, unaligned for 4-byte and 8-byte reads
    // alike.
    alignas(16) unsigned char shifted[65];
    std::memcpy(shifted + 1, buffer, 12);
    EXPECT_EQ(MurmurHash2(buffer, 12, 7), MurmurHash2(shifted + 1, 12, 7));
    EXPECT_EQ(MurmurHash64(buffer, 12, 7), MurmurHash64(shifted + 1, 12, 7));
}
