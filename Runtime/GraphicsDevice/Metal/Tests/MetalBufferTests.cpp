// Metal vertex and index buffers: triple-buffered dynamic streams, the ring
// rounding, draws with missing buffers, quads through the index ring and the
// streamed geometry buffer's topologies.

#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/Tests/MetalDrawFixture.h"
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalVBO.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A mesh of four vertices: positions in stream 0, colours in stream 1.
struct TwoStreamMesh
{
    // Stream 0 takes 4 * 12 = 48 bytes from offset 0 and stream 1 takes 4 * 4 = 16 bytes from
    // offset 48, which fills the 64 bytes exactly.
    TwoStreamMesh()
    {
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatColor, 4};
        data.streams[0] = StreamInfo{1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.streams[1] = StreamInfo{1u << kShaderChannelColor, 48, 0, 4, 0};
        // Every byte differs from the others, so a stream copied from the wrong offset fails a
        // comparison.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        data.buffer = bytes.data();
        data.bufferSize = uint32_t(bytes.size());
        data.vertexCount = 4;
    }
    // The vertex data points into this vector, so a copied mesh would still refer to the bytes of
    // the mesh it was copied from.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64);
    VertexBufferData data;
};

ChannelBindings PositionAndColour()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 13);
    bindings.Bind(kShaderChannelColor, 14);
    return bindings;
}

using MetalBufferTest = MetalDrawTest;

TEST_F(MetalBufferTest, ADynamicStreamKeepsThreeCopiesAndDrawsTheLastMapped)
{
    VBO* vbo = Device().CreateVBO();
    MetalVBO& metal = *static_cast<MetalVBO*>(vbo);
    // The mode has to be set before SetVertexData, which reads it to decide how many copies to
    // make.
    vbo->SetStreamMode(1, kStreamModeDynamic);
    TwoStreamMesh mesh;
    vbo->SetVertexData(mesh.data);
    for (int copy = 0; copy < 3; ++copy)
        for (int stream = 0; stream < 2; ++stream)
        {
            ASSERT_NE(metal.GetVertexBuffer(copy, stream), nullptr) << copy << " " << stream;
            EXPECT_EQ(std::memcmp(metal.GetVertexBuffer(copy, stream)->Contents(),
                                  mesh.bytes.data() + mesh.data.streams[stream].offset,
                                  metal.GetVertexBuffer(copy, stream)->Length()),
                      0);
        }
    EXPECT_EQ(vbo->GetGpuMemorySize(), 4u * 12 + 4u * 4) << "one copy counted";

    MappedStream mapped;
    // A new mesh starts at copy 0, so the first map gives copy 1. The fourth map wraps past 0 and
    // leaves copy 1 current for the checks and the draw below.
    for (int expected : {1, 2, 0, 1})
    {
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 1));
        EXPECT_EQ(metal.GetCurrentCopy(), expected);
    }
    EXPECT_EQ(mapped.pointer, metal.GetVertexBuffer(1, 1)->Contents());
    EXPECT_EQ(mapped.stride, 4u);
    EXPECT_EQ(mapped.vertexCount, 4u);
    EXPECT_FALSE(vbo->IsStreamMapped(1));

    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    vbo->SetIndexData(IndexBufferData{indices, 6, 1});
    BindPrograms(nullptr, nullptr, nullptr);
    vbo->Draw(PositionAndColour(), 0, 6, kPrimitiveTriangles, 0, 4);
    ASSERT_NE(Encoder(), nullptr);
    // Stream 1 appears at encoder index 2, as index 0 holds the uniforms. Finding the buffer of
    // copy 1 there shows that the draw followed the last map.
    EXPECT_EQ(Encoder()->GetVertexBufferBinding(2).buffer.get(), metal.GetVertexBuffer(1, 1));
    Device().DeleteVBO(vbo);

    VBO* still = Device().CreateVBO();
    still->SetVertexData(mesh.data);
    EXPECT_EQ(static_cast<MetalVBO*>(still)->GetVertexBuffer(1, 0), nullptr) << "static meshes keep one copy";
    // With no dynamic stream, mapping goes back to copy 0 each time, the only one that has
    // buffers.
    ASSERT_TRUE(still->MapVertexStream(mapped, 0));
    EXPECT_EQ(static_cast<MetalVBO*>(still)->GetCurrentCopy(), 0);
    Device().DeleteVBO(still);
}

TEST_F(MetalBufferTest, ReservationsAdvanceByMultiplesOf64)
{
    DynamicRingSlotMetal slot;
    const uint64_t advances[][2] = {{100, 128}, {32, 64}, {64, 64}, {0, 0}, {65, 128}};
    uint64_t used = 0;
    // The advances add up to 384 bytes, so 1000 bytes hold the whole sequence and the loop sees
    // only the effect of the rounding.
    EnsureRingCapacityMetal(slot, 1000);
    for (const auto& c : advances)
    {
        EnsureRingCapacityMetal(slot, c[0]);
        slot.used += RoundRingBytesMetal(c[0]);
        used += c[1];
        EXPECT_EQ(slot.used, used) << c[0];
    }
    // A slot re-selected while its frame is in flight gets a new buffer.
    DynamicRingMetal ring;
    // The arguments are the frame being started and the last completed one. Frames 3, 6 and 9 are
    // three apart and so land on the same one of the ring's slots.
    BeginDynamicRingFrameMetal(ring, 3, 2);
    EnsureRingCapacityMetal(ring.Current(), 64);
    Mtl::Buffer* first = ring.Current().buffer.get();
    BeginDynamicRingFrameMetal(ring, 6, 2);
    EnsureRingCapacityMetal(ring.Current(), 64);
    EXPECT_NE(ring.Current().buffer.get(), first) << "frame 3 not completed at frame 6";
    Mtl::Buffer* second = ring.Current().buffer.get();
    // Frame 6, the slot's last user, is now completed, so its buffer may be written again.
    BeginDynamicRingFrameMetal(ring, 9, 6);
    EnsureRingCapacityMetal(ring.Current(), 64);
    EXPECT_EQ(ring.Current().buffer.get(), second) << "completed: reused";
    EXPECT_EQ(ring.current, 0);
}

TEST_F(MetalBufferTest, MissingBuffersSkipTheDraw)
{
    // Programs are bound so that only the absent buffers can stop the draws.
    BindPrograms(nullptr, nullptr, nullptr);
    VBO* vbo = Device().CreateVBO();
    TwoStreamMesh mesh;
    vbo->SetVertexData(mesh.data);
    ConsoleCapture console;
    vbo->Draw(PositionAndColour(), 0, 3, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(console.Text(), "") << "no index bytes: silent";
    const uint16_t indices[3] = {0, 1, 2};
    vbo->SetIndexData(IndexBufferData{indices, 3, 1});
    // Empty data drops the buffer but keeps the byte length, so the next Draw gets past its silent
    // check and reaches the message.
    vbo->SetIndexData(IndexBufferData{});
    vbo->Draw(PositionAndColour(), 0, 3, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(console.Count("metal: VB or IB is null\n"), 1) << "the index buffer went away";
    Device().DeleteVBO(vbo);

    VBO* empty = Device().CreateVBO();
    empty->DrawWithIndices(PositionAndColour(), indices, 3, kPrimitiveTriangles, 0, 3, 3);
    EXPECT_EQ(console.Count("metal: VB is null\n"), 1);
    MappedStream mapped;
    // Stream 0 is a valid number, so the call passes the range check and fails on the absent
    // buffer, with a message.
    EXPECT_FALSE(empty->MapVertexStream(mapped, 0));
    EXPECT_EQ(console.Count("metal: attempt to map null vertex buffer\n"), 1);
    Device().DeleteVBO(empty);
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives"), 0);
}

TEST_F(MetalBufferTest, QuadsAreExpandedIntoTheIndexRing)
{
    BindPrograms(nullptr, nullptr, nullptr);
    VBO* vbo = Device().CreateVBO();
    TwoStreamMesh mesh;
    vbo->SetVertexData(mesh.data);
    // The quad sits between nines, which lie outside the four vertices, so a wrong start offset
    // would show up in the expanded indices. Byte 4 is index 2, where the quad begins.
    const uint16_t quads[8] = {9, 9, 0, 1, 2, 3, 9, 9};
    vbo->SetIndexData(IndexBufferData{quads, 8, 1u << kPrimitiveQuads});
    vbo->Draw(PositionAndColour(), 4, 4, kPrimitiveQuads, 0, 4);
    const auto calls = Mtl::GetCallLog();
    // In Metal's numbering primitive type 3 is a triangle list and index type 0 is 16-bit.
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 6 indexType: 0"), 1);
    DynamicRingSlotMetal& slot = Device().GetDynamicIndexRing().Current();
    const uint16_t* expanded = static_cast<const uint16_t*>(slot.buffer->Contents());
    const uint16_t expected[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::memcmp(expanded, expected, sizeof(expected)), 0);
    EXPECT_EQ(slot.used, 12u) << "the quads' bytes, not rounded";
    EXPECT_EQ(Device().GetFrameStats().draw.triangles, 2);
    // Two quads asked from byte 8 of an 8-index buffer: one is there to read.
    vbo->Draw(PositionAndColour(), 8, 8, kPrimitiveQuads, 0, 4);
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 6 indexType: 0"), 2) << "only the converted quad";
    // The ring advances by the space reserved for both quads, 2 * 6 * 2 = 24 bytes, although only
    // one was converted and drawn.
    EXPECT_EQ(slot.used, 12u + 24u);

    const uint16_t strip[4] = {0, 1, 2, 3};
    vbo->DrawWithIndices(PositionAndColour(), strip, 4, kPrimitiveTriangleStrip, 0, 4, 4);
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 4 indexCount: 4 indexType: 0"), 1);
    // The strip's 8 bytes are rounded up to 64, unlike the quads before it, which brings the
    // offset to 100.
    EXPECT_EQ(slot.used, 12u + 24u + 64u);
    Device().DeleteVBO(vbo);
}

TEST_F(MetalBufferTest, DynamicChunksDrawByTopology)
{
    BindPrograms(nullptr, nullptr, nullptr);
    DynamicVBO& dynamic = *Device().GetDynamicVBO();
    EXPECT_EQ(&dynamic, Device().GetDynamicVBO());
    struct Case
    {
        DynamicVBO::RenderMode mode;
        uint32_t indices;
        const char* call; // null: nothing drawn
    };
    // The first number in each call is the Metal primitive type: 0 points, 1 lines, 3 triangles, 4
    // triangle strip. Four vertices drawn as a quad need 6 indices though the caller supplies
    // none, and an indexed mode with no indices draws nothing.
    const Case cases[] = {
        {DynamicVBO::kDrawTriangleStrip, 0, "drawPrimitives: 4 vertexStart: 0 vertexCount: 4"},
        {DynamicVBO::kDrawQuads, 0, "drawIndexedPrimitives: 3 indexCount: 6 indexType: 0"},
        {DynamicVBO::kDrawIndexedTriangles, 0, nullptr},
        {DynamicVBO::kDrawIndexedTriangles, 6, "drawIndexedPrimitives: 3 indexCount: 6 indexType: 0"},
        {DynamicVBO::kDrawIndexedLines, 4, "drawIndexedPrimitives: 1 indexCount: 4 indexType: 0"},
        {DynamicVBO::kDrawIndexedPoints, 4, "drawIndexedPrimitives: 0 indexCount: 4 indexType: 0"},
    };
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    for (const Case& c : cases)
    {
        // Cleared per case, so that a count of 1 cannot come from an earlier case's draw.
        Mtl::ClearCallLog();
        void* vertices = nullptr;
        uint16_t* indices = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(mask, 4, c.indices, c.mode, &vertices, &indices));
        ASSERT_NE(vertices, nullptr);
        // A vertex with both channels takes 12 + 4 = 16 bytes.
        std::memset(vertices, 0, 4 * 16);
        // The remainder keeps every index within the four vertices.
        for (uint32_t i = 0; i < c.indices; ++i)
            indices[i] = uint16_t(i % 4);
        // The order is fixed: get the chunk, fill it, release it with the counts really used, then
        // draw it.
        dynamic.ReleaseChunk(4, c.indices);
        dynamic.DrawChunk(PositionAndColour());
        if (c.call)
            EXPECT_EQ(Mtl::CountCalls(c.call), 1) << c.mode << " " << c.indices;
        else
        {
            EXPECT_EQ(Mtl::CountCalls("drawPrimitives"), 0);
            EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives"), 0);
        }
    }

    // More quads than the shared quad indices hold draw only those.
    Mtl::ClearCallLog();
    void* vertices = nullptr;
    // 65536 vertices make 16384 quads, or 98304 indices. The draw stops at 98280, which is 16380
    // quads and 65520 vertices. No index pointer is asked for, since quads use the shared indices.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 65536, 0, DynamicVBO::kDrawQuads, &vertices, nullptr));
    dynamic.ReleaseChunk(65536, 0);
    dynamic.DrawChunk(PositionAndColour());
    EXPECT_EQ(Mtl::CountCalls("drawIndexedPrimitives: 3 indexCount: 98280 indexType: 0"), 1);
}
} // namespace
