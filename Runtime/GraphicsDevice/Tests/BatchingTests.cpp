/*
 * Tests static and dynamic batching on the recording null device by comparing what reached its
 * buffers with values worked out by hand or by a plain loop. Each test opens a batch, adds meshes
 * and ends it, and then reads the drawn indices and vertices, the call log and the frame
 * statistics. The helpers build one set of vertices in two memory layouts and transform single
 * vertices for reference. Limits are tested by asking for small capacities and counting the
 * refusals written to the console.
 */
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullBuffers.h"
#include "Runtime/GraphicsDevice/Testing/RecordingNullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The log prints this mask as 0xb, the value that the expected GetChunk and DrawChunk lines
// contain.
const uint32_t kPosNormalUV =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

// Three tightly packed float groups of 12, 12 and 8 bytes, 32 in all. The offsets 0, 12 and 24 in
// OneStream and the reading back of drawn bytes both depend on this layout, so a new or moved
// field has to be followed there.
struct TestVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// Values depend on the seed and the index, so a vertex taken from the wrong place shows up. Seed
// 1, vertex 0 gives position (1, -0.5, 1), normal (0.25, 1, -0.5) and uv (0.1, 0.9).
std::vector<TestVertex> MakeVertices(int count, float seed)
{
    std::vector<TestVertex> vertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const float f = seed + float(i);
        vertices[i] = {{f, f * 0.5f - 1, 2 - f}, {0.25f * f, 1, -0.5f}, {f * 0.1f, 1 - f * 0.1f}};
    }
    return vertices;
}

// The mesh's vertices in one interleaved stream (position, normal, uv0).
VertexBufferData OneStream(const std::vector<TestVertex>& vertices)
{
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    data.streams[0] = {kPosNormalUV, 0, 0, sizeof(TestVertex), 0};
    // Only the pointer is stored, so the vector has to outlive the returned data and must not be
    // resized meanwhile.
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = uint32_t(vertices.size() * sizeof(TestVertex));
    data.vertexCount = uint32_t(vertices.size());
    return data;
}

// The same vertices split over two streams: positions, then normals and uvs.
struct TwoStreams
{
    explicit TwoStreams(const std::vector<TestVertex>& vertices)
    {
        const size_t n = vertices.size();
        // Positions take 12 bytes each, normals with uvs 20. Six vertices need 72 + 120 = 192
        // bytes, and the second stream starts at byte 72.
        bytes.resize(n * 12 + n * 20);
        for (size_t i = 0; i < n; ++i)
        {
            std::memcpy(&bytes[i * 12], vertices[i].position, 12);
            // With six vertices, the normal of vertex 1 lands at 72 + 20 = 92 and its uv 12 bytes
            // later, at 104.
            std::memcpy(&bytes[n * 12 + i * 20], vertices[i].normal, 12);
            std::memcpy(&bytes[n * 12 + i * 20 + 12], vertices[i].uv, 8);
        }
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelNormal] = {1, 0, kChannelFormatFloat, 3};
        data.channels[kShaderChannelTexCoord0] = {1, 12, kChannelFormatFloat, 2};
        data.streams[0] = {1u << kShaderChannelVertex, 0, 0, 12, 0};
        data.streams[1] = {(1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0), uint32_t(n * 12), 0, 20, 0};
        // The pointer leads into this object's own bytes, so it is taken after the resize, and the
        // object has to stay alive while data is in use.
        data.buffer = bytes.data();
        data.bufferSize = uint32_t(bytes.size());
        data.vertexCount = uint32_t(n);
    }
    std::vector<uint8_t> bytes;
    VertexBufferData data;
};

// What a plain loop writes for one vertex.
TestVertex Reference(const Matrix4x4f& m, const TestVertex& v)
{
    // Positions go through the point transform and normals through the vector transform. The
    // normals are not renormalised, so a batch that did so would not match.
    const Vector3f p = m.MultiplyPoint3(Vector3f(v.position[0], v.position[1], v.position[2]));
    const Vector3f n = m.MultiplyVector3(Vector3f(v.normal[0], v.normal[1], v.normal[2]));
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {v.uv[0], v.uv[1]}};
}

Matrix4x4f MakeMatrix(float angle, float x)
{
    Matrix4x4f m;
    // Sine and cosine of one angle give a unit quaternion, here a turn about y by twice the angle.
    // The scale differs per axis, so swapped axes show in the result.
    m.SetTRS(Vector3f(x, 2, -3), Quaternionf(0, std::sin(angle), 0, std::cos(angle)), Vector3f(1, 2, 0.5f));
    return m;
}

ChannelBindings DefaultBindings()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    return bindings;
}

// Reads the drawn bytes as TestVertex, so it suits only batches opened with kPosNormalUV.
std::vector<TestVertex> DrawnVertices(RecordingNullGfxDevice& device)
{
    return device.GetNullDynamicVBO().GetDrawnVerticesAs<TestVertex>();
}

// Positions and normals are computed and may differ in the last bits, so they are compared with a
// small tolerance. The uvs are only copied and must match exactly.
void ExpectVertexEq(const TestVertex& a, const TestVertex& b, size_t index)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(a.position[i], b.position[i]) << "vertex " << index;
        EXPECT_FLOAT_EQ(a.normal[i], b.normal[i]) << "vertex " << index;
    }
    EXPECT_EQ(a.uv[0], b.uv[0]) << "vertex " << index;
    EXPECT_EQ(a.uv[1], b.uv[1]) << "vertex " << index;
}
} // namespace

TEST(StaticBatching, StripPiecesAreStitchedIntoOneDraw)
{
    RecordingNullGfxDevice device;
    VBO* vbo = device.CreateVBO();
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6};
    const IndexBufferData data{indices, 7, 1u << kPrimitiveTriangleStrip};
    // Removes the CreateVBO line, so the log holds only what the batch does.
    device.ClearCalls();

    device.BeginStaticBatching(DefaultBindings(), kPrimitiveTriangleStrip);
    device.StaticBatchMesh(0, 3, data, 0, 3);
    device.StaticBatchMesh(3, 4, data, 6, 4); // from byte 6: indices 3..6
    // The stitched list repeats 2 to make the first piece even, then repeats 2 and 3 to join the
    // pieces. The second piece thus starts at position 6, an even place, which keeps its triangles
    // facing the same way.
    device.EndStaticBatching(*vbo, MakeMatrix(0.3f, 1), kUniformScaleTransform, 12345);

    const auto& drawn = static_cast<RecordingNullVBO*>(vbo)->GetLastDrawnIndices();
    // 3 + 1 (odd piece) + 2 (stitch) + 4.
    EXPECT_EQ(drawn, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(device.CountCalls("SetWorldMatrix"), 1);
    EXPECT_EQ(device.GetCalls().back(), "DrawWithIndices(0x2, 10, 1, 0, 7, 7)");
    const GfxDrawStats& stats = device.GetFrameStats().draw;
    EXPECT_EQ(stats.batches, 1);
    EXPECT_EQ(stats.batchedDrawCalls, 2);
    // A strip of 10 indices counts as 10 - 2 = 8 triangles, including the empty ones made by the
    // stitching. The 7 vertices are the 3 and 4 of the two pieces.
    EXPECT_EQ(stats.batchedTriangles, 8);
    EXPECT_EQ(stats.batchedVertices, 7);
    EXPECT_GE(stats.batchTime, 0);
    device.DeleteVBO(vbo);
}

TEST(StaticBatching, MeshPastTheIndexBufferIsRefusedAndTheBatchStillDraws)
{
    const uint32_t capacity = GfxDevice::GetStaticBatchIndexCapacity();
    ASSERT_EQ(capacity, 0xc000u);
    // Eight more indices than the batch can hold, so the first refusal below comes from the
    // batch's limit and not from the end of the source data.
    std::vector<uint16_t> indices(capacity + 8);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i % 1000);
    const IndexBufferData data{indices.data(), uint32_t(indices.size()), 1};

    RecordingNullGfxDevice device;
    VBO* vbo = device.CreateVBO();
    ConsoleCapture console;
    device.BeginStaticBatching(DefaultBindings(), kPrimitiveTriangles);
    // Leaves room for exactly three indices, the edge that the next two calls test from both
    // sides.
    device.StaticBatchMesh(0, 1000, data, 0, capacity - 3);
    device.StaticBatchMesh(0, 1000, data, 0, 6);       // 3 too many: refused
    device.StaticBatchMesh(0, 1000, data, 0, 3);       // fills it exactly
    device.StaticBatchMesh(0, 1000, data, 0, 3);       // nothing left
    // The offset is in bytes: capacity * 2 is index number capacity, after which only 8 of the 12
    // requested indices exist.
    device.StaticBatchMesh(0, 10, data, capacity * 2, 12); // past the index data given
    device.EndStaticBatching(*vbo, Matrix4x4f::Identity(), 0, 0);
    EXPECT_EQ(console.Count("Static batch mesh refused"), 3);
    // A full buffer shows that the refused meshes took no room and that both accepted ones were
    // kept.
    EXPECT_EQ(static_cast<RecordingNullVBO*>(vbo)->GetLastDrawnIndices().size(), size_t(capacity));
    EXPECT_EQ(device.GetFrameStats().draw.batchedDrawCalls, 2);

    // A strip piece counts its stitching: an odd piece of capacity - 5 takes
    // capacity - 4; a piece of 3 would need 3 + 2 + 1, one of 2 needs 2 + 2.
    console.Clear();
    device.BeginStaticBatching(DefaultBindings(), kPrimitiveTriangleStrip);
    // The capacity is even, so this length is odd and one index of padding is added, leaving four
    // free.
    device.StaticBatchMesh(0, 10, data, 0, capacity - 5);
    device.StaticBatchMesh(0, 10, data, 0, 3);
    EXPECT_EQ(console.Count("Static batch mesh refused"), 1);
    // This piece needs just those four, so it fits only if the refused one left no padding or
    // stitching behind.
    device.StaticBatchMesh(0, 10, data, 0, 2);
    device.EndStaticBatching(*vbo, Matrix4x4f::Identity(), 0, 0);
    EXPECT_EQ(static_cast<RecordingNullVBO*>(vbo)->GetLastDrawnIndices().size(), size_t(capacity));
    device.DeleteVBO(vbo);
}

TEST(DynamicBatching, QuadsAskForTriangleIndices)
{
    RecordingNullGfxDevice device;
    const std::vector<TestVertex> vertices = MakeVertices(8, 0);
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const IndexBufferData indices{quads, 8, 1u << kPrimitiveQuads};
    ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 8, 8, kPrimitiveQuads));
    // Eight quad indices are two quads, and each becomes two triangles, so the chunk is asked for
    // 8 / 4 * 6 = 12 indices.
    EXPECT_EQ(device.GetCalls().back(), "GetChunk(0xb, 8, 12, 6)");
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 8, indices, 0, 8);
    device.EndDynamicBatching(0);
    // A quad a b c d is written as a b c and a c d, so 4 5 6 7 becomes 4 5 6 4 6 7.
    EXPECT_EQ(device.GetNullDynamicVBO().GetDrawnIndices(),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(device.GetFrameStats().draw.batchedTriangles, 4) << "counted as the triangles drawn";
}

TEST(DynamicBatching, BatchedVerticesEqualAReferenceTransform)
{
    const std::vector<TestVertex> first = MakeVertices(4, 1);
    const std::vector<TestVertex> second = MakeVertices(6, 10);
    const uint16_t firstIndices[] = {0, 1, 2, 2, 1, 3};
    // The two 9s stand before the part that is drawn and would show up in the result if the byte
    // offset were ignored. Byte 4 is index number 2.
    const uint16_t secondIndices[] = {9, 9, 1, 2, 3, 3, 4, 5}; // the mesh draws from index byte 4, vertex 1
    const Matrix4x4f m1 = MakeMatrix(0.4f, 3), m2 = MakeMatrix(-1.1f, -2);
    TwoStreams split(second);

    // The single-stream layout goes through Core's kernels, the split one
    // through the per-channel path; both must give the plain loop's result.
    for (bool splitSecond : {false, true})
    {
        SCOPED_TRACE(splitSecond ? "split layout" : "interleaved layout");
        // A new device for each layout, so the log and the statistics compared below start empty.
        RecordingNullGfxDevice device;
        ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 16, 16, kPrimitiveTriangles));
        device.DynamicBatchMesh(m1, OneStream(first), 0, 4, IndexBufferData{firstIndices, 6, 1}, 0, 6);
        device.DynamicBatchMesh(m2, splitSecond ? split.data : OneStream(second), 1, 5,
                                IndexBufferData{secondIndices, 8, 1}, 4, 6);
        device.EndDynamicBatching(kNoScaleTransform);

        const std::vector<TestVertex> drawn = DrawnVertices(device);
        // Four vertices of the first mesh and five of the second, whose vertex 0 is left out.
        ASSERT_EQ(drawn.size(), 9u);
        for (size_t i = 0; i < 4; ++i)
            ExpectVertexEq(drawn[i], Reference(m1, first[i]), i);
        // The second mesh starts at its vertex 1 and lands behind the first four, so drawn vertex
        // 4 must match second[1].
        for (size_t i = 0; i < 5; ++i)
            ExpectVertexEq(drawn[4 + i], Reference(m2, second[1 + i]), 4 + i);
        // Second mesh: index - first vertex (1) + vertices already there (4).
        EXPECT_EQ(device.GetNullDynamicVBO().GetDrawnIndices(),
                  (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 7, 8}));
        // The whole log is compared, so an extra call fails too. The chunk is asked for with 16
        // and 16 but released with the 9 and 12 in use, and the world matrix is the identity
        // because the vertices are already transformed.
        EXPECT_EQ(device.GetCallsText(), "GetChunk(0xb, 16, 16, 0)\n"
                                         "ReleaseChunk(9, 12)\n"
                                         "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])\n"
                                         "SetNormalizationBackface(0, 0)\n"
                                         "BeforeDrawCall(0, properties 0)\n"
                                         "DrawChunk(0x2, 0xb, 9, 12, 0)");
        const GfxDrawStats& stats = device.GetFrameStats().draw;
        EXPECT_EQ(stats.batches, 1);
        EXPECT_EQ(stats.batchedDrawCalls, 2);
        EXPECT_EQ(stats.batchedTriangles, 4);
        EXPECT_EQ(stats.batchedVertices, 9);
        // Two meshes went in and one draw came out: batchedDrawCalls counts the meshes, drawCalls
        // the real draws.
        EXPECT_EQ(stats.drawCalls, 1);
    }
}

TEST(DynamicBatching, MeshPastTheCapacityAskedForIsRefused)
{
    const std::vector<TestVertex> vertices = MakeVertices(4, 0);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    const IndexBufferData indexData{indices, 6, 1};
    RecordingNullGfxDevice device;
    ConsoleCapture console;
    ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 6, 9, kPrimitiveTriangles));
    // Takes 4 of the 6 vertices and 6 of the 9 indices, leaving room for 2 and 3. The calls below
    // each break one limit, up to the last.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 4, indexData, 0, 6);
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 4, indexData, 0, 6); // 8 > 6 vertices
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 2, indexData, 0, 6); // 12 > 9 indices
    // Vertices 3 and 4 are asked for, but the mesh ends at vertex 3.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 3, 2, indexData, 0, 3); // past the mesh
    // Byte 8 is index number 4, so three indices from there would need 7 where the mesh has 6.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 2, indexData, 8, 3); // past its indices
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 2, indexData, 0, 3); // fits
    device.EndDynamicBatching(0);
    EXPECT_EQ(console.Count("Dynamic batch mesh refused"), 4);
    // Four and two vertices from the accepted meshes; the four refused calls added none.
    EXPECT_EQ(device.GetNullDynamicVBO().GetChunkVertices(), 6u);
    EXPECT_EQ(device.GetNullDynamicVBO().GetDrawnIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6}));
    EXPECT_EQ(device.GetFrameStats().draw.batchedDrawCalls, 2);
    EXPECT_EQ(device.CountCalls("DrawChunk"), 1) << "the batch still draws";
}

TEST(DynamicBatching, StripPiecesAreRebasedAndStitched)
{
    const std::vector<TestVertex> vertices = MakeVertices(7, 0);
    const uint16_t indices[] = {0, 1, 2, 3, 4, 5, 6};
    RecordingNullGfxDevice device;
    // Strip pieces need room for stitching, so the caller asks for 3 + 1 + 2 + 4 = 10 indices and
    // not just the 7 of the pieces.
    ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 7, 10, kPrimitiveTriangleStrip));
    EXPECT_EQ(device.GetCalls().back(), "GetChunk(0xb, 7, 10, 3)");
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 3, IndexBufferData{indices, 7, 2}, 0, 3);
    // Byte 6 is index number 3. Its value 3 becomes 3 - 3 + 3 = 3, less the first vertex and plus
    // the vertices already there, so the result equals the static strip's list.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 3, 4, IndexBufferData{indices, 7, 2}, 6, 4);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.GetNullDynamicVBO().GetDrawnIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    EXPECT_EQ(device.GetFrameStats().draw.batchedTriangles, 8);
}

TEST(DynamicBatching, SpriteVerticesGetTheirColourAndOffsetIndices)
{
    struct Sprite
    {
        float position[3];
        float uv[2];
    };
    struct Out
    {
        float position[3];
        uint8_t color[4];
        float uv[2];
    };
    // Both structs stand for raw bytes that are handed over or read back, so they must have no
    // padding: 12 + 8 = 20 going in, and 24 with the four colour bytes coming out.
    static_assert(sizeof(Sprite) == 20 && sizeof(Out) == 24);
    const Sprite sprite[] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}};
    const uint16_t indices[] = {0, 1, 2};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const Matrix4x4f m = MakeMatrix(0.7f, 5);

    RecordingNullGfxDevice device;
    ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), mask, 6, 6, kPrimitiveTriangles));
    device.DynamicBatchVertices(m, sprite, 3, indices, 3, int(0x80402010));
    // The same sprite again: its vertices land at 3 to 5, and its indices 0 1 2 must come out as 3
    // 4 5.
    device.DynamicBatchVertices(m, sprite, 3, indices, 3, int(0x80402010));
    device.EndDynamicBatching(0);

    const std::vector<uint8_t>& bytes = device.GetNullDynamicVBO().GetDrawnVertices();
    ASSERT_EQ(bytes.size(), 6 * sizeof(Out));
    for (size_t i = 0; i < 6; ++i)
    {
        Out out;
        std::memcpy(&out, &bytes[i * sizeof(Out)], sizeof(Out));
        // Six drawn vertices come from three source ones, so vertex 4 is checked against
        // sprite[1].
        const Sprite& in = sprite[i % 3];
        const Vector3f p = m.MultiplyPoint3(Vector3f(in.position[0], in.position[1], in.position[2]));
        EXPECT_FLOAT_EQ(out.position[0], p.x);
        EXPECT_FLOAT_EQ(out.position[1], p.y);
        EXPECT_FLOAT_EQ(out.position[2], p.z);
        // The packed colour 0x80402010 is stored lowest byte first, so byte 0 is 0x10 and byte 3
        // is 0x80.
        EXPECT_EQ(out.color[0], 0x10);
        EXPECT_EQ(out.color[3], 0x80);
        EXPECT_EQ(out.uv[0], in.uv[0]);
        EXPECT_EQ(out.uv[1], in.uv[1]);
    }
    EXPECT_EQ(device.GetNullDynamicVBO().GetDrawnIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

    // A mask that cannot hold sprite vertices refuses them.
    ConsoleCapture console;
    // This mask has a normal and no colour, so opening the batch succeeds and the refusal comes
    // only when the sprite is added.
    ASSERT_TRUE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 6, 6, kPrimitiveTriangles));
    device.DynamicBatchVertices(m, sprite, 3, indices, 3, 0);
    device.EndDynamicBatching(0);
    EXPECT_EQ(console.Count("Dynamic batch vertices refused"), 1);
}

TEST(DynamicBatching, UnlockableChunkBatchesAndDrawsNothing)
{
    const std::vector<TestVertex> vertices = MakeVertices(3, 0);
    const uint16_t indices[] = {0, 1, 2};
    RecordingNullGfxDevice device;
    // Set before the batch begins, because the chunk is asked for in BeginDynamicBatching.
    device.GetNullDynamicVBO().SetRefuseChunks(true);
    EXPECT_FALSE(device.BeginDynamicBatching(DefaultBindings(), kPosNormalUV, 3, 3, kPrimitiveTriangles));
    // Adding and ending after a failed begin are called on purpose: both must do nothing, so a
    // caller that ignores the result draws nothing.
    device.DynamicBatchMesh(Matrix4x4f::Identity(), OneStream(vertices), 0, 3, IndexBufferData{indices, 3, 1}, 0, 3);
    device.EndDynamicBatching(0);
    // No chunk was obtained, so none may be released.
    EXPECT_EQ(device.CountCalls("ReleaseChunk"), 0);
    EXPECT_EQ(device.CountCalls("DrawChunk"), 0);
    EXPECT_EQ(device.GetFrameStats().draw.batches, 0);
}
