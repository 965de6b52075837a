/*
 * Keeps a mesh's vertices and 16-bit indices ready for glDrawElements, in GL buffer objects or in
 * client memory. Setting data refreshes the kept copy, chooses where the data lives and uploads it
 * if needed. Draw and DrawWithIndices work out a vertex buffer, an index buffer and an index
 * pointer, then meet in DrawBuffered, which points the attributes, runs the device's preparation
 * and issues the call. There a buffer name of 0 means client memory. Mapping hands out the CPU
 * copy and unmapping uploads it, so the two calls must be paired.
 */
#include "GLES2VBO.h"

#include "VertexAttributesGLES20.h"
#include "Runtime/GraphicsDevice/GLES/PreparedDrawGLES.h"

#include "Runtime/GraphicsDevice/GLES/DrawPreparationGLES.h"
#include "Runtime/GraphicsDevice/GLES/DynamicGLES2VBO.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include "Platform/Gles/GlesFunctions.h"

#include <cstring>

GLES2VBO::GLES2VBO(GfxDeviceGLES20& device) : m_Device(device) {}

GLES2VBO::~GLES2VBO()
{
    ReleaseGpuBuffers();
}

const void* GLES2VBO::AllocationKey(uint32_t name) const
{
    // External allocations are tracked by pointer, so a GL name is turned into one by setting two
    // high bits: name 5 becomes 0xC0000005. Registering and unregistering must both use this key
    // or they would not match.
    return reinterpret_cast<const void*>(uintptr_t(name) | uintptr_t(0xC0000000u));
}

int GLES2VBO::GetVertexBufferCount() const
{
    return (m_VertexBuffers[0] != 0) + (m_VertexBuffers[1] != 0) + (m_VertexBuffers[2] != 0);
}

void GLES2VBO::SetVertexData(const VertexBufferData& data)
{
    // The old size must be read before CopyAllStreams replaces the copy. Only growth asks for new
    // storage: going from 600 to 800 bytes does, going from 800 to 600 fits in the buffers already
    // there.
    const uint32_t oldSize = GetDataSize();
    CopyAllStreams(data);
    m_ArraysValid = false;
    UploadVertices(GetDataSize() > oldSize);
}

void GLES2VBO::DropVertexCopy()
{
    // Client-memory draws read the copy and maps of these streams write into it, so either keeps
    // it alive. Once it is freed, RecreateGpuBuffers has nothing to restore the vertices from.
    if (m_VertexDataInGL && !IsUsingStreamMode(kStreamModeDynamic) && !IsUsingStreamMode(kStreamModeWritePersist))
        FreeCPUCopy();
}

// Frees the slots from first up to 2: 0 drops the whole set, 1 keeps just the static buffer. Each
// slot is zeroed because a zero name means "no buffer" everywhere else in the class.
void GLES2VBO::DeleteVertexBuffers(int first)
{
    for (int i = first; i < 3; ++i)
    {
        if (m_VertexBuffers[i] == 0)
            continue;
        UnregisterExternalAllocation(AllocationKey(m_VertexBuffers[i]), __FILE__, __LINE__);
        Gl().glDeleteBuffers(1, &m_VertexBuffers[i]);
        m_VertexBuffers[i] = 0;
    }
}

// Matches the number of GL buffers to the stream mode, then fills them from the CPU copy. recreate
// asks for new storage; it is also turned on here when names are about to be generated, as a fresh
// name has no storage for glBufferSubData to write into.
void GLES2VBO::UploadVertices(bool recreate)
{
    GlesFunctions& gl = Gl();
    const bool dynamic = IsUsingStreamMode(kStreamModeDynamic);
    int toMake = 0;
    if (m_VertexBuffers[0] != 0)
    {
        // Going from static to dynamic keeps slot 0 and adds the two missing buffers; going back
        // deletes slots 1 and 2.
        if (dynamic && m_VertexBuffers[1] == 0)
            recreate = true, toMake = 2;
        else if (!dynamic && m_VertexBuffers[1] != 0)
            DeleteVertexBuffers(1);
    }
    else
        recreate = true, toMake = dynamic ? 3 : 1;
    const GLenum usage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    // Data stays in client memory only if it is dynamic, the caps prefer client arrays without
    // insisting on buffer objects, and it is small: 1024 bytes stay, 1025 go to GL.
    m_VertexDataInGL = !dynamic || !g_GraphicsCaps.useClientArraysForDynamic ||
                       g_GraphicsCaps.alwaysUseVertexBufferObjects || GetDataSize() > 1024;
    if (m_VertexDataInGL)
    {
        for (int i = 0; i < 3 && toMake > 0; ++i)
        {
            if (m_VertexBuffers[i] == 0)
                gl.glGenBuffers(1, &m_VertexBuffers[i]), --toMake;
        }
        const int used = dynamic ? 3 : 1;
        const GLsizeiptr size = GLsizeiptr(GetDataSize());
        // Every slot in use gets the same bytes, so drawing can restart from slot 0. A later unmap
        // refreshes only the current slot.
        for (int i = 0; i < used; ++i)
        {
            gl.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]);
            if (recreate || g_GraphicsCaps.useBufferDataForUpdates)
            {
                gl.glBufferData(GL_ARRAY_BUFFER, size, GetCPUCopy(), usage);
                // A reused name may already be registered with another size, so the old entry goes
                // first.
                UnregisterExternalAllocation(AllocationKey(m_VertexBuffers[i]), __FILE__, __LINE__);
                RegisterExternalAllocation(AllocationKey(m_VertexBuffers[i]), size_t(size), this, __FILE__, __LINE__);
            }
            else
                gl.glBufferSubData(GL_ARRAY_BUFFER, 0, size, GetCPUCopy());
            GfxDrawStats& stats = m_Device.GetFrameStats().draw;
            stats.vertexUploads += 1;
            stats.vertexUploadBytes += int32_t(size);
        }
    }
    else
        DeleteVertexBuffers(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_CurrentVertexBuffer = 0;
}

void GLES2VBO::SetIndexData(const IndexBufferData& data)
{
    if (data.indices && data.count)
        m_Indices.assign(data.indices, data.indices + data.count);
    else
        m_Indices.clear();
    m_QuadTrianglesValid = false;
    m_QuadIndexBufferValid = false;
    // Under the same preference, up to 512 dynamic indices (1024 bytes) stay in client memory and
    // 513 go to GL.
    m_IndexDataInGL = !(m_DynamicIndices && g_GraphicsCaps.useClientArraysForDynamic) || m_Indices.size() > 512;
    UploadIndices();
}

void GLES2VBO::UploadIndices()
{
    GlesFunctions& gl = Gl();
    if (!m_IndexDataInGL)
    {
        // Draw picks its index source by m_IndexBuffer, so a buffer left from a longer list must
        // go, or its old indices would be drawn.
        if (m_IndexBuffer)
        {
            UnregisterExternalAllocation(AllocationKey(m_IndexBuffer), __FILE__, __LINE__);
            gl.glDeleteBuffers(1, &m_IndexBuffer);
            m_IndexBuffer = 0;
        }
        return;
    }
    const int bytes = int(m_Indices.size() * 2);
    if (m_IndexBuffer == 0)
        gl.glGenBuffers(1, &m_IndexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_Indices.empty() ? nullptr : m_Indices.data(),
                    m_DynamicIndices ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    UnregisterExternalAllocation(AllocationKey(m_IndexBuffer), __FILE__, __LINE__);
    RegisterExternalAllocation(AllocationKey(m_IndexBuffer), size_t(bytes), this, __FILE__, __LINE__);
    GfxDrawStats& stats = m_Device.GetFrameStats().draw;
    stats.indexUploads += 1;
    stats.indexUploadBytes += bytes;
    // A positive value also tells RecreateGpuBuffers that there were indices in GL to upload
    // again.
    m_IndexBytesUploaded = bytes;
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Common end of both draw calls. A non-zero buffer name makes the matching pointers byte offsets
// into that buffer; 0 makes them addresses. The caller must have checked topology, which indexes
// kDrawModesGLES here unchecked.
void GLES2VBO::DrawBuffered(const ChannelBindings& channels, uint32_t vertexBuffer, uint32_t indexBuffer,
                            const void* indexPointer, int indexCount, GfxPrimitiveType topology, int vertexCount)
{
    if (!vertexBuffer && !GetCPUCopy())
        return; // the data went with a lost context and was not set again
    // The half-float constant is stored in m_Arrays, so a change of it in the caps makes the
    // arrays as stale as a new layout does.
    if (!m_ArraysValid || m_ArraysHalfFloatType != g_GraphicsCaps.halfFloatType)
        UpdateChannelArrays();
    const uint32_t missing = channels.sourceMask & ~m_PresentChannels;
    DeviceStateGLES20& state = m_Device.GetState();
    state.hasVertexColor = channels.sourceOf[kVertexCompColor] == kShaderChannelColor;
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // Offsets into the bound buffer, or addresses in the copy: the buffer
    // holds the copy's bytes.
    const int imageUnits = g_GraphicsCaps.maxTextureImageUnits;
    const uint32_t texGenPosition = TexGenUnitsGLES20(state, state.texGenPositionMask, imageUnits);
    const uint32_t texGenNormal = TexGenUnitsGLES20(state, state.texGenNormalMask, imageUnits);
    if (vertexBuffer)
        SetVertexAttributesGLES20(channels, m_Arrays, missing, nullptr, texGenPosition, texGenNormal);
    else
    {
        // The addresses go into a local copy so that m_Arrays keeps plain offsets for later draws.
        // An offset of 12 becomes the vertex copy's address plus 12.
        ChannelArraysGLES20 addresses = m_Arrays;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (m_Channels[c].dimension != 0)
                addresses.pointers[c] = GetCPUCopy() + uintptr_t(m_Arrays.pointers[c]);
        }
        SetVertexAttributesGLES20(channels, addresses, missing, nullptr, texGenPosition, texGenNormal);
    }
    // The device's own record: the draw preparation reads it there.
    state.primitiveType = topology;
    m_Device.BeforeDrawCall(false);
    gl.glDrawElements(kDrawModesGLES[topology], indexCount, GL_UNSIGNED_SHORT, indexPointer);
    m_Device.GetFrameStats().AddDrawCall(CountTrianglesGLES20(topology, indexCount), vertexCount);
}

void GLES2VBO::BeginPreparedList(PreparedListGLES& list)
{
    list.halfFloatType = g_GraphicsCaps.halfFloatType;
}

void GLES2VBO::UpdateChannelArrays()
{
    // The attribute points were made from the old arrays, so they are dropped before the arrays
    // change.
    m_PointsBlock = nullptr;
    m_PresentChannels = 0;
    for (const StreamInfo& stream : m_Streams)
        m_PresentChannels |= stream.channelMask;
    m_Arrays = ChannelArraysGLES20();
    uint32_t offsets[kShaderChannelCount], strides[kShaderChannelCount];
    GetChannelOffsets(offsets, strides);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension == 0)
            continue;
        m_Arrays.pointers[c] = reinterpret_cast<const uint8_t*>(uintptr_t(offsets[c]));
        m_Arrays.strides[c] = int(strides[c]);
        static const uint32_t kTypes[4] = {GL_FLOAT, 0, GL_UNSIGNED_BYTE, GL_BYTE};
        // Keeps the format inside the four-entry table. Float16 takes its constant from the caps
        // instead of the table.
        if (channel.format > kChannelFormatByte)
        {
            ErrorString("Vertex channel has invalid type for GLES");
            continue;
        }
        m_Arrays.types[c] = channel.format == kChannelFormatFloat16 ? g_GraphicsCaps.halfFloatType : kTypes[channel.format];
        m_Arrays.counts[c] = channel.format == kChannelFormatColor ? 4 : channel.dimension;
    }
    m_ArraysHalfFloatType = g_GraphicsCaps.halfFloatType;
    m_ArraysValid = true;
}

void GLES2VBO::Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                    GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    // The start is in bytes and an index takes two: with 36 indices, byte 48 is index 24, so a
    // count of 12 just fits and 13 draws nothing.
    if (topology < 0 || topology >= kPrimitiveTypeCount || firstIndexByte / 2 + indexCount > m_Indices.size())
        return;
    const uint32_t vertexBuffer = m_VertexDataInGL ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    if (topology == kPrimitiveQuads)
    {
        // GL ES has no quad primitive, so four indices become six. Leftovers are dropped: 10
        // indices give 2 quads and 12 triangle indices.
        const int quads = int(indexCount / 4);
        const uint32_t first = firstIndexByte / 2;
        // The last conversion is reused if it began at the same index and covered as many quads.
        // SetIndexData clears the flag, so a match also means unchanged index values.
        if (!m_QuadTrianglesValid || m_QuadFirstIndex != first || m_QuadTriangles.size() != size_t(quads) * 6)
        {
            m_QuadTriangles.resize(size_t(quads) * 6);
            ConvertQuadIndicesToTriangles(m_QuadTriangles.data(), m_QuadTriangles.size() * sizeof(uint16_t),
                                          m_Indices.data() + first, size_t(quads));
            m_QuadFirstIndex = first;
            m_QuadTrianglesValid = true;
            m_QuadIndexBufferValid = false;
        }
        if (g_GraphicsCaps.useClientArraysForDynamic)
        {
            DrawBuffered(channels, vertexBuffer, 0, m_QuadTriangles.data(), quads * 6, topology, int(vertexCount));
            return;
        }
        GlesFunctions& gl = Gl();
        if (m_QuadIndexBuffer == 0)
        {
            gl.glGenBuffers(1, &m_QuadIndexBuffer);
            // A new name has no storage, so the triangles are uploaded even when the conversion
            // itself was reused, as happens after ReleaseGpuBuffers.
            m_QuadIndexBufferValid = false;
        }
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
        if (!m_QuadIndexBufferValid)
        {
            gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_QuadTriangles.size() * 2), m_QuadTriangles.data(),
                            GL_STATIC_DRAW);
            m_QuadIndexBufferValid = true;
        }
        DrawBuffered(channels, vertexBuffer, m_QuadIndexBuffer, nullptr, quads * 6, topology, int(vertexCount));
        return;
    }
    // With an index buffer bound, GL reads the pointer as a byte offset, hence the null base.
    const uint8_t* base = m_IndexBuffer ? nullptr : reinterpret_cast<const uint8_t*>(m_Indices.data());
    DrawBuffered(channels, vertexBuffer, m_IndexBuffer, base + firstIndexByte, int(indexCount), topology,
                 int(vertexCount));
}

void GLES2VBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                               GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    // Quads are turned away because only Draw converts them to triangles.
    if (!indices || topology < 0 || topology >= kPrimitiveTypeCount || topology == kPrimitiveQuads)
        return;
    const uint32_t vertexBuffer = m_VertexDataInGL ? m_VertexBuffers[m_CurrentVertexBuffer] : 0;
    if (!g_GraphicsCaps.useClientIndicesForDynamic)
    {
        // The caller's indices go into a streamed GL buffer.
        DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(*m_Device.GetDynamicVBO());
        const uint32_t bytes = indexCount * uint32_t(sizeof(uint16_t));
        // If no scratch memory or buffer can be had, control leaves this block and the draw reads
        // the caller's indices directly.
        if (void* scratch = dynamic.AcquireScratch(GL_ELEMENT_ARRAY_BUFFER, bytes, true))
        {
            std::memcpy(scratch, indices, bytes);
            const uint32_t indexBuffer = dynamic.ReleaseScratch(0, true);
            if (indexBuffer)
            {
                DrawBuffered(channels, vertexBuffer, indexBuffer, nullptr, int(indexCount), topology,
                             int(vertexCount));
                return;
            }
        }
    }
    DrawBuffered(channels, vertexBuffer, 0, indices, int(indexCount), topology, int(vertexCount));
}

bool GLES2VBO::MapVertexStream(MappedStream& out, int stream)
{
    if (!IsValidStream(stream))
        return false;
    // Each map of a dynamic mesh moves to the next slot (0, 1, 2, then 0), so the upload at the
    // unmap avoids the buffer that the latest draws may still be reading.
    if (IsUsingStreamMode(kStreamModeDynamic))
        m_CurrentVertexBuffer = (m_CurrentVertexBuffer + 1) % 3;
    else
        m_CurrentVertexBuffer = 0;
    // Written into the copy, uploaded whole at the unmap.
    return BufferedVBO::MapVertexStream(out, stream);
}

void GLES2VBO::UnmapVertexStream(int stream)
{
    if (!IsValidStream(stream))
        return;
    BufferedVBO::UnmapVertexStream(stream);
    // A mesh in client memory draws from the copy itself, so the new vertices need no upload.
    if (!m_VertexDataInGL || !GetCPUCopy())
        return;
    GlesFunctions& gl = Gl();
    gl.glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentVertexBuffer]);
    if (g_GraphicsCaps.useBufferDataForUpdates)
        gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(GetDataSize()), GetCPUCopy(),
                        IsUsingStreamMode(kStreamModeDynamic) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    else
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(GetDataSize()), GetCPUCopy());
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GLES2VBO::VertexDataLost() const
{
    // A zero name counts as lost only when the data is meant to be in GL; a mesh in client memory
    // has no names but still has its vertices.
    return m_VertexBuffers[m_CurrentVertexBuffer] == 0 && m_VertexDataInGL;
}

bool GLES2VBO::IndexDataLost() const
{
    return m_IndexBuffer == 0 && m_IndexDataInGL;
}

// Zeroes the names without deleting them, since they went with the lost context. Setting both
// flags makes the two lost checks report true until buffers are made again.
void GLES2VBO::ForgetLostBuffers()
{
    for (uint32_t& name : m_VertexBuffers)
    {
        UnregisterExternalAllocation(AllocationKey(name), __FILE__, __LINE__);
        name = 0;
    }
    UnregisterExternalAllocation(AllocationKey(m_IndexBuffer), __FILE__, __LINE__);
    m_IndexBuffer = 0;
    m_QuadIndexBuffer = 0;
    m_QuadIndexBufferValid = false;
    m_VertexDataInGL = true;
    m_IndexDataInGL = true;
}

void GLES2VBO::RecreateGpuBuffers()
{
    ForgetLostBuffers();
    // Without the CPU copy this step is skipped, and the vertices stay reported as lost until
    // SetVertexData supplies them.
    if (GetCPUCopy() && GetDataSize() > 0)
        UploadVertices(true);
    if (m_IndexBytesUploaded > 0)
    {
        // ForgetLostBuffers forced this flag to true, so the choice from SetIndexData is made
        // again before uploading.
        m_IndexDataInGL = !(m_DynamicIndices && g_GraphicsCaps.useClientArraysForDynamic) || m_Indices.size() > 512;
        UploadIndices();
    }
}

void GLES2VBO::ReleaseGpuBuffers()
{
    GlesFunctions& gl = Gl();
    DeleteVertexBuffers(0);
    if (m_IndexBuffer)
    {
        UnregisterExternalAllocation(AllocationKey(m_IndexBuffer), __FILE__, __LINE__);
        gl.glDeleteBuffers(1, &m_IndexBuffer);
        m_IndexBuffer = 0;
    }
    if (m_QuadIndexBuffer)
    {
        gl.glDeleteBuffers(1, &m_QuadIndexBuffer);
        m_QuadIndexBuffer = 0;
    }
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
