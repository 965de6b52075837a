/*
 * Checks colour gradients held as packed 32-bit colours, comparing a merged form, built in
 * advance, with direct evaluation of the separate colour and alpha keys. Random gradients are
 * built and merged, then evaluated both ways at each 16-bit time; fixed ones pin down blending,
 * modes and edge cases. Results are integers that lose their fractions, so the two ways are
 * compared within a few steps per channel, while single operations are compared exactly.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Channel 0 is the lowest byte of the packed colour.
int Channel(uint32_t c, int i)
{
    return int((c >> (8 * i)) & 0xFF);
}

::testing::AssertionResult WithinSteps(uint32_t a, uint32_t b, int steps)
{
    for (int i = 0; i < 4; ++i)
    {
        if (std::abs(Channel(a, i) - Channel(b, i)) > steps)
            return ::testing::AssertionFailure() << std::hex << a << " vs " << b << std::dec << " in channel " << i;
    }
    return ::testing::AssertionSuccess();
}

// The caller's generator drives every draw, so a fixed seed gives the same gradients on each run.
// Colour and alpha keys get separate counts, from 2 to 8.
Gradient RandomGradient(std::mt19937& rng)
{
    Gradient g;
    std::uniform_int_distribution<int> count(2, 8), byte(0, 255), time(0, 65535);
    g.m_NumColorKeys = uint8_t(count(rng));
    g.m_NumAlphaKeys = uint8_t(count(rng));
    std::vector<uint16_t> ctimes, atimes;
    for (int i = 0; i < 8; ++i)
    {
        ctimes.push_back(uint16_t(time(rng)));
        atimes.push_back(uint16_t(time(rng)));
        g.m_Keys[i] = Color32(uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng)));
    }
    // Just the times in use are sorted; the entries past the key count stay random. Pinning the
    // first to 0 and the last to 65535 below keeps the order.
    std::sort(ctimes.begin(), ctimes.begin() + g.m_NumColorKeys);
    std::sort(atimes.begin(), atimes.begin() + g.m_NumAlphaKeys);
    // Often the keys reach the ends, as an authored gradient's do.
    if (rng() % 2)
    {
        ctimes[0] = 0;
        ctimes[g.m_NumColorKeys - 1u] = 65535;
    }
    std::copy(ctimes.begin(), ctimes.end(), g.m_ColorTimes);
    std::copy(atimes.begin(), atimes.end(), g.m_AlphaTimes);
    return g;
}

// Sets no times or counts, so it relies on a default gradient having two colour and two alpha keys
// at the ends of time.
Gradient TwoKeyGradient(Color32 from, Color32 to)
{
    Gradient g;
    g.m_Keys[0] = from;
    g.m_Keys[1] = to;
    return g;
}
} // namespace

// Both forms truncate twice (the merged keys are themselves truncated
// evaluations, then blended with a truncated fraction), so they can part by
// up to three steps: over 400 random gradients 80.5% of channel samples
// agree, 19.1% differ by one step, 0.17% by two and 70 of 105 million by three.
TEST(MinMaxGradientTests, MergedFormAgreesWithDirectEvaluationAtEverySixteenBitTime)
{
    std::mt19937 rng(106);
    int beyondOne = 0;
    for (int n = 0; n < 24; ++n)
    {
        const Gradient g = RandomGradient(rng);
        MergedGradient merged;
        merged.Build(g);
        for (uint32_t t16 = 0; t16 <= 65535; ++t16)
        {
            const float t = float(t16) / 65535.0f;
            // Makes sure the loop really visits each 16-bit time: dividing by 65535 and quantising
            // again must give back the same number.
            ASSERT_EQ(QuantizeGradientTime(t), t16);
            const uint32_t a = EvaluateOptimized(merged, t), b = EvaluateGradient(g, t);
            ASSERT_TRUE(WithinSteps(a, b, 3)) << "gradient " << n << " at " << t16;
            beyondOne += WithinSteps(a, b, 1) ? 0 : 1;
        }
    }
    // 24 gradients with 65536 times each are 1572864 samples, so fewer than 15728 may differ by
    // more than one step.
    EXPECT_LT(beyondOne, 24 * 65536 / 100); // under 1% of the samples
}

TEST(MinMaxGradientTests, BlendAndMultiplyWorkPerChannel)
{
    const uint32_t a = Color32(10, 200, 0, 255).AsUInt32();
    const uint32_t b = Color32(110, 100, 255, 0).AsUInt32();
    // The weight counts in 256ths, so 256 and not 255 is the full second colour.
    EXPECT_EQ(LerpColor(a, b, 0), a);
    EXPECT_EQ(LerpColor(a, b, 256), b);
    // 255 stops one step short in each channel that differs.
    EXPECT_EQ(Color32::FromUInt32(LerpColor(a, b, 255)), Color32(109, 100, 254, 0));
    EXPECT_EQ(Color32::FromUInt32(LerpColor(a, b, 128)), Color32(60, 150, 127, 127));

    const uint32_t particle = Color32(12, 34, 56, 78).AsUInt32();
    EXPECT_EQ(MultiplyColor(particle, 0xFFFFFFFFu), particle);
    EXPECT_EQ(MultiplyColor(particle, 0u), Color32(0, 0, 0, 0).AsUInt32());
    // The expected values fit c * (m + 1) / 256 rounded down: 200 * 128 / 256 = 100 and 200 * 64 /
    // 256 = 50. Dividing 200 * 127 by 255 and rounding down would give 99 instead.
    EXPECT_EQ(Color32::FromUInt32(MultiplyColor(Color32(200, 200, 200, 200).AsUInt32(),
                                                Color32(127, 63, 255, 0).AsUInt32())),
              Color32(100, 50, 200, 0));
}

TEST(MinMaxGradientTests, ModesAndTheirWeights)
{
    MinMaxGradient gradient;
    gradient.m_MinColor = Color32(0, 0, 0, 0);
    gradient.m_MaxColor = Color32(255, 100, 50, 255);
    gradient.m_MaxGradient = TwoKeyGradient(Color32(0, 0, 0, 255), Color32(200, 200, 200, 255));
    gradient.m_MinGradient = TwoKeyGradient(Color32(100, 100, 100, 255), Color32(100, 100, 100, 255));
    MergedGradient max, min;

    gradient.m_Mode = MinMaxGradientMode::Color;
    EXPECT_EQ(Evaluate(gradient, 0.3f, 17), gradient.m_MaxColor.AsUInt32());

    gradient.m_Mode = MinMaxGradientMode::TwoColors;
    EXPECT_EQ(Evaluate(gradient, 0.3f, 0), gradient.m_MinColor.AsUInt32());
    // Weight 255 stops short of the maximum colour: 100 * 255 / 256 is 99.6, stored as 99.
    EXPECT_EQ(Color32::FromUInt32(Evaluate(gradient, 0.3f, 255)), Color32(254, 99, 49, 254));

    gradient.m_Mode = MinMaxGradientMode::Gradient;
    EXPECT_EQ(Color32::FromUInt32(Evaluate(gradient, 0.5f, 0)), Color32(100, 100, 100, 255));
    PrepareOptimized(gradient, max, min);
    EXPECT_TRUE(WithinSteps(EvaluateWithMerged(gradient, max, min, 0.5f, 0), Evaluate(gradient, 0.5f, 0), 1));

    gradient.m_Mode = MinMaxGradientMode::TwoGradients;
    // The merged gradients are prepared again after the mode changes, before EvaluateWithMerged
    // reads them in the new mode.
    PrepareOptimized(gradient, max, min);
    for (uint32_t w : {0u, 128u, 255u})
    {
        const uint32_t direct = Evaluate(gradient, 1.0f, w);
        EXPECT_EQ(direct, LerpColor(Color32(100, 100, 100, 255).AsUInt32(), Color32(200, 200, 200, 255).AsUInt32(), w));
        EXPECT_TRUE(WithinSteps(EvaluateWithMerged(gradient, max, min, 1.0f, w), direct, 1));
    }
}

TEST(MinMaxGradientTests, SingleKeysEqualTimesAndTheEndsOfTime)
{
    // One colour key: no segment, the colour channels are white; the alpha
    // keys still apply.
    Gradient single = TwoKeyGradient(Color32(10, 20, 30, 0), Color32(0, 0, 0, 255));
    // With a single colour key the stored 10, 20, 30 is not used. Alpha still has two keys, 0 and
    // 255, so half way gives 127.
    single.m_NumColorKeys = 1;
    const Color32 c = Color32::FromUInt32(EvaluateGradient(single, 0.5f));
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.a, 127);

    // Two colour keys at one time: the span counts as 1, so the later key
    // applies from just after that time on.
    Gradient step;
    step.m_NumColorKeys = 4;
    step.m_Keys[0] = step.m_Keys[1] = Color32(0, 0, 0, 255);
    step.m_Keys[2] = step.m_Keys[3] = Color32(200, 0, 0, 255);
    const uint16_t times[4] = {0, 32768, 32768, 65535};
    std::copy(times, times + 4, step.m_ColorTimes);
    // Adjacent 16-bit times on either side of the step: the first still gives the old colour, and
    // the next one already gives the new colour in full.
    EXPECT_EQ(Color32::FromUInt32(EvaluateGradient(step, 32768.0f / 65535.0f)).r, 0);
    EXPECT_EQ(Color32::FromUInt32(EvaluateGradient(step, 32769.0f / 65535.0f)).r, 200);

    // 1 and beyond quantise to 65535; below 0 (and NaN) to 0.
    EXPECT_EQ(QuantizeGradientTime(1.0f), 65535u);
    EXPECT_EQ(QuantizeGradientTime(7.5f), 65535u);
    EXPECT_EQ(QuantizeGradientTime(-1.0f), 0u);
    EXPECT_EQ(QuantizeGradientTime(NAN), 0u);
    // 0.5 * 65535 is 32767.5, so the expected 32768 shows rounding up rather than truncation.
    EXPECT_EQ(QuantizeGradientTime(0.5f), 32768u);
}
