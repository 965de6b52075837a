// The OpenGL ES 3.0 device's vertex buffers: pooled storage, quads drawn as
// triangles, stream rotation while the GPU may read, and the rebuild from
// the kept copies after a lost context.

#include "GfxDeviceGLES30TestFixture.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/GLES3VBO.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Sixteen positions (four quads) in stream 0 and 16 quad indices.
void FillQuadMeshGLES3VBOTest(VBO& vbo)
{
    float positions[16 * 3] = {};
    for (int i = 0; i < 16; ++i)
        positions[i * 3] = float(i);
    VertexBufferData data;
    data.channels[kShaderChannelVertex].dimension = 3;
    data.streams[0].channelMask = 1u << kShaderChannelVertex;
    data.streams[0].stride = 12;
    data.buffer = reinterpret_cast<const uint8_t*>(positions);
    data.bufferSize = sizeof(positions);
    data.vertexCount = 16;
    vbo.SetVertexData(data);
    uint16_t indices[16];
    for (uint16_t i = 0; i < 16; ++i)
        indices[i] = i;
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

TEST_F(GfxDeviceGLES30Test, VertexBuffersDrawQuadsAsTrianglesFromPooledStorage)
{
    if (!MakeDevice())
        return;
    VBO* vbo = Device().CreateVBO();
    ASSERT_NE(vbo, nullptr);
    FillQuadMeshGLES3VBOTest(*vbo);
    EXPECT_EQ(vbo->GetGpuMemorySize(), 16u * 12 + 32);
    const ChannelBindings bindings = PositionOnlyGLES3VBOTest();
    auto calls = Record([&] { vbo->Draw(bindings, 0, 10, kPrimitiveQuads, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 12, 5123, "), 1u) << "10 indices make two quads";
    calls = Record([&] { vbo->Draw(bindings, 4, 6, kPrimitiveTriangles, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 6, 5123, 0x4)"), 1u) << calls.back();
    EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
    Device().DeleteVBO(vbo);
}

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
        vbo->SetStreamMode(0, kStreamModeDynamic);
        FillQuadMeshGLES3VBOTest(*vbo);
        // Well past the frames a fresh buffer counts as possibly in use.
        GetDataBufferPoolGLES30().EndFrame();
        GetDataBufferPoolGLES30().EndFrame();
        MappedStream mapped;
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        vbo->UnmapVertexStream(0);
        EXPECT_EQ(vbo->GetCurrentSlot(0), 0) << "not drawn yet: the same buffer";
        vbo->Draw(PositionOnlyGLES3VBOTest(), 0, 6, kPrimitiveTriangles, 0, 16);
        ASSERT_TRUE(vbo->MapVertexStream(mapped, 0));
        EXPECT_EQ(vbo->GetCurrentSlot(0), 1);
        ASSERT_NE(vbo->GetStreamBuffer(0, 1), nullptr);
        EXPECT_EQ(vbo->GetStreamBuffer(0, 1)->GetKind(), uint32_t(kDataBufferDynamicVertex));
        EXPECT_EQ(mapped.stride, 12u);
        EXPECT_EQ(mapped.vertexCount, 16u);
        std::memset(mapped.pointer, 0, 16 * 12);
        vbo->UnmapVertexStream(0);
        EXPECT_FALSE(vbo->IsStreamMapped(0));
        EXPECT_EQ(Gl().glGetError(), GLenum(GL_NO_ERROR));
        Device().DeleteVBO(vbo);
        g_GraphicsCaps.useBufferMapping = saved;
    }
}

TEST_F(GfxDeviceGLES30Test, VertexBuffersAreRebuiltFromTheirCopiesAfterAContextLoss)
{
    if (!MakeDevice())
        return;
    GLES3VBO* vbo = static_cast<GLES3VBO*>(Device().CreateVBO());
    FillQuadMeshGLES3VBOTest(*vbo);
    const uint32_t before = vbo->GetStreamBuffer(0, 0)->GetName();
    Device().RecreateResourcesAfterContextLoss();
    ASSERT_NE(vbo->GetStreamBuffer(0, 0), nullptr);
    EXPECT_NE(vbo->GetStreamBuffer(0, 0)->GetName(), before) << "a new name, the old one not deleted";
    EXPECT_EQ(vbo->GetGpuMemorySize(), 16u * 12 + 32);
    const auto calls = Record([&] { vbo->Draw(PositionOnlyGLES3VBOTest(), 0, 16, kPrimitiveQuads, 0, 16); });
    EXPECT_EQ(CountStartingWith(calls, "glDrawElements(4, 24, "), 1u);
    Device().DeleteVBO(vbo);
}
} // namespace
