// Immediate geometry of the OpenGL ES 3.0 device: vertices collected between
// ImmediateBegin and ImmediateEnd are drawn from client memory when the
// batch is small, else from a pooled buffer, with the same preparation as
// every other draw. Long batches are drawn in pieces of whole primitives.

#include "GfxDeviceGLES30.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DataBufferPoolGLES30.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES30.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES20.h"
#include "Runtime/GraphicsDevice/GLES/ImmediateGeometryGLES30.h"
#include "Runtime/GraphicsDevice/GLES/VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>
#include <cstddef>

namespace
{
// Gathers vertices one call at a time and turns them into a draw. The normal, colour and texture
// coordinate calls only change a current vertex held in m_Immediate; ImmediateVertex sets its
// position and appends a copy of the whole, so attributes must be set before the vertex they
// belong to and carry over to later ones. ImmediateEnd prepares and issues the draw, unbinds its
// buffers and empties the array, leaving the mode and the current vertex as they were.
void SetCoordinateGLES30(float (&to)[3], float x, float y, float z)
{
    to[0] = x, to[1] = y, to[2] = z;
}

// Each quad takes six 16-bit indices, 12 bytes, for two triangles over its four vertices.
// ImmediateEnd makes this buffer at the first quad batch and keeps it, since the pattern is the
// same for every batch.
DataBufferGLES30* MakeQuadIndexBufferGLES30()
{
    constexpr int kQuads = ImmediateGeometryGLES30::kQuadBufferQuads;
    std::vector<uint16_t> indices(size_t(kQuads) * 6);
    FillQuadIndicesGLES(indices.data(), kQuads);
    const int32_t bytes = int32_t(indices.size() * sizeof(uint16_t));
    DataBufferGLES30* buffer = GetDataBufferPoolGLES30().Acquire(bytes, kDataBufferStaticIndex);
    buffer->Upload(bytes, indices.data());
    return buffer;
}
} // namespace

void GfxDeviceGLES30::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate->mode = type;
    m_Immediate->vertices.clear();
}

void GfxDeviceGLES30::ImmediateVertex(float x, float y, float z)
{
    ImmediateGeometryGLES30& immediate = *m_Immediate;
    // The check comes before the append, so a full batch is drawn without the new vertex, which
    // then starts the next piece.
    if (IsImmediateBatchFullGLES(immediate.vertices.size(), immediate.mode))
        FlushFullImmediateBatchGLES(*this, immediate);
    SetCoordinateGLES30(immediate.current.position, x, y, z);
    immediate.vertices.push_back(immediate.current);
}

void GfxDeviceGLES30::ImmediateNormal(float x, float y, float z)
{
    SetCoordinateGLES30(m_Immediate->current.normal, x, y, z);
}

void GfxDeviceGLES30::ImmediateColor(float r, float g, float b, float a)
{
    m_Immediate->current.color = ImmediateColorGLES(r, g, b, a);
}

void GfxDeviceGLES30::ImmediateTexCoordAll(float x, float y, float z)
{
    const int units = std::clamp(int(g_GraphicsCaps.maxTexCoords), 0, 32);
    for (int i = 0; i < units; ++i)
        SetCoordinateGLES30(m_Immediate->current.texCoords[i], x, y, z);
}

void GfxDeviceGLES30::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    SetCoordinateGLES30(m_Immediate->current.texCoords[unit], x, y, z);
}

void GfxDeviceGLES30::ImmediateEnd()
{
    ImmediateGeometryGLES30& immediate = *m_Immediate;
    const int n = int(immediate.vertices.size());
    // An empty batch leaves before any GL state or buffer is touched.
    if (n == 0)
        return;
    GlesFunctions& gl = Gl();
    const int mode = immediate.mode;
    const uint32_t bytes = uint32_t(n) * uint32_t(sizeof(ImmediateVertexGLES30));
    DataBufferGLES30* vertexBuffer = nullptr;
    if (bytes >= ImmediateGeometryGLES30::kClientMemoryLimit)
    {
        vertexBuffer = GetDataBufferPoolGLES30().Acquire(int32_t(bytes), kDataBufferDynamicVertex);
        vertexBuffer->UploadRange(0, int32_t(bytes), immediate.vertices.data());
    }
    if (mode == kPrimitiveQuads && !immediate.quadIndexBuffer)
        immediate.quadIndexBuffer = MakeQuadIndexBufferGLES30();

    // Set before BeforeDrawCall, which prepares the draw from the device state.
    m_State->hasVertexColor = 1;
    SetPrimitiveTypeGLES(mode == kPrimitiveQuads ? kPrimitiveTriangles : mode);
    BeforeDrawCall(true);
    DisableAllVertexAttribsGLES20();
    // glVertexAttribPointer captures the buffer bound here, so this must precede
    // SetImmediateAttributesGLES. With name 0 bound, the pointers are client addresses instead.
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer ? vertexBuffer->GetName() : 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mode == kPrimitiveQuads ? immediate.quadIndexBuffer->GetName() : 0);
    // With a vertex buffer bound, attribute pointers are offsets from its start, hence the null
    // base.
    const uint8_t* base = vertexBuffer ? nullptr : reinterpret_cast<const uint8_t*>(immediate.vertices.data());
    static_assert(offsetof(ImmediateVertexGLES30, texCoords) == 28, "the shared attribute layout");
    SetImmediateAttributesGLES(base, int(sizeof(ImmediateVertexGLES30)), 8);
    const int primitives = DrawImmediateGLES(mode, n);
    // A negative result is kept out of the frame statistics.
    if (primitives >= 0)
        GetFrameStats().AddDrawCall(primitives, n);
    if (mode == kPrimitiveQuads)
        immediate.quadIndexBuffer->MarkUsed();

    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllVertexAttribsGLES20();
    if (vertexBuffer)
    {
        // The buffer is marked and given back only after the draw that reads it has been issued.
        vertexBuffer->MarkUsed();
        vertexBuffer->Release();
    }
    immediate.vertices.clear();
}
