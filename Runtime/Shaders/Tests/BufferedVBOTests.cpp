/*
 * Checks how vertex data is packed into a CPU copy, looked up, mapped and converted, with no
 * graphics device involved. A small subclass passes its vertex data straight to the base's copy
 * routine, so the buffer tests run the shared packing code on a two-stream source whose bytes are
 * all different. The index conversion, channel default and stream copy helpers are called
 * directly. The last test drives the take and release bookkeeping of the dynamic buffer through a
 * stub that hands out no memory.
 */
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/BufferedVBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// A BufferedVBO with the back end's part left out.
class TestBufferedVBO : public BufferedVBO
{
public:
    void SetVertexData(const VertexBufferData& data) override { CopyAllStreams(data); }
    void SetIndexData(const IndexBufferData&) override {}
    void Draw(const ChannelBindings&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawWithIndices(const ChannelBindings&, const uint16_t*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                         uint32_t) override
    {
    }
    bool VertexDataLost() const override { return false; }
};

// Two streams of 3 vertices, back to back in the source bytes: positions
// (stride 12), then texture coordinates (stride 8).
struct TwoStreamData
{
    TwoStreamData()
    {
        bytes.resize(3 * 12 + 3 * 8);
        // The bytes run from 1 to 60, so none is zero and no two are equal. A copy taken from the
        // wrong offset, or a stretch that was zero-filled, therefore cannot compare equal.
        std::iota(bytes.begin(), bytes.end(), uint8_t(1));
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {1, 0, kChannelFormatFloat, 2};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        // Stream 1 starts at byte 36, directly after the 3 * 12 bytes of positions. The source is
        // packed tightly, while the copy made from it is not.
        data.streams[1] = {1u << kShaderChannelTexCoord0, 36, 0, 8, 0};
        // The pointer refers to this object's own vector, so a copied TwoStreamData would still
        // point at the bytes of the original.
        data.buffer = bytes.data();
        data.bufferSize = uint32_t(bytes.size());
        data.vertexCount = 3;
    }
    std::vector<uint8_t> bytes;
    VertexBufferData data;
};
} // namespace

TEST(BufferedVBO, StreamsArePackedAtSixteenByteSteps)
{
    TwoStreamData source;
    TestBufferedVBO vbo;
    EXPECT_EQ(vbo.GetCPUCopy(), nullptr);
    EXPECT_EQ(vbo.GetGpuMemorySize(), 0u);
    vbo.SetVertexData(source.data);
    EXPECT_EQ(vbo.GetCopyStreamInfo(0).offset, 0u);
    EXPECT_EQ(vbo.GetCopyStreamInfo(1).offset, 48u) << "36 bytes rounded up to 48";
    // The 24 bytes of stream 1 round up to 32, so the data ends at 48 + 32 = 80. The allocation is
    // 16 bytes larger, and the memory figure reports the allocation, not the data.
    EXPECT_EQ(vbo.GetDataSize(), 80u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 96u);
    EXPECT_EQ(vbo.GetGpuMemorySize(), 96u);
    EXPECT_EQ(vbo.GetVertexCount(), 3u);
    EXPECT_EQ(std::memcmp(vbo.GetStreamPointer(0), source.bytes.data(), 36), 0);
    EXPECT_EQ(std::memcmp(vbo.GetStreamPointer(1), source.bytes.data() + 36, 24), 0);
    EXPECT_EQ(uintptr_t(vbo.GetCPUCopy()) % 32, 0u);
    EXPECT_EQ(vbo.GetStreamInfo(1).channelMask, 1u << kShaderChannelTexCoord0) << "the VBO's own table is filled";

    // Starts at a value that no stream has, so the 8 and the 0 below must have been written by the
    // calls.
    uint32_t stride = 99;
    EXPECT_EQ(vbo.GetChannelPointer(kShaderChannelTexCoord0, stride), vbo.GetCPUCopy() + 48);
    EXPECT_EQ(stride, 8u);
    // No stream carries normals. The lookup answers null and still writes the stride, as 0.
    EXPECT_EQ(vbo.GetChannelPointer(kShaderChannelNormal, stride), nullptr);
    EXPECT_EQ(stride, 0u);
    uint32_t offsets[kShaderChannelCount], strides[kShaderChannelCount];
    vbo.GetChannelOffsets(offsets, strides);
    EXPECT_EQ(offsets[kShaderChannelTexCoord0], 48u);
    EXPECT_EQ(strides[kShaderChannelVertex], 12u);

    // The same total size reuses the allocation.
    const uint8_t* copy = vbo.GetCPUCopy();
    // The byte was 1 before. Seeing 200 afterwards shows that the bytes are copied again even
    // though the allocation stays where it was.
    source.bytes[0] = 200;
    vbo.SetVertexData(source.data);
    EXPECT_EQ(vbo.GetCPUCopy(), copy);
    EXPECT_EQ(vbo.GetStreamPointer(0)[0], 200);

    vbo.DropVertexCopy();
    EXPECT_EQ(vbo.GetCPUCopy(), nullptr);
    EXPECT_EQ(vbo.GetGpuMemorySize(), 0u);
    EXPECT_EQ(vbo.GetStreamPointer(0), nullptr);
}

TEST(BufferedVBO, MappableCopyLeavesStaticStreamsOut)
{
    TwoStreamData source;
    TestBufferedVBO vbo;
    // The mode must be set before the copy, because the copy chooses its streams by mode. Stream 0
    // keeps its default and is left out.
    vbo.SetStreamMode(1, kStreamModeWritePersist);
    vbo.CopyMappableStreams(source.data);
    EXPECT_EQ(vbo.GetCopyStreamInfo(0).channelMask, 0u) << "the static stream's entry is cleared";
    EXPECT_EQ(vbo.GetCopyStreamInfo(0).stride, 0u);
    // With stream 0 left out, stream 1 moves to the front. Its 24 bytes round up to 32, and the
    // allocation again adds 16, giving 48.
    EXPECT_EQ(vbo.GetCopyStreamInfo(1).offset, 0u);
    EXPECT_EQ(vbo.GetDataSize(), 32u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 48u);

    MappedStream mapped;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)) << "mode 0 cannot be mapped";
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 9));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsStreamMapped(1));
    EXPECT_EQ(mapped.pointer, vbo.GetCPUCopy());
    EXPECT_EQ(mapped.stride, 8u);
    EXPECT_EQ(mapped.vertexCount, 3u);
    EXPECT_EQ(mapped.channelMask, 1u << kShaderChannelTexCoord0);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsStreamMapped(1));
    EXPECT_TRUE(vbo.IsUsingStreamMode(kStreamModeWritePersist));
    EXPECT_FALSE(vbo.IsUsingStreamMode(kStreamModeDynamic));

    vbo.FreeCPUCopy();
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)) << "no copy";
}

TEST(VertexBufferUtility, QuadConversionAndChannelDefaults)
{
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint16_t triangles[12] = {};
    // The second argument is the destination's size in bytes and the last one counts quads. Each
    // quad a b c d becomes the triangles a b c and a c d, so two quads give 12 indices.
    EXPECT_EQ(ConvertQuadIndicesToTriangles(triangles, sizeof(triangles), quads, 2), 12u);
    EXPECT_EQ(std::vector<uint16_t>(triangles, triangles + 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    uint16_t small[10] = {};
    // 20 bytes are 10 indices. One quad needs 6 and two need 12, so only the first is written; a
    // quad is never split.
    EXPECT_EQ(ConvertQuadIndicesToTriangles(small, 20, quads, 2), 6u) << "20 bytes hold one quad";
    EXPECT_EQ(small[6], 0) << "nothing past it";

    // Both tables are indexed by channel and need an entry for each, since the loop runs to
    // kShaderChannelCount. The sizes add up to 60, the full stride checked after the loop.
    const int sizes[] = {12, 12, 4, 8, 8, 16};
    const int dimensions[] = {3, 3, 1, 2, 2, 4};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        EXPECT_EQ(GetVertexChannelDefaultSize(c), sizes[c]);
        EXPECT_EQ(GetVertexChannelDefaultDimension(c), dimensions[c]);
        EXPECT_EQ(GetVertexChannelDefaultFormat(c), c == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat);
    }
    EXPECT_EQ(GetVertexStride(kShaderChannelMaskAll), 60u);

    // A stream whose bytes end early is copied as far as they go.
    TwoStreamData source;
    // The source now ends 4 bytes into stream 1, which starts at 36. Four bytes are copied and the
    // other 20 are zeroed, which the 0xAA fill makes visible.
    source.data.bufferSize = 40;
    std::vector<uint8_t> out(24, 0xAA);
    CopyVertexStream(source.data, out.data(), 1);
    EXPECT_EQ(out[0], source.bytes[36]);
    EXPECT_EQ(out[3], source.bytes[39]);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[23], 0);

    // Vertex data without bytes: the stream reads as zeros, not as the
    // destination's old contents.
    source.data.buffer = nullptr;
    std::fill(out.begin(), out.end(), uint8_t{0xAA});
    CopyVertexStream(source.data, out.data(), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), uint8_t{0}), 24);
}

TEST(DynamicVBO, ReleaseMarksChunksWithNothingToDraw)
{
    struct Chunks : DynamicVBO
    {
        bool GetChunk(uint32_t mask, uint32_t, uint32_t, RenderMode mode, void**, uint16_t**) override
        {
            MarkChunkTaken(mask, mode);
            return true;
        }
        void ReleaseChunk(uint32_t vertices, uint32_t indices) override { MarkChunkReleased(vertices, indices); }
        void DrawChunk(const ChannelBindings&) override {}
    } chunks;
    EXPECT_FALSE(chunks.IsLocked());
    // The indexed modes listed here need indices to be drawable, while strips and plain quads need
    // only vertices.
    const struct
    {
        DynamicVBO::RenderMode mode;
        uint32_t vertices, indices;
        bool drawable;
    } cases[] = {
        {DynamicVBO::kDrawIndexedTriangles, 3, 3, true},  {DynamicVBO::kDrawIndexedTriangles, 3, 0, false},
        {DynamicVBO::kDrawTriangleStrip, 4, 0, true},     {DynamicVBO::kDrawQuads, 4, 0, true},
        {DynamicVBO::kDrawQuads, 0, 0, false},            {DynamicVBO::kDrawIndexedPoints, 2, 0, false},
        {DynamicVBO::kDrawIndexedQuads, 4, 6, true},
    };
    for (const auto& c : cases)
    {
        void* vertices = nullptr;
        // Mask 0x5 selects channels 0 and 2, whose default sizes are 12 and 4 bytes, hence the
        // stride of 16.
        chunks.GetChunk(0x5, c.vertices, c.indices, c.mode, &vertices, nullptr);
        EXPECT_TRUE(chunks.IsLocked());
        EXPECT_EQ(chunks.GetChunkStride(), 16u) << "position and colour";
        chunks.ReleaseChunk(c.vertices, c.indices);
        EXPECT_FALSE(chunks.IsLocked());
        // A channel mask of zero marks a chunk with nothing to draw. One object runs all the
        // cases, so taking a chunk must set the mask again after an empty one cleared it.
        EXPECT_EQ(chunks.GetChunkChannels() != 0, c.drawable) << "mode " << c.mode;
    }
}
