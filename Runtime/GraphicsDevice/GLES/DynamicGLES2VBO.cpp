/*
 * Streams short-lived geometry to GL and draws it. GetChunk hands out room for vertices and, when
 * the mode needs them, indices; ReleaseChunk ends the writes and works out where each channel
 * starts; DrawChunk binds the result and draws it, so the three run in that order. The memory is
 * either a CPU array that GL reads directly or a buffer ring, and m_VertexRing and m_IndexRing
 * remember the rings the current chunk took, null when it took none. Scratch memory comes from the
 * same arrays and rings.
 */
#include "DynamicGLES2VBO.h"

#include "DynamicBufferRingGLES20.h"
#include "ImmediateGeometryGLES20.h"
#include "VertexAttributesGLES20.h"

#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GLES/DeviceStateGLES20.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"

#include "Platform/Gles/GlesFunctions.h"

namespace
{
// The streamed channels' fixed layouts, in channel order.
constexpr int kComponentCounts[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
// Pairs with kComponentCounts by index: entry 2 is four unsigned bytes, 4 bytes in all, while the
// last entry is four floats, 16 bytes.
constexpr uint32_t kComponentTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                           GL_FLOAT, GL_FLOAT, GL_FLOAT};

uint32_t RoundUp1024(uint32_t size)
{
    // 2400 becomes 3072, and a multiple of 1024 stays as it is.
    return (size + 1023u) & ~1023u;
}

const void* QuadBufferKey(uint32_t name)
{
    return reinterpret_cast<const void*>(uintptr_t(name) | uintptr_t(0xC0000000u));
}
} // namespace

DynamicGLES2VBO::DynamicGLES2VBO(GfxDeviceGLES20& device) : m_Device(device)
{
    const GraphicsCaps& caps = g_GraphicsCaps;
    // Allocating the CPU arrays here is what selects them later, because BeginWrite tests their
    // data pointer. When indices may come from client memory too, no rings are made and a forced
    // GL scratch request gets null.
    if (caps.useClientArraysForDynamic)
    {
        Grow(m_CpuVertices, 8096);
        Grow(m_CpuIndices, 4096);
        if (caps.useClientIndicesForDynamic)
            return;
    }
    if (!caps.mapDynamicBuffers)
    {
        m_SmallVertexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ARRAY_BUFFER, 8096, 32, false);
        m_SmallIndexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
        m_LargeVertexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ARRAY_BUFFER, 32768, 32, false);
        m_LargeIndexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
    }
    else
    {
        // One mapped buffer each and no large rings, so ChooseRing returns the small ring for any
        // size.
        m_SmallVertexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ARRAY_BUFFER, 32768, 1, true);
        m_SmallIndexRing = std::make_unique<DynamicBufferRingGLES20>(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
    }
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_CpuVertices.data)
        KELTO_FREE(kMemGfxDevice, m_CpuVertices.data);
    if (m_CpuIndices.data)
        KELTO_FREE(kMemGfxDevice, m_CpuIndices.data);
    // The rings delete their GL buffers as they go, so the context must still be current here.
    m_SmallVertexRing.reset();
    m_LargeVertexRing.reset();
    m_SmallIndexRing.reset();
    m_LargeIndexRing.reset();
    if (m_QuadIndexBuffer)
    {
        UnregisterExternalAllocation(QuadBufferKey(m_QuadIndexBuffer), __FILE__, __LINE__);
        Gl().glDeleteBuffers(1, &m_QuadIndexBuffer);
    }
    if (m_QuadIndices)
        KELTO_FREE(kMemGfxDevice, m_QuadIndices);
}

uint8_t* DynamicGLES2VBO::Grow(CpuArray& array, uint32_t size)
{
    // The old contents are not carried over and the address can change, so pointers from an
    // earlier call must not be used after a larger request.
    if (array.capacity < size || !array.data)
    {
        if (array.data)
            KELTO_FREE(kMemGfxDevice, array.data);
        array.data = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemGfxDevice, size, 32));
        array.capacity = size;
    }
    return array.data;
}

void* DynamicGLES2VBO::BeginWrite(CpuArray& cpu, uint32_t target, uint32_t size, DynamicBufferRingGLES20*& ring)
{
    if (cpu.data)
        return Grow(cpu, size);
    ring = ChooseRing(target, size);
    return ring ? ring->BeginWrite(size) : nullptr;
}

DynamicBufferRingGLES20* DynamicGLES2VBO::ChooseRing(uint32_t target, uint32_t size) const
{
    DynamicBufferRingGLES20* small = target == GL_ARRAY_BUFFER ? m_SmallVertexRing.get() : m_SmallIndexRing.get();
    DynamicBufferRingGLES20* large = target == GL_ARRAY_BUFFER ? m_LargeVertexRing.get() : m_LargeIndexRing.get();
    if (!small)
        return large;
    const uint64_t doubled = small->GetNextAllocatedSize() * 2;
    // The large ring is taken when the request is over twice the small ring's next buffer, or when
    // that buffer has grown to at least a quarter of the large one. With vertex buffers of 8096
    // and 32768, twice the small is 16192, below 16384, so requests up to 16192 stay small. Once
    // the small buffer has grown to 9000, 18000 passes 16384 and the large ring is taken for any
    // size.
    if (large && (doubled < size || doubled >= large->GetNextAllocatedSize() / 2))
        return large;
    return small;
}

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, uint16_t** outIndices)
{
    MarkChunkTaken(channelMask, mode);
    m_VertexRing = m_IndexRing = nullptr;
    // Room for 8 vertices is taken when the caller asks for 0, so the request is not empty. The
    // stride is read only after MarkChunkTaken has been given this chunk's channels.
    const uint32_t vertexBytes = RoundUp1024(m_LastChunkStride * (maxVertices ? maxVertices : 8));
    void* vertices = BeginWrite(m_CpuVertices, GL_ARRAY_BUFFER, vertexBytes, m_VertexRing);
    if (outVertices)
        *outVertices = vertices;
    if (!vertices)
    {
        m_IsLocked = false;
        m_VertexRing = nullptr;
        return false;
    }
    // Without indices outIndices is left untouched, and m_IndexRing stays null from the reset
    // above.
    if (maxIndices == 0 || !RenderModeNeedsIndices(mode))
        return true;
    const uint32_t indexBytes = RoundUp1024(maxIndices * 2);
    void* indices = BeginWrite(m_CpuIndices, GL_ELEMENT_ARRAY_BUFFER, indexBytes, m_IndexRing);
    if (outIndices)
        *outIndices = static_cast<uint16_t*>(indices);
    // The vertex write has already begun, so it must be ended too: in mapped mode this is what
    // unmaps the buffer. Clearing the lock makes a later ReleaseChunk return at once.
    if (!indices)
    {
        // Nothing stays half-written: the vertex write ends empty-handed.
        if (m_VertexRing)
            m_VertexRing->EndWrite(0);
        m_IsLocked = false;
        m_VertexRing = m_IndexRing = nullptr;
        return false;
    }
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!m_IsLocked)
        return;
    MarkChunkReleased(actualVertices, actualIndices);
    // A count of 0 makes EndWrite use the size BeginWrite was asked for, not zero bytes.
    if (m_VertexRing)
        m_VertexRing->EndWrite(m_LastChunkStride * actualVertices);
    if (m_IndexRing)
        m_IndexRing->EndWrite(2 * actualIndices);
    // Offsets into the bound buffer, or addresses in the CPU array.
    uintptr_t cursor = m_VertexRing ? 0 : reinterpret_cast<uintptr_t>(m_CpuVertices.data);
    // Channels are interleaved in channel order and absent ones take no room: with only channels 0
    // and 2, channel 2 starts right after channel 0. In a ring the first present channel has
    // offset 0, which equals null, so presence has to be read from the mask and not from the
    // pointer.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const bool present = m_LastChunkChannels & (1u << c);
        m_ChannelPointers[c] = present ? reinterpret_cast<const uint8_t*>(cursor) : nullptr;
        if (present)
            cursor += uintptr_t(GetVertexChannelDefaultSize(c));
    }
}

void* DynamicGLES2VBO::AcquireScratch(uint32_t target, uint32_t size, bool forceGL)
{
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER)
        return nullptr;
    // This is the same array chunks use, so a scratch request can overwrite or free the data of a
    // chunk not yet drawn.
    if (g_GraphicsCaps.useClientArraysForDynamic && !forceGL)
        return Grow(target == GL_ARRAY_BUFFER ? m_CpuVertices : m_CpuIndices, size);
    // Only one ring is remembered, so each scratch block must be released before the next is
    // acquired, with the same forceGL value.
    m_ScratchRing = ChooseRing(target, size);
    return m_ScratchRing ? m_ScratchRing->BeginWrite(size) : nullptr;
}

uint32_t DynamicGLES2VBO::ReleaseScratch(uint32_t size, bool forceGL)
{
    if ((g_GraphicsCaps.useClientArraysForDynamic && !forceGL) || !m_ScratchRing)
        return 0;
    DynamicBufferRingGLES20* ring = m_ScratchRing;
    m_ScratchRing = nullptr;
    ring->EndWrite(size);
    return ring->GetLastWrittenBuffer();
}

uint32_t DynamicGLES2VBO::GetChunkVertexBuffer() const
{
    return m_VertexRing ? m_VertexRing->GetLastWrittenBuffer() : 0;
}

uint32_t DynamicGLES2VBO::GetChunkIndexBuffer() const
{
    return m_IndexRing ? m_IndexRing->GetLastWrittenBuffer() : 0;
}

void DynamicGLES2VBO::MakeQuadIndexBuffer()
{
    // Six 16-bit indices for each quad.
    const uint32_t bytes = kMaxQuads * 6 * 2;
    // The CPU copy is kept, so after a lost context the buffer is uploaded again without refilling
    // the indices.
    if (!m_QuadIndices)
    {
        m_QuadIndices = static_cast<uint16_t*>(KELTO_MALLOC_ALIGNED(kMemGfxDevice, bytes, 32));
        FillQuadIndicesGLES(m_QuadIndices, int(kMaxQuads));
    }
    GlesFunctions& gl = Gl();
    gl.glGenBuffers(1, &m_QuadIndexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, m_QuadIndices, GL_STATIC_DRAW);
    RegisterExternalAllocation(QuadBufferKey(m_QuadIndexBuffer), bytes, this, __FILE__, __LINE__);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void DynamicGLES2VBO::DrawChunk(const ChannelBindings& channels)
{
    if (m_LastChunkChannels == 0 || m_IsLocked)
        return;
    const RenderMode mode = m_LastRenderMode;
    const uint32_t vertexBuffer = GetChunkVertexBuffer();
    uint32_t indexBuffer = 0;
    const uint8_t* indexPointer = nullptr;
    // Quads use the shared index buffer, made on first use, and any indices of the chunk are
    // ignored. The null index pointer then means offset 0 in that buffer.
    if (mode == kDrawQuads)
    {
        if (m_QuadIndexBuffer == 0)
            MakeQuadIndexBuffer();
        indexBuffer = m_QuadIndexBuffer;
    }
    else
    {
        indexBuffer = GetChunkIndexBuffer();
        indexPointer = m_IndexRing ? nullptr : m_CpuIndices.data;
    }
    GlesFunctions& gl = Gl();
    // The vertex buffer must be bound before the attributes are set, since GL reads their pointers
    // as offsets into the bound buffer, or as client addresses when 0 is bound.
    gl.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);

    GfxPrimitiveType topology = kPrimitiveTriangles;
    if (mode == kDrawTriangleStrip || mode == kDrawIndexedTriangleStrip)
        topology = kPrimitiveTriangleStrip;
    else if (mode == kDrawIndexedLines)
        topology = kPrimitiveLines;
    else if (mode == kDrawIndexedPoints)
        topology = kPrimitivePoints;
    SetPrimitiveTypeGLES(topology);
    // Set before BeforeDrawCall, so the draw preparation finds the value for this chunk and not
    // the last one.
    m_Device.GetState().hasVertexColor = (m_LastChunkChannels & (1u << kShaderChannelColor)) != 0;
    m_Device.BeforeDrawCall(false);

    ChannelArraysGLES20 arrays;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        arrays.pointers[c] = m_ChannelPointers[c];
        arrays.strides[c] = int(m_LastChunkStride);
        arrays.counts[c] = kComponentCounts[c];
        arrays.types[c] = kComponentTypes[c];
    }
    // The last argument holds the channels the bindings ask for but the chunk does not carry.
    SetVertexAttributesGLES20(m_Device, channels, arrays, channels.sourceMask & ~m_LastChunkChannels);

    const uint32_t v = m_LastChunkVertices, i = m_LastChunkIndices;
    // Left-over vertices make no quad, so 10 vertices give 2, and the count is capped at what the
    // shared index buffer covers.
    const uint32_t quads = v / 4 < kMaxQuads ? v / 4 : kMaxQuads;
    const int triangles = DrawDynamicChunkGLES(mode, v, i, quads, indexPointer);
    m_Device.GetFrameStats().AddDrawCall(triangles, int(v));
}

void DynamicGLES2VBO::FreeChunkBuffers()
{
    if (m_QuadIndexBuffer)
        UnregisterExternalAllocation(QuadBufferKey(m_QuadIndexBuffer), __FILE__, __LINE__);
    // The name is forgotten without a delete, as it went with the lost context; the next quad draw
    // sees 0 and makes a new buffer. The rings below are remade at once.
    m_QuadIndexBuffer = 0;
    for (DynamicBufferRingGLES20* ring :
         {m_SmallVertexRing.get(), m_LargeVertexRing.get(), m_SmallIndexRing.get(), m_LargeIndexRing.get()})
    {
        if (ring)
            ring->CreateBuffers();
    }
}
