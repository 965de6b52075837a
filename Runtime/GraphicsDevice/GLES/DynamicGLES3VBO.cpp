/*
 * Streams the geometry of one draw at a time. A caller takes a chunk with GetChunk, fills it,
 * closes it with ReleaseChunk and can then draw it until the next GetChunk, which gives back the
 * previous chunk's buffers. A part with data sits either in a pooled buffer or in a client vector,
 * and a null buffer pointer tells DrawChunk to read the vector. The quad index buffer is separate
 * and survives from chunk to chunk.
 */
#include "DynamicGLES3VBO.h"

#include "DataBufferGLES30.h"
#include "DataBufferPoolGLES30.h"
#include "DeviceStateGLES30.h"
#include "GfxDeviceGLES30.h"
#include "ImmediateGeometryGLES20.h"
#include "VertexAttributesGLES20.h"

#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

#include <algorithm>

namespace
{
constexpr uint32_t kClientMemoryLimitGLES30 = 1024;
// With explicit flushing only the ranges passed to FlushRange are sure to reach the buffer, so
// ReleaseChunk must flush before it unmaps. Unsynchronised mapping does not wait for earlier
// draws, so the buffer must not be one the GPU still reads.
constexpr GLbitfield kChunkMapAccessGLES30 =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

// Rounds up to a multiple of 64 by clearing the low six bits: 100 gives 128, 64 stays 64, and 0
// stays 0, so an empty part still counts as empty.
uint32_t RoundUp64GLES30(uint32_t bytes)
{
    return (bytes + 63u) & ~63u;
}

void ReleaseDynamicBufferGLES30(DataBufferGLES30*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// Deletes the record instead of calling Release. The GL name is dropped first because it belongs
// to a context that no longer exists.
void ForgetDynamicBufferGLES30(DataBufferGLES30*& buffer)
{
    if (!buffer)
        return;
    buffer->ForgetName();
    KELTO_DELETE(buffer, kMemGfxDevice);
    buffer = nullptr;
}
} // namespace

DynamicGLES3VBO::DynamicGLES3VBO(GfxDeviceGLES30& device) : m_Device(device) {}

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    FreeChunkBuffers();
}

// A chunk that was taken but never closed is still mapped here, so it is unmapped before its
// buffer is given up.
void DynamicGLES3VBO::ReleaseChunkBuffers()
{
    if (m_VertexMapped)
        m_VertexBuffer->Unmap();
    if (m_IndexMapped)
        m_IndexBuffer->Unmap();
    m_VertexMapped = m_IndexMapped = false;
    ReleaseDynamicBufferGLES30(m_VertexBuffer);
    ReleaseDynamicBufferGLES30(m_IndexBuffer);
}

void DynamicGLES3VBO::FreeChunkBuffers()
{
    ReleaseChunkBuffers();
    ReleaseDynamicBufferGLES30(m_QuadIndexBuffer);
}

void DynamicGLES3VBO::ForgetChunkBuffers()
{
    // The mappings went with the context, so the flags are cleared without calling Unmap.
    m_VertexMapped = m_IndexMapped = false;
    ForgetDynamicBufferGLES30(m_VertexBuffer);
    ForgetDynamicBufferGLES30(m_IndexBuffer);
    ForgetDynamicBufferGLES30(m_QuadIndexBuffer);
}

// A part of zero size leaves its out pointer unwritten. When the result is false, *outVertices may
// already point into a mapping that has been undone, so neither output may be used.
bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, uint16_t** outIndices)
{
    ReleaseChunkBuffers();
    m_Vertices.clear();
    m_Indices.clear();
    const uint32_t vertexBytes = RoundUp64GLES30(GetVertexStride(channelMask) * maxVertices);
    const uint32_t indexBytes = RoundUp64GLES30(2 * maxIndices);
    const bool mapping = g_GraphicsCaps.useBufferMapping && !g_GraphicsCaps.disableDynamicBufferMapping;
    const bool preferBuffers = g_GraphicsCaps.useBufferDataForUpdates;
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    // The limit is tested on the rounded size: 50 vertices of 20 bytes are 1000 bytes, round to
    // 1024 and are mapped. preferBuffers matters only when mapping is on.
    if (mapping && vertexBytes > 0 && (vertexBytes >= kClientMemoryLimitGLES30 || preferBuffers))
    {
        m_VertexBuffer = pool.Acquire(int32_t(vertexBytes), kDataBufferDynamicVertex);
        void* pointer = m_VertexBuffer->Map(0, int32_t(vertexBytes), kChunkMapAccessGLES30);
        if (!pointer)
        {
            ReleaseChunkBuffers();
            return false;
        }
        m_VertexMapped = true;
        if (outVertices)
            *outVertices = pointer;
    }
    else if (vertexBytes > 0)
    {
        m_Vertices.resize(vertexBytes);
        if (outVertices)
            *outVertices = m_Vertices.data();
    }
    if (mapping && indexBytes > 0 && (indexBytes >= kClientMemoryLimitGLES30 || preferBuffers))
    {
        m_IndexBuffer = pool.Acquire(int32_t(indexBytes), kDataBufferDynamicIndex);
        void* pointer = m_IndexBuffer->Map(0, int32_t(indexBytes), kChunkMapAccessGLES30);
        if (!pointer)
        {
            // The vertex part may already be mapped at this point, and this call unmaps and
            // releases it too.
            ReleaseChunkBuffers();
            return false;
        }
        m_IndexMapped = true;
        if (outIndices)
            *outIndices = static_cast<uint16_t*>(pointer);
    }
    else if (indexBytes > 0)
    {
        m_Indices.resize(indexBytes / 2);
        if (outIndices)
            *outIndices = m_Indices.data();
    }
    MarkChunkTaken(channelMask, mode);
    return true;
}

void DynamicGLES3VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    // Rounded as in GetChunk, so the range stays inside what was mapped or allocated as long as
    // the actual counts do not exceed the requested ones.
    const uint32_t vertexBytes = RoundUp64GLES30(m_LastChunkStride * actualVertices);
    const uint32_t indexBytes = RoundUp64GLES30(2 * actualIndices);
    DataBufferPoolGLES30& pool = GetDataBufferPoolGLES30();
    if (m_VertexMapped)
    {
        if (vertexBytes > 0)
            m_VertexBuffer->FlushRange(0, int32_t(vertexBytes));
        m_VertexBuffer->Unmap();
        m_VertexMapped = false;
    }
    else if (m_LastChunkStride * actualVertices >= kClientMemoryLimitGLES30 &&
             vertexBytes <= m_Vertices.size())
    {
        // Reached only without a mapping. Here the limit is tested on the unrounded size, so 1000
        // bytes stay in client memory, and the second test keeps the upload from reading past the
        // end of the vector.
        m_VertexBuffer = pool.Acquire(int32_t(vertexBytes), kDataBufferDynamicVertex);
        m_VertexBuffer->UploadRange(0, int32_t(vertexBytes), m_Vertices.data());
    }
    if (m_IndexMapped)
    {
        if (indexBytes > 0)
            m_IndexBuffer->FlushRange(0, int32_t(indexBytes));
        m_IndexBuffer->Unmap();
        m_IndexMapped = false;
    }
    else if (2 * actualIndices >= kClientMemoryLimitGLES30 && indexBytes / 2 <= m_Indices.size())
    {
        m_IndexBuffer = pool.Acquire(int32_t(indexBytes), kDataBufferDynamicIndex);
        m_IndexBuffer->UploadRange(0, int32_t(indexBytes), m_Indices.data());
    }
    MarkChunkReleased(actualVertices, actualIndices);
}

void DynamicGLES3VBO::PrepareQuadIndices(uint32_t quads)
{
    // A quad takes six 16-bit indices, or 12 bytes, so 100 quads need 1200. A larger buffer serves
    // as it is, because a smaller draw uses only its start.
    const int32_t bytes = int32_t(quads * 12);
    if (m_QuadIndexBuffer && m_QuadIndexBuffer->GetSize() >= bytes && m_QuadIndexBuffer->HasStorage())
        return;
    std::vector<uint16_t> indices(size_t(quads) * 6);
    FillQuadIndicesGLES(indices.data(), int(quads));
    // A buffer still in use is exchanged for another one; an idle one is refilled in place at the
    // new size.
    if (m_QuadIndexBuffer && m_QuadIndexBuffer->IsInUse())
        ReleaseDynamicBufferGLES30(m_QuadIndexBuffer);
    if (!m_QuadIndexBuffer)
        m_QuadIndexBuffer = GetDataBufferPoolGLES30().Acquire(bytes, kDataBufferStaticIndex);
    m_QuadIndexBuffer->Upload(bytes, indices.data());
}

void DynamicGLES3VBO::DrawChunk(const ChannelBindings& channels)
{
    const uint32_t vertices = m_LastChunkVertices;
    const uint32_t indices = m_LastChunkIndices;
    if (m_IsLocked || m_LastChunkChannels == 0 || vertices == 0)
        return;
    const RenderMode mode = m_LastRenderMode;
    if (mode == kDrawQuads)
        PrepareQuadIndices(vertices / 4);

    // The fixed layout: present channels in order at their default sizes.
    ChannelArraysGLES20 arrays;
    // With a vertex buffer bound, attribute pointers are byte offsets from zero; without one they
    // are addresses in the client vector.
    const uint8_t* base = m_VertexBuffer ? nullptr : m_Vertices.data();
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_LastChunkChannels & (1u << c)))
            continue;
        arrays.pointers[c] = base + offset;
        arrays.strides[c] = int(m_LastChunkStride);
        arrays.counts[c] = c == kShaderChannelColor ? 4 : GetVertexChannelDefaultDimension(c);
        arrays.types[c] = c == kShaderChannelColor ? GL_UNSIGNED_BYTE : GL_FLOAT;
        offset += uint32_t(GetVertexChannelDefaultSize(c));
    }
    static constexpr int kPrimitiveOfModeGLES30[7] = {kPrimitiveTriangles, kPrimitiveTriangleStrip,
                                                      kPrimitiveTriangles, kPrimitiveTriangleStrip,
                                                      kPrimitiveLines,     kPrimitivePoints,
                                                      kPrimitiveTriangles};
    if (uint32_t(mode) < 7)
        SetPrimitiveTypeGLES(kPrimitiveOfModeGLES30[mode]);
    m_Device.GetState().hasVertexColor = channels.sourceOf[kVertexCompColor] == kShaderChannelColor;
    m_Device.BeforeDrawCall(false);
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer ? m_VertexBuffer->GetName() : 0);
    SetVertexAttributesGLES20(m_Device, channels, arrays, channels.sourceMask & ~m_LastChunkChannels);
    // Each attribute pointer keeps the buffer that was bound when it was set, so this binding can
    // go before the draw. The element binding below is read by the draw itself and must stay until
    // after it.
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);

    const DataBufferGLES30* indexBuffer = mode == kDrawQuads ? m_QuadIndexBuffer : m_IndexBuffer;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->GetName() : 0);
    const void* indexPointer = indexBuffer ? nullptr : (m_Indices.empty() ? nullptr : m_Indices.data());
    const int primitives = DrawDynamicChunkGLES(mode, vertices, indices, vertices / 4, indexPointer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (m_VertexBuffer)
        m_VertexBuffer->MarkUsed();
    if (mode == kDrawQuads && m_QuadIndexBuffer)
        m_QuadIndexBuffer->MarkUsed();
    else if (m_IndexBuffer)
        m_IndexBuffer->MarkUsed();
    m_Device.GetFrameStats().AddDrawCall(primitives, int(vertices));
}
