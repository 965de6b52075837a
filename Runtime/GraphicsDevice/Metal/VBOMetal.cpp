/*
 * Feeds mesh, streamed and immediate geometry to the Metal render encoder. MetalVBO keeps a mesh's
 * streams in buffers of its own, with three rotating copies when a stream is dynamic, while
 * DynamicMetalVBO writes short-lived geometry into three-slot rings. Ring users share one
 * protocol: reserve room, read the slot's used offset, write there, then advance used. Before
 * drawing, each path binds stream 0 or more, looks up a vertex descriptor and asks the device to
 * prepare the draw, giving up quietly if that fails. BeginFrame has to select the ring slots
 * before a frame's chunks are taken.
 */
#include "Runtime/GraphicsDevice/Metal/VBOMetal.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/ImmediateVertexMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/Shaders/VertexBufferUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
const uint64_t kVertexRingBytes = 1048576;
const uint64_t kIndexRingBytes = 65536;
// Size of an index slot that starts without a buffer. It exceeds the largest streamed reservation,
// 64000 indices or 128000 bytes, so the first reservation always fits.
const uint64_t kMinIndexRingBytes = 131072;
const uint32_t kMaxStreamedIndices = 64000;

Mtl::Device* MetalDeviceOf(GfxDeviceMetal& device)
{
    return device.GetMetalDeviceObject();
}

// The encoder is read only after the render pass has been ensured. It can still be null, and both
// draw helpers below then drop the draw.
Mtl::RenderCommandEncoder* EncoderMtl()
{
    MetalEnsureRenderPass();
    return GetMetalModule().encoder.get();
}

void DrawIndexedMtl(int topology, uint32_t indexCount, Mtl::Buffer* buffer, uint64_t offset)
{
    if (Mtl::RenderCommandEncoder* encoder = EncoderMtl())
        encoder->DrawIndexedPrimitives(MetalPrimitiveType(topology), indexCount, 0, buffer, size_t(offset));
}

void DrawMtl(int topology, uint32_t vertexCount)
{
    if (Mtl::RenderCommandEncoder* encoder = EncoderMtl())
        encoder->DrawPrimitives(MetalPrimitiveType(topology), 0, vertexCount);
}
} // namespace

// Indexed by topology, giving Metal's values: 3 triangle, 4 triangle strip, 1 line, 2 line strip,
// 0 point. Metal has no quad primitive, so entry 2 is also triangle and quad callers must supply
// triangle indices. A topology out of range falls back to triangles.
int MetalPrimitiveType(int topology)
{
    static const int kTypes[kPrimitiveTypeCount] = {3, 4, 3, 1, 2, 0};
    return topology >= 0 && topology < kPrimitiveTypeCount ? kTypes[topology] : 3;
}

// Adds 63 and clears the low six bits: 1 becomes 64, 64 stays 64, 100 becomes 128 and 0 stays 0.
uint64_t RoundRingBytesMetal(uint64_t bytes)
{
    return (bytes + 63) & ~uint64_t(63);
}

// Frame n uses slot n mod 3, so frame 7 returns to slot 1, last selected by frame 4. If only frame
// 3 has completed, the GPU may still be reading that slot.
void BeginDynamicRingFrameMetal(DynamicRingMetal& ring, int32_t frame, int32_t completedFrame)
{
    const int slot = int(frame % DynamicRingMetal::kSlotCount);
    // The remainder of a negative frame is negative in C++, so kSlotCount is added: frame -1 gives
    // -1, then slot 2.
    DynamicRingSlotMetal& s = ring.slots[slot < 0 ? slot + DynamicRingMetal::kSlotCount : slot];
    // Zero capacity makes the next non-empty reservation allocate, while the old buffer stays
    // referenced until it is replaced. This test has to precede the update of s.frame, which would
    // otherwise hide the earlier use.
    if (completedFrame < s.frame)
        s.capacity = 0;
    s.frame = frame;
    s.used = 0;
    ring.current = int(&s - ring.slots);
}

// Callers must read slot.buffer and slot.used after this call, since both may change. If there is
// no device the slot is left as it was; if allocation fails the buffer is null and the capacity 0.
void EnsureRingCapacityMetal(DynamicRingSlotMetal& slot, uint64_t bytes)
{
    // The new size includes what was already used, so a slot that overflows grows. With capacity
    // 65536, used 65472 and a request for 100 bytes, need is 65472 + 128 = 65600; the replacement
    // has that size and is filled from 0.
    const uint64_t need = slot.used + RoundRingBytesMetal(bytes);
    if (slot.capacity >= need && slot.buffer)
        return;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!device)
        return;
    slot.buffer = Mtl::Strong<Mtl::Buffer>::Adopt(device->GetMetalDeviceObject()->NewBufferWithLength(size_t(need), 0));
    slot.capacity = slot.buffer ? need : 0;
    slot.used = 0;
}

// Reserves at most 64000 indices: a larger count yields bytes = 128000, so callers must limit what
// they write to bytes. Returns null when the slot has no buffer. Until the caller advances used,
// the same space is handed out again, which makes it harmless to abandon a reservation.
uint8_t* ReserveDynamicIndicesMetal(DynamicRingMetal& ring, uint32_t indexCount, uint64_t& bytes)
{
    bytes = indexCount > kMaxStreamedIndices ? 128000 : uint64_t(indexCount) * 2;
    DynamicRingSlotMetal& slot = ring.Current();
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (!slot.buffer && device)
    {
        const uint64_t size = std::max(bytes, kMinIndexRingBytes);
        slot.buffer = Mtl::Strong<Mtl::Buffer>::Adopt(device->GetMetalDeviceObject()->NewBufferWithLength(size_t(size), 0));
        slot.capacity = slot.buffer ? size : 0;
        slot.used = 0;
    }
    // Also covers a slot whose buffer exists but is too full, or whose capacity was zeroed at
    // frame start.
    EnsureRingCapacityMetal(slot, bytes);
    return slot.buffer ? static_cast<uint8_t*>(slot.buffer->Contents()) + slot.used : nullptr;
}

// Null bytes with a matching length leaves the current contents alone. Without a Metal device the
// buffer is released and null returned, so callers don't go on using stale data.
Mtl::Buffer* UpdateBufferMetal(Mtl::Strong<Mtl::Buffer>& buffer, bool force, const void* bytes, size_t length)
{
    if (buffer && buffer->Length() == length && !force)
    {
        if (bytes)
            std::memcpy(buffer->Contents(), bytes, length);
        return buffer.get();
    }
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    Mtl::Device* metal = device ? device->GetMetalDeviceObject() : nullptr;
    if (!metal)
    {
        buffer.reset();
        return nullptr;
    }
    buffer = Mtl::Strong<Mtl::Buffer>::Adopt(bytes ? metal->NewBufferWithBytes(bytes, length, 0)
                                                   : metal->NewBufferWithLength(length, 0));
    return buffer.get();
}

// --- MetalVBO.

MetalVBO::MetalVBO(GfxDeviceMetal& device) : m_Device(device)
{
}

MetalVBO::~MetalVBO() = default;

// Rebuilds every stream's buffers, the packed strides and the channel layout that BindForDraw
// later turns into a vertex descriptor.
void MetalVBO::SetVertexData(const VertexBufferData& data)
{
    m_Strides = 0;
    bool dynamic = false;
    // One dynamic stream that carries channels is enough to give all streams three copies, because
    // a draw takes every stream from the same copy index.
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        dynamic = dynamic || (m_StreamModes[s] == kStreamModeDynamic && data.streams[s].channelMask != 0);
    const int copies = dynamic ? 3 : 1;
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
    {
        m_Streams[s] = data.streams[s];
        const size_t size = size_t(data.vertexCount) * data.streams[s].stride;
        if (size > 0)
        {
            // Stream bytes beyond the data are left as they are (zero for a
            // new buffer) rather than read past its end.
            std::vector<uint8_t> bytes;
            // Stays null when no source data is given; the buffers are then sized but not filled.
            const uint8_t* source = nullptr;
            if (data.buffer)
            {
                bytes.assign(size, 0);
                CopyVertexStream(data, bytes.data(), s);
                source = bytes.data();
            }
            // Each copy receives the same bytes, so whichever one is current is valid to draw
            // from.
            for (int k = 0; k < copies; ++k)
                UpdateBufferMetal(m_VertexBuffers[k][s], false, source, size);
            // Eight bits per stream, so a stride must be below 256. Strides of 32 and 8 on streams
            // 0 and 1 pack to 0x0820.
            m_Strides |= uint32_t(data.streams[s].stride) << (8 * s);
        }
        else
            for (int k = 0; k < copies; ++k)
                m_VertexBuffers[k][s].reset();
        // Frees the second and third copies when a mesh stops being dynamic.
        for (int k = copies; k < 3; ++k)
            m_VertexBuffers[k][s].reset();
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = data.vertexCount;
    // Copies 1 and 2 may just have been released, so the index must return to one that exists.
    if (m_CurrentCopy >= copies)
        m_CurrentCopy = 0;
}

void MetalVBO::SetIndexData(const IndexBufferData& data)
{
    if (!data.indices || data.count == 0)
    {
        // The length stays so that a later draw reports the missing buffer.
        m_IndexBuffer.reset();
        return;
    }
    Mtl::Buffer* buffer = UpdateBufferMetal(m_IndexBuffer, false, data.indices, size_t(data.count) * 2);
    m_IndexBytes = buffer ? buffer->Length() : 0;
}

// Binds the current copy's streams at offset 0, leaving out those without a buffer, and unpacks
// the strides for the descriptor lookup. False means the draw must not be issued.
bool MetalVBO::BindForDraw(const ChannelBindings& channels)
{
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        if (Mtl::Buffer* buffer = m_VertexBuffers[m_CurrentCopy][s].get())
            m_Device.SetVertexBufferMetal(s, buffer, 0);
    uint32_t strides[kMaxVertexStreams];
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        strides[s] = (m_Strides >> (8 * s)) & 0xFF;
    const VertexDescriptorEntryMetal* entry = m_Device.GetVertexDescriptorMetal(channels, m_Channels, strides);
    if (entry && entry->usesDefaultAttributes)
        m_Device.BindDefaultAttributesMetal();
    return m_Device.PrepareDrawMetal(entry, channels);
}

// Quads are expanded into triangle indices in the device's index ring; other topologies draw
// straight from the mesh's own index buffer. A mesh that has never had indices is skipped without
// a message.
void MetalVBO::Draw(const ChannelBindings& channels, uint32_t firstIndexByte, uint32_t indexCount,
                    GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    if (m_IndexBytes == 0)
        return;
    if (!m_VertexBuffers[m_CurrentCopy][0] || !m_IndexBuffer)
    {
        ConsolePrintf("metal: VB or IB is null\n");
        return;
    }
    if (!BindForDraw(channels))
        return;
    if (topology == kPrimitiveQuads)
    {
        // Each quad's four indices become six, describing two triangles. Leftover indices that
        // don't make a full quad are dropped: 10 indices give 2 quads.
        const uint32_t quadCount = indexCount / 4;
        DynamicRingMetal& ring = m_Device.GetDynamicIndexRing();
        uint64_t bytes = 0;
        uint8_t* destination = ReserveDynamicIndicesMetal(ring, quadCount * 6, bytes);
        DynamicRingSlotMetal& slot = ring.Current();
        if (!destination || !slot.buffer)
            return;
        // Taken after the reservation, which may have reset used to 0, and before used is advanced
        // below.
        const uint64_t offset = slot.used;
        // Quads that would read past the index buffer are not converted.
        const uint64_t available = firstIndexByte < m_IndexBytes ? (m_IndexBytes - firstIndexByte) / 8 : 0;
        const size_t written = ConvertQuadIndicesToTriangles(
            reinterpret_cast<uint16_t*>(destination), size_t(bytes),
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(m_IndexBuffer->Contents()) + firstIndexByte),
            std::min<uint64_t>(quadCount, available));
        slot.used += bytes;
        DrawIndexedMtl(kPrimitiveTriangles, uint32_t(bytes / 2), slot.buffer.get(), offset);
        (void)written;
        m_Device.AddDrawStatsMetal(int(quadCount * 2), int(vertexCount));
        return;
    }
    DrawIndexedMtl(topology, indexCount, m_IndexBuffer.get(), firstIndexByte);
    m_Device.AddDrawStatsMetal(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

// Streams the caller's indices through the device's index ring in place of the mesh's index
// buffer.
void MetalVBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                               GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    if (!m_VertexBuffers[m_CurrentCopy][0])
    {
        ConsolePrintf("metal: VB is null\n");
        return;
    }
    // Clamped before reserving so that the copy below matches the reserved size exactly.
    indexCount = std::min(indexCount, kMaxStreamedIndices);
    DynamicRingMetal& ring = m_Device.GetDynamicIndexRing();
    uint64_t bytes = 0;
    uint8_t* destination = ReserveDynamicIndicesMetal(ring, indexCount, bytes);
    DynamicRingSlotMetal& slot = ring.Current();
    if (!destination || !slot.buffer || !indices)
        return;
    std::memcpy(destination, indices, size_t(indexCount) * 2);
    const uint64_t offset = slot.used;
    if (!BindForDraw(channels))
        return;
    DrawIndexedMtl(topology, indexCount, slot.buffer.get(), offset);
    // Advanced only once the draw is certain; an early return above leaves the space free for the
    // next reservation.
    slot.used += RoundRingBytesMetal(bytes);
    m_Device.AddDrawStatsMetal(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

// With a dynamic stream, each call moves on to the next copy, in the order 0, 1, 2, 0, and later
// draws use it. The data of the previous copy is not carried over, so the caller should write the
// stream in full.
bool MetalVBO::MapVertexStream(MappedStream& out, int stream)
{
    if (!IsValidStream(stream))
        return false;
    m_CurrentCopy = IsUsingStreamMode(kStreamModeDynamic) ? (m_CurrentCopy + 1) % 3 : 0;
    Mtl::Buffer* buffer = m_VertexBuffers[m_CurrentCopy][stream].get();
    if (!buffer)
    {
        ConsolePrintf("metal: attempt to map null vertex buffer\n");
        return false;
    }
    out.pointer = buffer->Contents();
    out.channelMask = m_Streams[stream].channelMask;
    out.stride = m_Streams[stream].stride;
    out.vertexCount = m_VertexCount;
    return true;
}

// Index bytes plus one copy of the vertex data. Strides of 32 and 8 with 100 vertices add 4000
// bytes.
uint32_t MetalVBO::GetGpuMemorySize() const
{
    uint64_t total = m_IndexBytes;
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        total += uint64_t((m_Strides >> (8 * s)) & 0xFF) * m_VertexCount;
    return uint32_t(total);
}

// --- DynamicMetalVBO.

DynamicMetalVBO::DynamicMetalVBO(GfxDeviceMetal& device) : m_Device(device)
{
    Mtl::Device* metal = MetalDeviceOf(device);
    for (int i = 0; i < DynamicRingMetal::kSlotCount; ++i)
    {
        m_VertexRing.slots[i].buffer =
            Mtl::Strong<Mtl::Buffer>::Adopt(metal->NewBufferWithLength(size_t(kVertexRingBytes), 0));
        m_VertexRing.slots[i].capacity = kVertexRingBytes;
        m_IndexRing.slots[i].buffer =
            Mtl::Strong<Mtl::Buffer>::Adopt(metal->NewBufferWithLength(size_t(kIndexRingBytes), 0));
        m_IndexRing.slots[i].capacity = kIndexRingBytes;
    }
}

DynamicMetalVBO::~DynamicMetalVBO() = default;

void DynamicMetalVBO::BeginFrame(int32_t frame, int32_t completedFrame)
{
    BeginDynamicRingFrameMetal(m_IndexRing, frame, completedFrame);
    BeginDynamicRingFrameMetal(m_VertexRing, frame, completedFrame);
}

// Hands out write pointers into the current slots and remembers their offsets for DrawChunk.
// Strips and quads get a null index pointer, as they need no caller indices. If a buffer is
// missing, the lock is undone and false returned.
bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, uint16_t** outIndices)
{
    MarkChunkTaken(channelMask, mode);
    const uint32_t stride = m_LastChunkStride;
    DynamicRingSlotMetal& vertices = m_VertexRing.Current();
    // A request for zero vertices still reserves room for 8.
    EnsureRingCapacityMetal(vertices, uint64_t(stride) * (maxVertices ? maxVertices : 8));
    if (!vertices.buffer)
    {
        m_IsLocked = false;
        return false;
    }
    if (outVertices)
        *outVertices = static_cast<uint8_t*>(vertices.buffer->Contents()) + vertices.used;
    m_VertexOffset = vertices.used;
    if (maxIndices != 0 && mode != kDrawTriangleStrip && mode != kDrawQuads)
    {
        DynamicRingSlotMetal& indices = m_IndexRing.Current();
        EnsureRingCapacityMetal(indices, uint64_t(maxIndices) * 2);
        if (!indices.buffer)
        {
            m_IsLocked = false;
            return false;
        }
        if (outIndices)
            *outIndices = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(indices.buffer->Contents()) + indices.used);
        m_IndexOffset = indices.used;
    }
    else if (outIndices)
        *outIndices = nullptr;
    return true;
}

// Advances by what was really written, so the unused part of the reservation goes to the next
// chunk. For example, 100 vertices of 24 bytes are 2400 bytes and move used by 2432.
void DynamicMetalVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    MarkChunkReleased(actualVertices, actualIndices);
    if (m_LastChunkChannels == 0)
        return;
    m_VertexRing.Current().used += RoundRingBytesMetal(uint64_t(actualVertices) * m_LastChunkStride);
    m_IndexRing.Current().used += RoundRingBytesMetal(uint64_t(actualIndices) * 2);
}

// Built on first use and then kept, since the pattern does not depend on the geometry. 98280
// indices cover 16380 quads, or 65520 vertices, so the highest index, 65519, still fits in 16
// bits.
Mtl::Buffer* DynamicMetalVBO::QuadIndexBuffer()
{
    if (!m_QuadIndices)
    {
        std::vector<uint16_t> indices(kQuadIndexCount);
        for (uint32_t q = 0; q < kQuadIndexCount / 6; ++q)
        {
            const uint16_t a = uint16_t(4 * q);
            uint16_t* t = &indices[6 * q];
            // Quad 1 has a = 4 and yields 5, 6, 4 and 6, 7, 4: two triangles of the same winding
            // that share the edge 4-6.
            t[0] = a + 1, t[1] = a + 2, t[2] = a, t[3] = a + 2, t[4] = a + 3, t[5] = a;
        }
        m_QuadIndices = Mtl::Strong<Mtl::Buffer>::Adopt(
            MetalDeviceOf(m_Device)->NewBufferWithBytes(indices.data(), indices.size() * 2, 0));
    }
    return m_QuadIndices.get();
}

// Draws the last released chunk. The saved offsets are paired with the current slots' buffers, so
// this must run before a new frame or a further reservation can replace those buffers.
void DynamicMetalVBO::DrawChunk(const ChannelBindings& channels)
{
    if (m_LastChunkChannels == 0)
        return;
    m_Device.SetVertexBufferMetal(0, m_VertexRing.Current().buffer.get(), size_t(m_VertexOffset));
    ChannelInfo layout[kShaderChannelCount] = {};
    uint32_t offset = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(m_LastChunkChannels & (1u << c)))
            continue;
        // Present channels are packed in ascending order on stream 0, each starting where the
        // previous one ended. If channel 0 takes 12 bytes and channel 1 is absent, channel 2
        // starts at 12.
        layout[c] = ChannelInfo{0, uint8_t(offset), uint8_t(GetVertexChannelDefaultFormat(c)),
                                uint8_t(GetVertexChannelDefaultDimension(c))};
        offset += uint32_t(GetVertexChannelDefaultSize(c));
    }
    const uint32_t strides[kMaxVertexStreams] = {m_LastChunkStride, 0, 0, 0};
    const VertexDescriptorEntryMetal* entry = m_Device.GetVertexDescriptorMetal(channels, layout, strides);
    if (entry && entry->usesDefaultAttributes)
        m_Device.BindDefaultAttributesMetal();
    if (!m_Device.PrepareDrawMetal(entry, channels))
        return;
    const uint32_t vertices = m_LastChunkVertices;
    const uint32_t indices = m_LastChunkIndices;
    Mtl::Buffer* indexBuffer = m_IndexRing.Current().buffer.get();
    int primitives = 0;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        DrawMtl(kPrimitiveTriangleStrip, vertices);
        primitives = int(vertices) - 2;
        break;
    case kDrawQuads:
        // Eight vertices make 2 quads, drawn with 12 indices and counted as 4 triangles.
        DrawIndexedMtl(kPrimitiveTriangles, vertices / 4 * 6, QuadIndexBuffer(), 0);
        primitives = int(vertices / 2);
        break;
    default:
    {
        // Indexed modes draw from the index slot; unknown modes as triangles
        // without counting primitives.
        int topology = kPrimitiveTriangles;
        switch (m_LastRenderMode)
        {
        case kDrawIndexedTriangleStrip: topology = kPrimitiveTriangleStrip; break;
        case kDrawIndexedLines: topology = kPrimitiveLines; break;
        case kDrawIndexedPoints: topology = kPrimitivePoints; break;
        default: break;
        }
        DrawIndexedMtl(topology, indices, indexBuffer, m_IndexOffset);
        const bool known = m_LastRenderMode <= kDrawIndexedQuads;
        primitives = known ? GetPrimitiveCount(int(indices), topology) : 0;
        break;
    }
    }
    // A strip of fewer than two vertices gives a negative count, which is raised to 0 for the
    // statistics.
    m_Device.AddDrawStatsMetal(std::max(primitives, 0), int(vertices));
}

// Copies the vertices into the ring and draws them at once, with no chunk to take or release. An
// unknown topology draws nothing.
void DynamicMetalVBO::DrawImmediate(int topology, int unitCount, const ChannelBindings& channels, uint32_t count,
                                    const ImmediateVertexMetal* vertices)
{
    const uint64_t bytes = uint64_t(count) * sizeof(ImmediateVertexMetal);
    DynamicRingSlotMetal& slot = m_VertexRing.Current();
    EnsureRingCapacityMetal(slot, bytes);
    if (!slot.buffer)
        return;
    std::memcpy(static_cast<uint8_t*>(slot.buffer->Contents()) + slot.used, vertices, size_t(bytes));
    // Saved before used moves on. Four 76-byte vertices are 304 bytes and advance it by 320.
    const uint64_t offset = slot.used;
    slot.used += RoundRingBytesMetal(bytes);
    m_Device.SetVertexBufferMetal(0, slot.buffer.get(), size_t(offset));
    const VertexDescriptorEntryMetal* entry = m_Device.GetImmediateVertexDescriptorMetal(unitCount, channels.sourceMask);
    if (entry && entry->usesDefaultAttributes)
        m_Device.BindDefaultAttributesMetal();
    if (!m_Device.PrepareDrawMetal(entry, channels))
        return;
    int primitives = 0;
    switch (topology)
    {
    case kPrimitiveTriangles: DrawMtl(kPrimitiveTriangles, count), primitives = int(count / 3); break;
    case kPrimitiveTriangleStrip: DrawMtl(kPrimitiveTriangleStrip, count), primitives = int(count) - 2; break;
    case kPrimitiveQuads:
        DrawIndexedMtl(kPrimitiveTriangles, count / 4 * 6, QuadIndexBuffer(), 0);
        primitives = int(count / 2);
        break;
    case 3: DrawMtl(kPrimitiveLines, count), primitives = int(count / 2); break;
    default: break;
    }
    m_Device.AddDrawStatsMetal(std::max(primitives, 0), int(count));
}

// --- The device's buffer slots.

VBO* GfxDeviceMetal::CreateVBO()
{
    MetalVBO* vbo = KELTO_NEW(MetalVBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

// Accepts null. The buffer is unlinked before deletion so that the device keeps no link to freed
// memory.
void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    UnlinkVBO(*vbo);
    KELTO_DELETE(vbo, kMemGfxDevice);
}

// Created on first request, which is when the ring buffers are allocated; the device owns the
// result.
DynamicVBO* GfxDeviceMetal::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicMetalVBO>(*this);
    return m_DynamicVBO.get();
}
