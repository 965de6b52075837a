// The visibility data format: what loads, what is refused, and the tables
// and gate states the renderer registry reads.
#include "Platform/Occlusion/OcclusionRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Covers the way from the writer through the loader to the table getters, including an index just
// outside each end.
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
    // Two gates fit into one 32-bit word.
    EXPECT_EQ(GetOcclusionGateStateSize(data), 4u);
    ReleaseOcclusionData(data);
}

TEST(OcclusionRuntime, EveryTruncationAndTrailingByteIsRefused)
{
    // The block has 16 header bytes and 12 bytes of IDs, so the lengths 0 to 27 are tried and 28
    // is the one that would load.
    std::vector<uint8_t> bytes = WriteOcclusionData({1, 2}, {5});
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        // An exact-size copy, so a read past it shows under the address sanitizer.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(size));
        EXPECT_EQ(LoadOcclusionData(cut.data(), cut.size()), nullptr) << size;
    }
    // One byte too many must fail as well, because the loader demands an exact size.
    bytes.push_back(0);
    EXPECT_EQ(LoadOcclusionData(bytes.data(), bytes.size()), nullptr);
}

TEST(OcclusionRuntime, BadHeadersAreRefusedAndTheOldVersionIsDeprecated)
{
    std::vector<uint8_t> badMagic = WriteOcclusionData({1}, {});
    badMagic[0] = 'X';
    EXPECT_EQ(LoadOcclusionData(badMagic.data(), badMagic.size()), nullptr);
    // Version 3 lies just above the geometry version, the highest one the loader accepts.
    const std::vector<uint8_t> future = WriteOcclusionData({1}, {}, 3);
    EXPECT_EQ(LoadOcclusionData(future.data(), future.size()), nullptr);
    // Counts that claim more than the bytes hold (would overflow a size).
    std::vector<uint8_t> huge = WriteOcclusionData({}, {});
    // Bytes 8 to 11 are the object count. No table bytes follow the header, so the claimed four
    // billion entries must be refused before a vector is sized.
    huge[8] = huge[9] = huge[10] = huge[11] = 0xff;
    EXPECT_EQ(LoadOcclusionData(huge.data(), huge.size()), nullptr);

    const std::vector<uint8_t> old = WriteOcclusionData({1}, {}, kOcclusionDataDeprecatedVersion);
    OcclusionData* data = LoadOcclusionData(old.data(), old.size());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(IsOcclusionDataDeprecated(data));
    // Static, to keep about 100 KB off the stack, and aligned for an object constructed in it.
    alignas(16) static uint8_t buffer[kOcclusionQueryBufferSize];
    EXPECT_EQ(BuildOcclusionQuery(buffer, sizeof(buffer), data), nullptr);
    ReleaseOcclusionData(data);
}

TEST(OcclusionRuntime, QueriesCarryGateStatesAndFallBackToFrustumCulling)
{
    // 33 gates are one more than a word holds, which brings the second word into play.
    const std::vector<uint8_t> bytes = WriteOcclusionData({0}, std::vector<int32_t>(33, 1));
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(GetOcclusionGateStateSize(data), 8u);
    uint32_t words[2] = {0, 0};
    OcclusionGateStates* gates = BuildOcclusionGateStates(words, sizeof(words));
    // Gate 32 is bit 0 of the second word, hence the value 1 expected in words[1]. Gate 1 is
    // opened and closed again to show that closing clears its bit.
    SetOcclusionGateState(gates, 32, true);
    SetOcclusionGateState(gates, 1, true);
    SetOcclusionGateState(gates, 1, false);
    SetOcclusionGateState(gates, 64, true); // outside: ignored
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 1u);

    // One byte below the required size is already refused.
    std::vector<uint8_t> small(kOcclusionQueryBufferSize - 1);
    EXPECT_EQ(BuildOcclusionQuery(small.data(), small.size(), data), nullptr);
    std::vector<uint8_t> buffer(kOcclusionQueryBufferSize);
    OcclusionQuery* query = BuildOcclusionQuery(buffer.data(), buffer.size(), data);
    ASSERT_NE(query, nullptr);
    SetOcclusionQueryGateStates(query, gates);
    EXPECT_TRUE(GetOcclusionGateState(GetOcclusionQueryGateStates(query), 32));
    EXPECT_EQ(QueryOcclusionVisibility(query), kOcclusionErrorFallBackToFrustum);
    // The query goes first because it points at both the gate states and the data.
    DestroyOcclusionQuery(query);
    DestroyOcclusionGateStates(gates);
    ReleaseOcclusionData(data);
}

// A camera at the origin looking down -z through an orthographic box
// x, y in [-10, 10], z in [-100, -1] (clip = world scaled into [-1, 1]).
OcclusionCamera BoxCamera()
{
    OcclusionCamera camera;
    // Written column by column, so the last four values are the translation. Depth maps z = -1 to
    // (2 - 101) / 99 = -1 and z = -100 to (200 - 101) / 99 = 1.
    const float m[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, -2.0f / 99.0f, 0, 0, 0, -101.0f / 99.0f, 1};
    std::copy(m, m + 16, camera.worldToClip);
    return camera;
}

TEST(OcclusionRuntime, GeometryDataRoundTripsAndRefusesDamage)
{
    const std::vector<OcclusionBox> objects = {{{-1, -1, -6}, {1, 1, -4}}, {{20, 0, -5}, {21, 1, -4}}};
    const std::vector<OcclusionBox> occluders = {{{-3, -3, -3}, {3, 3, -2.5f}}};
    // The block is 104 bytes long: 16 for the header, 12 for the IDs, 4 for the occluder count and
    // 72 for three boxes.
    const std::vector<uint8_t> bytes = WriteOcclusionGeometryData({7, 8}, {1}, objects, occluders);
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetOcclusionObjectUserID(data, 1), 8);
    EXPECT_EQ(std::vector<uint8_t>(GetOcclusionDataBytes(data), GetOcclusionDataBytes(data) + GetOcclusionDataSize(data)),
              bytes);
    ReleaseOcclusionData(data);
    // These cuts also end inside the occluder count and the boxes, which data without geometry
    // does not have.
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(LoadOcclusionData(bytes.data(), length), nullptr) << length;
    std::vector<uint8_t> trailing = bytes;
    trailing.push_back(0);
    EXPECT_EQ(LoadOcclusionData(trailing.data(), trailing.size()), nullptr);
    std::vector<uint8_t> nan = bytes;
    // Floats are stored lowest byte first, so the last two bytes hold the sign, the exponent and
    // the top of the fraction. The occluder's maximum z of -2.5 turns into 0x7fc00000.
    nan[nan.size() - 1] = 0x7f;
    nan[nan.size() - 2] = 0xc0; // the last float becomes a NaN
    EXPECT_EQ(LoadOcclusionData(nan.data(), nan.size()), nullptr);
}

TEST(OcclusionRuntime, GeometryQueriesCullByPlanesAndOccluderShadows)
{
    // Object 0 hides behind the occluder, 1 is outside the frustum, 2 is
    // beside the occluder, 3 pokes out of the occluder's shadow.
    const std::vector<OcclusionBox> objects = {{{-1, -1, -6}, {1, 1, -4}},
                                               {{20, 0, -5}, {21, 1, -4}},
                                               {{5, 5, -6}, {6, 6, -5}},
                                               {{-1, -1, -6}, {4, 1, -4}}};
    const std::vector<OcclusionBox> occluders = {{{-1.5f, -1.5f, -3}, {1.5f, 1.5f, -2.5f}}};
    const std::vector<uint8_t> bytes = WriteOcclusionGeometryData({0, 1, 2, 3}, {}, objects, occluders);
    OcclusionData* data = LoadOcclusionData(bytes.data(), bytes.size());
    ASSERT_NE(data, nullptr);
    std::vector<uint8_t> buffer(kOcclusionQueryBufferSize);
    OcclusionQuery* query = BuildOcclusionQuery(buffer.data(), buffer.size(), data);
    // A box that belongs to no object, lying straight behind the occluder, for the separate box
    // test.
    const float behindMin[3] = {-0.5f, -0.5f, -9}, behindMax[3] = {0.5f, 0.5f, -8};
    EXPECT_TRUE(IsOcclusionBoxVisible(query, behindMin, behindMax)) << "no query yet";

    int32_t visible[4] = {};
    // Starts at -1 so that a count left unwritten would show.
    int count = -1;
    ASSERT_EQ(QueryOcclusionVisibility(query, BoxCamera(), 2, visible, 4, &count), 0);
    // Object 2 stays visible because the segment to its corner (5, 5, -6) leaves the occluder's x
    // range at 0.3, before entering its z range at about 0.417. For object 3 the corner (4, -1,
    // -6) leaves at 0.375, again too early. One such corner is enough.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(visible[0], 2);
    EXPECT_EQ(visible[1], 3);
    EXPECT_FALSE(IsOcclusionBoxVisible(query, behindMin, behindMax));
    // The corner (6, -1, -9) leaves the occluder's x range at 0.25 but enters its z range at about
    // 0.278, so the box is not wholly in shadow.
    const float besideMin[3] = {5, -1, -9}, besideMax[3] = {6, 1, -8};
    EXPECT_TRUE(IsOcclusionBoxVisible(query, besideMin, besideMax));

    // An eye inside the occluder sees past it.
    OcclusionCamera inside = BoxCamera();
    // Only the position moves into the occluder, which spans z from -3 to -2.5; the planes stay
    // the same. Object 0 therefore becomes visible, while object 1 is still cut off by the
    // frustum.
    inside.position[2] = -2.75f;
    ASSERT_EQ(QueryOcclusionVisibility(query, inside, 2, visible, 4, &count), 0);
    EXPECT_EQ(count, 3);
    DestroyOcclusionQuery(query);
    ReleaseOcclusionData(data);

    // Data without geometry still asks for frustum culling.
    const std::vector<uint8_t> plain = WriteOcclusionData({0}, {});
    OcclusionData* plainData = LoadOcclusionData(plain.data(), plain.size());
    // The buffer can be used again because the earlier query in it has been destroyed. Plain
    // version 1 data does get a query, but one that answers with the fallback.
    OcclusionQuery* plainQuery = BuildOcclusionQuery(buffer.data(), buffer.size(), plainData);
    EXPECT_EQ(QueryOcclusionVisibility(plainQuery, BoxCamera(), 2, visible, 4, &count), kOcclusionErrorFallBackToFrustum);
    DestroyOcclusionQuery(plainQuery);
    ReleaseOcclusionData(plainData);
}
} // namespace
