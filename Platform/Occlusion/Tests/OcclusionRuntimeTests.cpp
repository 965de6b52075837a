// The visibility data format: what loads, what is refused, and the tables
// and gate states the renderer registry reads.
#include "Platform/Occlusion/OcclusionRuntime.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(OcclusionRuntime, WrittenDataLoadsWithItsTables)
{
    const std::vector<uint8_t> bytes = WriteOcclusionData({4, 0, 7}, {3, 9});
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(IsOcclusionDataDeprecated(data));
    EXPECT_EQ(GetOcclusionDataSize(data), bytes.size());
    EXPECT_EQ(std::vector<uint8_t>(GetOcclusionDataBytes(data), GetOcclusionDataBytes(data) + bytes.size()), bytes);
    ASSERT_EQ(GetOcclusionObjectCount(data), 3);
    EXPECT_EQ(GetOcclusionObjectUserID(data, 0), 4);
    EXPECT_EQ(GetOcclusionObjectUserID(data, 2), 7);
    EXPECT_EQ(GetOcclusionObjectUserID(data, 3), -1);
    EXPECT_EQ(GetOcclusionObjectUserID(data, -1), -1);
    ASSERT_EQ(GetOcclusionGateCount(data), 2);
    EXPECT_EQ(GetOcclusionGateUserID(data, 1), 9);
    EXPECT_EQ(GetOcclusionGateStateSize(data), 4u);
    ReleaseOcclusionData(data);
}

TEST(OcclusionRuntime, EveryTruncationAndTrailingByteIsRefused)
{
    std::vector<uint8_t> bytes = WriteOcclusionData({1, 2}, {5});
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        // An exact-size copy, so a read past it shows under the address sanitizer.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(size));
        EXPECT_EQ(LoadOcclusionData(cut.data(), cut.size()), nullptr) << size;
    }
    bytes.push_back(0);
    EXPECT_EQ(LoadOcclusionData(bytes.data(), bytes.size()), nullptr);
}

TEST(OcclusionRuntime, BadHeadersAreRefusedAndTheOldVersionIsDeprecated)
{
    std::vector<uint8_t> badMagic = WriteOcclusionData({1}, {});
    badMagic[0] = 'X';
    EXPECT_EQ(LoadOcclusionData(badMagic.data(), badMagic.size()), nullptr);
    const std::vector<uint8_t> future = WriteOcclusionData({1}, {}, 2);
    EXPECT_EQ(LoadOcclusionData(future.data(), future.size()), nullptr);
    // Counts that claim more than the bytes hold (would overflow a size).
    std::vector<uint8_t> huge = WriteOcclusionData({}, {});
    huge[8] = huge[9] = huge[10] = huge[11] = 0xff;
    EXPECT_EQ(LoadOcclusionData(huge.data(), huge.size()), nullptr);

    const std::vector<uint8_t> old = WriteOcclusionData({1}, {}, kOcclusionDataDeprecatedVersion);
    OcclusionData* data = LoadOcclusionData(old.data(), old.size());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(IsOcclusionDataDeprecated(data));
    alignas(16) static uint8_t buffer[kOcclusionQueryBufferSize];
    EXPECT_EQ(BuildOcclusionQuery(buffer, sizeof(buffer), data), nullptr);
    ReleaseOcclusionData(data);
}

TEST(OcclusionRuntime, QueriesCarryGateStatesAndFallBackToFrustumCulling)
{
    const std::vector<uint8_t> bytes = WriteOcclusionData({0}, std::vector<int32_t>(33, 1));
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(GetOcclusionGateStateSize(data), 8u);
    uint32_t words[2] = {0, 0};
    OcclusionGateStates* gates = BuildOcclusionGateStates(words, sizeof(words));
    SetOcclusionGateState(gates, 32, true);
    SetOcclusionGateState(gates, 1, true);
    SetOcclusionGateState(gates, 1, false);
    SetOcclusionGateState(gates, 64, true); // outside: ignored
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 1u);

    std::vector<uint8_t> small(kOcclusionQueryBufferSize - 1);
    EXPECT_EQ(BuildOcclusionQuery(small.data(), small.size(), data), nullptr);
    std::vector<uint8_t> buffer(kOcclusionQueryBufferSize);
    OcclusionQuery* query = BuildOcclusionQuery(buffer.data(), buffer.size(), data);
    ASSERT_NE(query, nullptr);
    SetOcclusionQueryGateStates(query, gates);
    EXPECT_TRUE(GetOcclusionGateState(GetOcclusionQueryGateStates(query), 32));
    EXPECT_EQ(QueryOcclusionVisibility(query), kOcclusionErrorFallBackToFrustum);
    DestroyOcclusionQuery(query);
    DestroyOcclusionGateStates(gates);
    ReleaseOcclusionData(data);
}
} // namespace
