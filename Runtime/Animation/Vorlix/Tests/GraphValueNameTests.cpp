// Name IDs and the built-in graph value names.
#include "Runtime/Animation/Vorlix/Values/GraphValueNames.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace vorlix
{
namespace
{
uint32_t ZlibCrc32(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

TEST(GraphValueNames, ExampleIDs)
{
    EXPECT_EQ(GetGraphValueID(0), 0xBE047A60u); // "T"
    EXPECT_EQ(GetGraphValueID(kGravityWeightGraphValue), 0x7D7FBE84u); // "GravityWeight"
    EXPECT_EQ(NameID("DoTransition"), 0xD05EE4E2u);
    EXPECT_EQ(GetGraphValueID(56), 0xD05EE4E2u);
    EXPECT_EQ(NameID(""), 0u);
}

TEST(GraphValueNames, EveryEntryIsTheZlibCrc32OfItsName)
{
    const GraphValueNames& table = BuildGraphValueNames();
    for (uint32_t i = 0; i < kGraphValueNameCount; ++i)
    {
        ASSERT_NE(table.entries[i].name, nullptr) << i;
        EXPECT_EQ(table.entries[i].ID, ZlibCrc32(table.entries[i].name)) << table.entries[i].name;
        EXPECT_EQ(GetGraphValueID(i), table.entries[i].ID);
    }
    // Addressed by index: a few fixed points of the order, the dotted name hashed like any text.
    EXPECT_STREQ(table.entries[43].name, "GravityWeight");
    EXPECT_STREQ(table.entries[67].name, "LeftFoot.WeightT");
    EXPECT_EQ(table.entries[67].ID, NameID("LeftFoot.WeightT"));
    EXPECT_STREQ(table.entries[102].name, "DynamicCurve");
    // The name hash of runtime texts is zlib's for any bytes, high ones included.
    for (const char* text : {"Hips/Spine/Chest", "\xC3\xA9t\xC3\xA9", "a.b.c"})
        EXPECT_EQ(NameID(text), ZlibCrc32(text)) << text;
}

// The first use of the table from eight threads at once, in a fresh process
// (the death-test child) so that no earlier test has built it.
TEST(GraphValueNames, FirstUseFromEightThreadsSeesOneCompleteTable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr int kThreads = 8;
            std::latch start(kThreads);
            std::vector<std::vector<uint32_t>> seen(kThreads);
            std::vector<const GraphValueNames*> tables(kThreads);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&, t] {
                    start.arrive_and_wait();
                    for (uint32_t i = 0; i < kGraphValueNameCount; ++i)
                        seen[t].push_back(GetGraphValueID((i + uint32_t(t) * 13) % kGraphValueNameCount));
                    tables[t] = &BuildGraphValueNames();
                });
            for (std::thread& thread : threads)
                thread.join();
            int wrong = 0;
            for (int t = 0; t < kThreads; ++t)
            {
                wrong += tables[t] != tables[0];
                for (uint32_t i = 0; i < kGraphValueNameCount; ++i)
                {
                    const uint32_t index = (i + uint32_t(t) * 13) % kGraphValueNameCount;
                    wrong += seen[t][i] != ZlibCrc32(tables[0]->entries[index].name);
                }
            }
            std::fprintf(stderr, "wrong=%d\n", wrong);
            std::exit(wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "wrong=0");
}
} // namespace
} // namespace vorlix
