/*
 * Checks that a GUID turns into 32 hex digits, lowest nibble of the first word first, with no
 * terminator, and that a thousand generated values are valid and distinct.
 */
#include "Runtime/Core/Utilities/GUID.h"

#include <gtest/gtest.h>

#include <set>

TEST(GUIDText, NibblesRunLeastSignificantFirst)
{
    GUID zero;
    EXPECT_EQ(GUIDToString(zero), std::string(32, '0'));

    GUID g;
    g.data[0] = 1;
    // The top nibble of the last word is character 31.
    g.data[3] = 0x80000000u;
    EXPECT_EQ(GUIDToString(g), "1" + std::string(30, '0') + "8");

    g.data[0] = 0x12345678u;
    g.data[3] = 0;
    EXPECT_EQ(GUIDToString(g).substr(0, 8), "87654321");

    char buffer[33];
    buffer[32] = '#';
    GUIDToChars(g, buffer);
    EXPECT_EQ(buffer[32], '#'); // no terminator written
}

TEST(GUIDGenerate, FreshValuesAreValidAndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
    {
        GUID g;
        g.Generate();
        EXPECT_TRUE(g.IsValid());
        seen.insert(GUIDToString(g));
    }
    EXPECT_EQ(seen.size(), 1000u);
}
