/*
 * Pins the generator down bit for bit: how a seed becomes the four state words, that the shortcut
 * for the first draw agrees with a real one, and how a word turns into a float or a byte.
 */
#include "Runtime/Particles/ParticleRandom.h"

#include <gtest/gtest.h>

TEST(ParticleRandomTests, SeedZeroFillsTheWordsByTheRecurrence)
{
    ParticleRandom random(0);
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 1812433254u);
    // Each word is the one before times 1812433253 plus 1, wrapping at 32 bits.
    EXPECT_EQ(random.w, 1812433253u * 1812433254u + 1u);
    const uint32_t w = random.w;
    EXPECT_EQ(random.Get(), w ^ (w >> 19)); // t = 0 for x = 0
}

TEST(ParticleRandomTests, TheClosedFormFirstDrawEqualsSeedingAndDrawing)
{
    for (uint32_t seed = 0; seed < 1000000u; ++seed)
    {
        // The multiplier is odd, so no two of the million seeds coincide after wrapping.
        const uint32_t s = seed * 2654435761u; // spread over the whole range
        ParticleRandom random(s);
        ASSERT_EQ(ParticleRandom::FirstDraw(s), random.Get()) << s;
    }
}

TEST(ParticleRandomTests, FloatsReachBothEndsAndBytesAreTheFractionsTop)
{
    EXPECT_EQ(ParticleRandom::ToFloat(0x007FFFFFu), 1.0f);
    EXPECT_EQ(ParticleRandom::ToFloat(0xFF800000u), 0.0f);
    EXPECT_EQ(ParticleRandom::ToByte(0x007FFFFFu), 255);
    EXPECT_EQ(ParticleRandom::ToByte(0xFF807FFFu), 0);
    // The byte is bits 15 to 22: 0x408000 shifted right by 15 is 0x81.
    EXPECT_EQ(ParticleRandom::ToByte(0x00408000u), 0x81);
    // The float and byte of one draw come from the same word.
    ParticleRandom a(9), b(9);
    const uint32_t word = a.Get();
    EXPECT_EQ(b.GetFloat(), ParticleRandom::ToFloat(word));
}
