#pragma once
// ParticleRandom: the generator of all particle randomness, the core's 128-bit
// xorshift (Rand) with the two readings the particle code takes of one drawn
// word: a float in [0, 1] and a byte (the colour blend weight).
//
// Stateful use: a module owns one and advances it draw by draw. Stateless
// use: a module seeds a fresh one with the particle's randomSeed plus its own
// constant (below) and takes the first draws, so each module's choice for a
// particle stays the same for the particle's whole life.
//
// Thread: a value type; one thread advances a generator at a time.

#include "Runtime/Core/Math/Rand.h"

#include <cstdint>

// Constants added to a particle's randomSeed, one per purpose.
inline constexpr uint32_t kParticleRandomStartSpeed = 2527743459u;
inline constexpr uint32_t kParticleRandomVelocity = 3774601268u;
inline constexpr uint32_t kParticleRandomLimitVelocity = 322376503u;
inline constexpr uint32_t kParticleRandomForce = 306581307u;

class ParticleRandom : public Rand
{
public:
    explicit ParticleRandom(uint32_t seed = 0) : Rand(seed) {}

    // ToFloat (from Rand) gives the float of a drawn word.
    // The byte of a drawn word: bits 15 to 22 (the top of the 23-bit fraction).
    static uint8_t ToByte(uint32_t word) { return static_cast<uint8_t>(word >> 15); }

    uint8_t GetByte() { return ToByte(Get()); }

    // The first draw after SetSeed(seed) without running SetSeed: it depends
    // only on x = seed and w = seed * 1812433253^3 + (1812433253^2 +
    // 1812433253 + 1) (modulo 2^32).
    static uint32_t FirstDraw(uint32_t seed)
    {
        const uint32_t x = seed;
        const uint32_t w = seed * 1790253981u + 1900727103u;
        const uint32_t t = x ^ (x << 11);
        return w ^ (w >> 19) ^ t ^ (t >> 8);
    }
    static float FirstFloat(uint32_t seed) { return ToFloat(FirstDraw(seed)); }
};
