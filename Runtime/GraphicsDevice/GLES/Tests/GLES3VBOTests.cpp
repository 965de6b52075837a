// The OpenGL ES 3.0 device's vertex buffers: pooled storage, quads drawn as
// triangles, stream rotation while the GPU may read, and the rebuild from
// the kept copies after a lost context.

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES3VBO.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Sixteen positions, stride bytes apart, in stream 0 of vbo.
void SetPositionsGLES3VBOTest(VBO& vbo, const float* positions, uint32_t stride)
{
    VertexBufferData data;
    // Only the dimension is set. Stream, offset and format keep the defaults of VertexBufferData,
    // which the tests below see as floats read from stream 0.
    data.channels[kShaderChannelVertex].dimension = 3;
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = stride;
    data.buffer = reinterpret_cast<const uint8_t*>(positions);
    // The caller's array must hold this many bytes: 192 for a stride of 12 and 256 for a stride of
    // 16.
    data.bufferSize = 16 * stride;
    data.vertexCount = 16;
    vbo.SetVertexData(data);
}

// Sixteen positions (four quads) in stream 0 and 16 quad indices.
void FillQuadMeshGLES3VBOTest(VBO& vbo)
{
    // Only x varies and all points lie on one line, so the mesh covers no area. The tests using it
    // look at GL calls and buffers, not at pixels.
    float positions[16 * 3] = {};
    for (int i = 0; i < 16; ++i)
        positions[i * 3] = float(i);
    SetPositionsGLES3VBOTest(vbo, positions, 12);
    uint16_t indices[16];
    for (uint16_t i = 0; i < 16; ++i)
        indices[i] = i;
    // Positions and indices are locals that end with this function. The tests draw afterwards, so
    // the buffer must not depend on the caller's memory.
    IndexBufferData index;
    index.indices = indices;
    index.count = 16;
    vbo.SetIndexData(index);
}

ChannelBindings PositionOnlyGLES3VBOTest()
{
    ChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, kVertexCompVertex);
    return bindings;
}

// Checks the memory a filled mesh reports, then one draw of quads and one of triangles that starts
// partway into the indices.
TEST_F(GfxDeviceGLES30Test, VertexBuffersDrawQuadsAsTrianglesFromPooledStorage)
{
    if (!MakeDevice())
        return;
    VBO* vbo = Device().CreateVBO();
    ASSERT_NE(vbo, nullptr);
    FillQuadMeshGLES3VBOTest(*vbo);
    // Sixteen positions of 12 bytes and sixteen 2-byte indices, 224 bytes together.
    EXPECT_EQ(vbo->GetGpuMemorySize(), 16u * 12 + 32);
    const ChannelBindings bindings = PositionOnlyGLES3VBOTest();
    // Ten indices hold two whole quads, 10 / 4 = 2, and the last two are ignored. Two quads become
    // 2 * 6 = 12 triangle indices.
    auto calls = Record([&] { vbo->Draw(bindings, 0, 10, kPrimitiveQuads, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 12, 5123, "), 1u) << "10 indices make two quads";
    // The first number is an offset in bytes, not an index: 4 skips two 16-bit indices and reaches
    // GL unchanged as 0x4.
    calls = Record([&] { vbo->Draw(bindings, 4, 6, kPrimitiveTriangles, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 6, 5123, 0x4)"), 1u) << calls.back();
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    Device().DeleteVBO(vbo);
}

// A dynamic stream may be written in place as long as no draw has used it. Once drawn, it has to
// move to another buffer, because the GPU may still be reading the old one. This holds for mapped
// buffers and for the shadow copy alike.
TEST_F(GfxDeviceGLES30Test, MappingAStreamDrawnThisFrameMovesToTheNextSlot)
{
    if (!MakeDevice())
        return;
    for (const bool mapping : {true, false})
    {
        SCOPED_TRACE(mapping ? "mapping" : "shadow copy");
        const bool saved = g_GraphicsCaps.useBufferMapping;
        g_GraphicsCaps.useBufferMapping = mapping;
        GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
        // Set before the mesh is filled, so the stream's storage is dynamic from the start.
        vbo->SetStreamMode(0, kStreamModeDynamic);
        FillQuadMeshGLES3VBOTest(*vbo);
        // Well past the frames a fresh buffer counts as possibly in use.
        GetDataBufferPoolGLES30().EndFrame();
        GetDataBufferPoolGLES30().EndFrame();
        MappedStream mapped;
        // No draw has used the stream yet, so mapping it must stay in slot 0.
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        vbo->UnmapVertexStream(0);
        EXPECT_EQ(vbo->GetCurrentSlot(0), 0) << "not drawn yet: the same buffer";
        // This draw is what makes the next mapping move on; without it the slot would remain 0.
        vbo->Draw(PositionOnlyGLES3VBOTest(), 0, 6, kPrimitiveTriangles, 0, 16);
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        EXPECT_EQ(vbo->GetCurrentSlot(0), 1);
        ASSERT_NE(vbo->GetStreamBuffer(0, 1), nullptr);
        EXPECT_EQ(vbo->GetStreamBuffer(0, 1)->GetKind(), uint32_t(kDataBufferDynamicVertex));
        EXPECT_EQ(mapped.stride, 12u);
        EXPECT_EQ(mapped.vertexCount, 16u);
        // The whole stream is written, 16 vertices of 12 bytes, as the mapping now refers to a
        // different buffer.
        std::memset(mapped.pointer, 0, 16 * 12);
        vbo->UnmapVertexStream(0);
        EXPECT_FALSE(vbo->IsStreamMapped(0));
        EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
        Device().DeleteVBO(vbo);
        // Saved and restored within each round, so the second round also starts from the original
        // cap.
        g_GraphicsCaps.useBufferMapping = saved;
    }
}

// The mesh is filled once and never set again, so the rebuilt buffers and the draw at the end
// depend on the copies the buffer kept.
TEST_F(GfxDeviceGLES30Test, VertexBuffersAreRebuiltFromTheirCopiesAfterAContextLoss)
{
    if (!MakeDevice())
        return;
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
    FillQuadMeshGLES3VBOTest(*vbo);
    const uint32_t before = vbo->GetStreamBuffer(0, 0)->GetName();
    Device().RecreateResourcesAfterContextLoss();
    ASSERT_NE(vbo->GetStreamBuffer(0, 0), nullptr);
    // The context still exists in this test, so GL cannot give out a name that is in use. A
    // different name therefore shows that a new buffer was made while the old one was left alone.
    EXPECT_NE(vbo->GetStreamBuffer(0, 0)->GetName(), before) << "a new name, the old one not deleted";
    EXPECT_EQ(vbo->GetGpuMemorySize(), 16u * 12 + 32);
    // All sixteen quad indices are drawn, four quads of six triangle indices, so the index data
    // must have been rebuilt as well.
    const auto calls = Record([&] { vbo->Draw(PositionOnlyGLES3VBOTest(), 0, 16, kPrimitiveQuads, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 24, "), 1u);
    Device().DeleteVBO(vbo);
}

// What GL itself holds in a mesh's vertex array object: attribute 0's
// buffer and stride, and the element buffer.
struct VertexArrayContentsGLES3VBOTest
{
    // A failed query leaves its variable untouched, and -1 cannot be mistaken for a real name or
    // stride, nor for 0, which means no buffer.
    GLint positionBuffer = -1, positionStride = -1, elementBuffer = -1;
};

// The element buffer binding belongs to the vertex array, so it must be read while that is bound.
// The array buffer binding does not, so the buffer is asked for through attribute 0. Binding 0 at
// the end leaves the default array current, as the mesh draws do.
VertexArrayContentsGLES3VBOTest ReadVertexArrayGLES3VBOTest(const GLES3VBO& vbo)
{
    VertexArrayContentsGLES3VBOTest contents;
    GlesFunctions& gl = Gl();
    gl.glBindVertexArray(vbo.GetVertexArray());
    gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &contents.positionBuffer);
    gl.glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &contents.positionStride);
    gl.glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &contents.elementBuffer);
    gl.glBindVertexArray(0);
    return contents;
}

// Mesh draws go through a vertex array object that is only bound while its
// buffers and layout are the ones it was made from; each change behind it
// (a new layout, a rotated dynamic stream, new indices) points it again.
TEST_F(GfxDeviceGLES30Test, MeshDrawsKeepTheirVertexArrayInStepWithTheirBuffers)
{
    if (!MakeDevice())
        return;
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
    // Dynamic, so that mapping after a draw can move the stream to another buffer later in the
    // test.
    vbo->SetStreamMode(0, kStreamModeDynamic);
    FillQuadMeshGLES3VBOTest(*vbo);
    const ChannelBindings bindings = PositionOnlyGLES3VBOTest();
    const auto draw = [&] { return Record([&] { vbo->Draw(bindings, 0, 6, kPrimitiveTriangles, 0, 16); }); };
    // Compares what GL holds with the buffer of the current slot, so the same check serves before
    // and after the stream moves. For the indices it only asks that some buffer is attached.
    const auto expectPointsAtCurrentBuffers = [&](GLint stride) {
        const VertexArrayContentsGLES3VBOTest contents = ReadVertexArrayGLES3VBOTest(*vbo);
        EXPECT_EQ(contents.positionBuffer, GLint(vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0))->GetName()));
        EXPECT_EQ(contents.positionStride, stride);
        EXPECT_NE(contents.elementBuffer, 0);
    };

    // The vertex array is looked at after this first draw, which must have pointed its position
    // attribute.
    auto calls = draw();
    ASSERT_NE(vbo->GetVertexArray(), 0u);
    EXPECT_EQ(CountStartingWith(calls, "glVertexAttribPointer(0, 3, 5126, 0, 12, "), 1u);
    expectPointsAtCurrentBuffers(12);
    calls = draw();
    EXPECT_EQ(CountStartingWith(calls, "glVertexAttribPointer("), 0u) << "unchanged: only bound";
    EXPECT_EQ(CountStartingWith(calls, "glBindVertexArray("), 2u) << "bound for the draw, then the default again";
    GLint current = -1;
    Gl().glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &current);
    // With the default array current again, later code that binds an index buffer cannot change
    // the mesh's vertex array by accident.
    EXPECT_EQ(current, 0);

    // The stream moves to the next buffer while the GPU may read the last.
    MappedStream mapped;
    // The draws above have used slot 0, so this mapping moves the stream to slot 1. The vertex
    // array still points at the old buffer until the next draw.
    ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
    std::memset(mapped.pointer, 0, 16 * 12);
    vbo->UnmapVertexStream(0);
    ASSERT_EQ(vbo->GetCurrentSlot(0), 1);
    calls = draw();
    EXPECT_EQ(CountStartingWith(calls, "glVertexAttribPointer(0, 3, 5126, 0, 12, "), 1u) << "rotated stream";
    expectPointsAtCurrentBuffers(12);

    // A new layout on the same buffers: positions 16 bytes apart.
    const float positions[16 * 4] = {};
    // The vertex count stays at 16 and only the stride grows from 12 to 16, so a check of the
    // count alone would miss the change.
    SetPositionsGLES3VBOTest(*vbo, positions, 16);
    calls = draw();
    EXPECT_EQ(CountStartingWith(calls, "glVertexAttribPointer(0, 3, 5126, 0, 16, "), 1u) << "new stride";
    expectPointsAtCurrentBuffers(16);

    // The vertex array lives in one context: after a loss it is made anew.
    Device().RecreateResourcesAfterContextLoss();
    calls = draw();
    EXPECT_EQ(CountStartingWith(calls, "glGenVertexArrays("), 1u);
    expectPointsAtCurrentBuffers(16);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    Device().DeleteVBO(vbo);
}
} // namespace

namespace
{
// Takes a chunk of quads of positions, fills and releases it.
void FillQuadChunkGLES3VBOTest(DynamicVBO& dynamic, uint32_t quads)
{
    void* vertices = nullptr;
    // Four vertices per quad and no indices, so the index pointer may be null. Twenty quads take
    // 80 * 12 = 960 bytes.
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, quads * 4, 0, DynamicVBO::kDrawQuads, &vertices,
                                 nullptr));
    ASSERT_NE(vertices, nullptr);
    std::memset(vertices, 0, quads * 4 * 12);
    dynamic.ReleaseChunk(quads * 4, 0);
}

// Puts the global caps back when it goes out of scope, also when a failed assertion leaves the
// test early. It copies them on construction, so it must be declared before the first change.
struct CapsGuardGLES3VBOTest
{
    GraphicsCaps saved = g_GraphicsCaps;
    ~CapsGuardGLES3VBOTest() { g_GraphicsCaps = saved; }
};

// Goes through three ways to store a chunk: client memory for a small one, a pooled buffer filled
// at release, and a pooled buffer mapped while it is written. It ends with a chunk released empty.
TEST_F(GfxDeviceGLES30Test, DynamicChunksUseClientMemoryWhenSmallAndPooledBuffersWhenLarge)
{
    if (!MakeDevice())
        return;
    CapsGuardGLES3VBOTest guard;
    DynamicGLES3VBO& dynamic = static_cast<DynamicGLES3VBO&>(*Device().GetDynamicVBO());
    EXPECT_EQ(Device().GetDynamicVBO(), &dynamic) << "one per device";
    g_GraphicsCaps.useBufferMapping = true;
    g_GraphicsCaps.useBufferDataForUpdates = false;
    g_GraphicsCaps.disableDynamicBufferMapping = false;
    const ChannelBindings bindings = PositionOnlyGLES3VBOTest();

    // 80 positions (960 bytes) and 50 indices (100 bytes).
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 80, 50, DynamicVBO::kDrawIndexedTriangles, &vertices,
                                 &indices));
    std::memset(vertices, 0, 960);
    for (uint16_t i = 0; i < 48; ++i)
        indices[i] = i;
    dynamic.ReleaseChunk(80, 48);
    // Both parts are small enough to stay out of GL buffers, although mapping is allowed.
    EXPECT_EQ(dynamic.GetChunkVertexBuffer(), nullptr);
    EXPECT_EQ(dynamic.GetChunkIndexBuffer(), nullptr);
    auto calls = Record([&] { dynamic.DrawChunk(bindings); });
    // A pointer into client memory is only valid with no array buffer bound, so the draw has to
    // clear that binding.
    EXPECT_EQ(CountStartingWith(calls, "glBindBuffer(34962, 0)"), 2u) << "client memory";
    // Forty-eight of the fifty indices asked for were released, and only those are drawn.
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 48, 5123, 0x"), 1u);

    // Without mapping, the chunk is written to ordinary memory first, so its buffer is checked
    // only after the release.
    g_GraphicsCaps.useBufferMapping = false;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 167, 0, DynamicVBO::kDrawTriangleStrip, &vertices,
                                 nullptr));
    std::memset(vertices, 0, 2000);
    dynamic.ReleaseChunk(167, 0);
    ASSERT_NE(dynamic.GetChunkVertexBuffer(), nullptr) << "2,000 bytes are copied into a pooled buffer at unlock";
    EXPECT_EQ(dynamic.GetChunkVertexBuffer()->GetKind(), uint32_t(kDataBufferDynamicVertex));
    calls = Record([&] { dynamic.DrawChunk(bindings); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays(5, 0, 167)"), 1u);

    g_GraphicsCaps.useBufferMapping = true;
    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 100, 0, DynamicVBO::kDrawTriangleStrip, &vertices,
                                 nullptr));
    // This check comes before the release: with mapping on, the caller writes straight into the
    // pooled buffer, so it must exist already.
    ASSERT_NE(dynamic.GetChunkVertexBuffer(), nullptr) << "1,200 bytes are mapped";
    std::memset(vertices, 0, 1200);
    dynamic.ReleaseChunk(100, 0);
    calls = Record([&] { dynamic.DrawChunk(bindings); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawArrays(5, 0, 100)"), 1u);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));

    ASSERT_TRUE(dynamic.GetChunk(1u << kShaderChannelVertex, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertices,
                                 &indices));
    // Room was asked for but nothing is released, so drawing the chunk must not make a single GL
    // call.
    dynamic.ReleaseChunk(0, 0);
    EXPECT_TRUE(Record([&] { dynamic.DrawChunk(bindings); }).empty()) << "no vertices: nothing drawn";
}

// Chunks of quads carry no indices, so the dynamic buffer keeps its own. The larger chunk comes
// first, which lets the smaller one show that the same buffer is used again.
TEST_F(GfxDeviceGLES30Test, DynamicQuadsShareOneGrowingQuadIndexBuffer)
{
    if (!MakeDevice())
        return;
    DynamicVBO& dynamic = *Device().GetDynamicVBO();
    const DynamicGLES3VBO& gles3 = static_cast<const DynamicGLES3VBO&>(dynamic);
    const ChannelBindings bindings = PositionOnlyGLES3VBOTest();
    FillQuadChunkGLES3VBOTest(dynamic, 20);
    auto calls = Record([&] { dynamic.DrawChunk(bindings); });
    ASSERT_NE(gles3.GetQuadIndexBuffer(), nullptr);
    // Twenty quads need 20 * 6 = 120 indices of 2 bytes, 240 bytes.
    EXPECT_EQ(gles3.GetQuadIndexBuffer()->GetSize(), 240);
    EXPECT_EQ(CountStartingWith(calls, "glBufferData(34963, 240, "), 1u);
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 120, 5123, "), 1u);
    // Ten quads need the first 60 of the 120 indices already there, since the pattern for a quad
    // depends only on its position in the chunk.
    FillQuadChunkGLES3VBOTest(dynamic, 10);
    calls = Record([&] { dynamic.DrawChunk(bindings); });
    EXPECT_EQ(CountStartingWith(calls, "glBufferData"), 0u) << "10 quads reuse the buffer";
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 60, 5123, "), 1u);
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
