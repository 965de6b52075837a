/*
 * Tests the tables that connect shader channels to vertex components, the lookup of channel names,
 * and a small sorted set of integers. A binding changes a channel-to-component map together with
 * two bit masks and a default flag, so the tests check these side by side after each call. The set
 * is tested by the positions it reports as values arrive out of order.
 */
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/SortedIntSet.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <gtest/gtest.h>

TEST(ChannelBindings, ResetBindAndUnbindKeepTheDefaultFlag)
{
    ChannelBindings bindings;
    EXPECT_TRUE(bindings.isDefault);
    EXPECT_EQ(bindings.targetMask, 0u);
    for (int t = 0; t < kVertexComponentCount; ++t)
        EXPECT_EQ(bindings.GetSourceChannel(t), -1);

    bindings.Bind(0, 1);
    EXPECT_TRUE(bindings.isDefault) << "position to component 1 is a default pair";
    bindings.Bind(1, 4);
    EXPECT_FALSE(bindings.isDefault) << "the normal belongs to component 3";
    // The target mask has one bit per bound component, here 2 + 16 = 18. The source mask has one
    // bit per channel, so channels 0 and 1 give 3.
    EXPECT_EQ(bindings.targetMask, (1u << 1) | (1u << 4));
    EXPECT_EQ(bindings.sourceMask, 3u);
    EXPECT_EQ(bindings.GetSourceChannel(4), 1);

    bindings.Unbind(4);
    EXPECT_TRUE(bindings.isDefault) << "recomputed over every component";
    EXPECT_EQ(bindings.targetMask, 1u << 1);
    EXPECT_EQ(bindings.GetSourceChannel(4), -1);
    EXPECT_EQ(bindings.sourceMask, 3u) << "unbinding keeps the channel marked as used";

    // Every default pair keeps it; component 0 only marks the channel.
    ChannelBindings all;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        all.Bind(channel, ChannelBindings::GetDefaultComponent(channel));
    EXPECT_TRUE(all.isDefault);
    // Channel 2 on component 0 is no default pair, so the flag drops although bit 0 of the target
    // mask stays clear.
    all.Bind(2, 0);
    EXPECT_FALSE(all.isDefault);
    EXPECT_EQ(all.targetMask & 1u, 0u);

    // Out-of-range arguments change nothing.
    ChannelBindings untouched;
    untouched.Bind(40, 1);
    untouched.Bind(0, 29);
    untouched.Unbind(-1);
    EXPECT_EQ(untouched.sourceMask, 0u);
    EXPECT_TRUE(untouched.isDefault);

    bindings.Reset();
    EXPECT_EQ(bindings.sourceMask, 0u);
    EXPECT_TRUE(bindings.isDefault);
}

TEST(ChannelBindings, ShaderChannelFromNameIgnoresCase)
{
    // The whole name must match: TEXCOORD2 and VERTEXX begin like valid names but give -1, as do
    // an empty name and null.
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {
        {"VERTEX", 0},   {"normal", 1},     {"Color", 2},     {"TEXCOORD", 3}, {"texcoord1", 4},
        {"TaNgEnT", 5},  {"TEXCOORD2", -1}, {"COLOUR", -1},   {"", -1},        {"VERTEXX", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShaderChannelFromName(c.name), c.channel) << c.name;
    EXPECT_EQ(ShaderChannelFromName(nullptr), -1);
}

TEST(SortedIntSet, InsertKeepsOrderAndReportsPosition)
{
    SortedIntSet set;
    EXPECT_EQ(set.Insert(5).position, 0u);
    // The contents go from {5} to {-2, 5} to {-2, 3, 5}. A position is the index right after that
    // insertion, so later smaller values shift it.
    const SortedIntSet::InsertResult low = set.Insert(-2);
    EXPECT_TRUE(low.inserted);
    EXPECT_EQ(low.position, 0u);
    const SortedIntSet::InsertResult middle = set.Insert(3);
    EXPECT_EQ(middle.position, 1u);
    // A duplicate leaves the set as it is and reports where the existing value sits now: 5 has
    // moved from index 0 to 2.
    const SortedIntSet::InsertResult again = set.Insert(5);
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(again.position, 2u);
    ASSERT_EQ(set.size(), 3u);
    EXPECT_EQ(set[0], -2);
    EXPECT_EQ(set[1], 3);
    EXPECT_EQ(set[2], 5);
    EXPECT_TRUE(set.Contains(3));
    EXPECT_FALSE(set.Contains(4));
}
