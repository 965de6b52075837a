/*
 * Checks how a gradient's separate colour and alpha keys are baked into one sorted table of times,
 * packed colours and reciprocals, and how bad key counts are repaired. Colour keys use the RGB of
 * m_Keys and alpha keys use the A of the same entries, each with its own times and count, so a
 * change to one set must leave the other channel alone.
 */
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/OptimizedGradient.h"

#include <gtest/gtest.h>

TEST(MathGradient, DefaultGradientBuildsTwoWhiteKeys)
{
    const Gradient gradient;
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_Keys[2], Color32(0, 0, 0, 0));
    OptimizedGradient table;
    table.Build(gradient);
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.colors[1], 0xFFFFFFFFu);
    // The reciprocal is 16777216 divided by the gap to the previous time, plus 1: 16777216 / 65535
    // is 256 in integers, so 257.
    EXPECT_EQ(table.rcp[1], 257u);
}

TEST(MathGradient, ColourAndAlphaKeysMerge)
{
    Gradient gradient;
    gradient.m_Keys[0] = Color32(0, 100, 200, 0);
    gradient.m_Keys[1] = Color32(255, 200, 0, 128);
    gradient.m_Keys[2] = Color32(0, 0, 0, 255);
    gradient.m_NumAlphaKeys = 3;
    gradient.m_AlphaTimes[1] = 32768;
    gradient.m_AlphaTimes[2] = 65535;

    OptimizedGradient table;
    table.Build(gradient);
    // Times 0 and 65535 occur in both sets and 32768 only among the alpha keys, which leaves three
    // entries.
    ASSERT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[1], 32768u);
    // The colour at 32768 is halfway (frac 128) between the colour keys; the
    // alpha is the middle alpha key's.
    const Color32 middle = Color32::FromUInt32(table.colors[1]);
    // Red is 255 * 128 / 256 = 127.5, cut to 127; green is 100 + 50 and blue is 200 - 100.
    EXPECT_EQ(middle.r, 127);
    EXPECT_EQ(middle.g, 150);
    EXPECT_EQ(middle.b, 100);
    EXPECT_EQ(middle.a, 128);
    EXPECT_EQ(Color32::FromUInt32(table.colors[0]), Color32(0, 100, 200, 0));
    EXPECT_EQ(Color32::FromUInt32(table.colors[2]), Color32(255, 200, 0, 255));
    EXPECT_EQ(table.rcp[1], 16777216u / 32768u + 1u);
    EXPECT_EQ(table.rcp[2], 16777216u / 32767u + 1u);
}

TEST(MathGradient, EqualTimesMergeIntoOneEntry)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 3;
    gradient.m_ColorTimes[1] = 20000;
    gradient.m_ColorTimes[2] = 65535;
    gradient.m_NumAlphaKeys = 3;
    gradient.m_AlphaTimes[1] = 20000;
    gradient.m_AlphaTimes[2] = 65535;
    OptimizedGradient table;
    table.Build(gradient);
    // Six keys share three distinct times, so they collapse to 3 entries.
    EXPECT_EQ(table.count, 3u);
    EXPECT_EQ(table.times[1], 20000u);
}

TEST(MathGradient, ReadRepairOfKeyCounts)
{
    Gradient gradient;
    gradient.m_Keys[0] = Color32(10, 20, 30, 40);
    gradient.m_Keys[1] = Color32(1, 2, 3, 4);
    gradient.m_NumColorKeys = 1;
    gradient.m_ColorTimes[1] = 500;
    // A single key is stretched into two equal ones over the full range, so the stale time 500 is
    // replaced by 65535.
    gradient.ValidateKeyCounts();
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_Keys[1], Color32(10, 20, 30, 4)); // colour copied, alpha untouched
    EXPECT_EQ(gradient.m_ColorTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);

    gradient.m_NumAlphaKeys = 0;
    gradient.ValidateKeyCounts();
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    // The alpha repair mirrors the colour one: 40 is copied from key 0.
    EXPECT_EQ(gradient.m_Keys[1].a, 40);

    gradient.m_NumColorKeys = 200;
    gradient.m_NumAlphaKeys = 9;
    gradient.ValidateKeyCounts();
    EXPECT_EQ(gradient.m_NumColorKeys, 8);
    EXPECT_EQ(gradient.m_NumAlphaKeys, 8);
}

// Build gets the bad counts directly, with no ValidateKeyCounts call first, and must limit them
// itself. Eight colour and eight alpha keys with distinct times give at most 16 entries.
TEST(MathGradient, DamagedCountsNeverReadPastTheKeys)
{
    Gradient gradient;
    gradient.m_NumColorKeys = 255;
    gradient.m_NumAlphaKeys = 0;
    OptimizedGradient table;
    table.Build(gradient); // under the sanitizers: no out-of-bounds read
    EXPECT_LE(table.count, 16u);
}
