/*
 * Streams chunk and immediate vertices through the current slots of two rings and issues the Metal
 * draws for them. GetChunk hands out pointers at the slots' next free bytes and keeps the matching
 * offsets; ReleaseChunk then moves the free position past what was written, and DrawChunk binds
 * the kept offsets. There is one set of offsets, so a chunk has to be drawn before the next one is
 * taken. DrawImmediate copies, binds and draws in a single call. BeginFrame has to come before a
 * frame's first reservation, because it selects the slots both paths write to.
 */
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/ImmediateVertexMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Starting size of each slot, not of the whole ring, so three slots take 3 MB. Buffers made later
// by EnsureRingCapacityMetal get the size that the reservation needs.
const uint64_t kVertexRingBytes = 1048576;
const uint64_t kIndexRingBytes = 65536;
} // namespace

// --- DynamicMetalVBO.

DynamicMetalVBO::DynamicMetalVBO(GfxDeviceMetal& device) : m_Device(device)
{
    Mtl::Device* metal = device.GetMetalDeviceObject();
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
    // Both rings get the same frame numbers, so their slots turn over together and a chunk's
    // vertices and indices belong to the same frame.
    BeginDynamicRingFrameMetal(m_IndexRing, frame, completedFrame);
    BeginDynamicRingFrameMetal(m_VertexRing, frame, completedFrame);
}

bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, uint16_t** outIndices)
{
    MarkChunkTaken(channelMask, mode);
    const uint32_t stride = m_LastChunkStride;
    DynamicRingSlotMetal& vertices = m_VertexRing.Current();
    // A maximum of zero vertices still reserves room for eight. This call may swap the buffer and
    // set used back to 0, so the pointer and the offset below are taken after it.
    EnsureRingCapacityMetal(vertices, uint64_t(stride) * (maxVertices ? maxVertices : 8));
    if (!vertices.buffer)
    {
        // A failed chunk must not stay locked, since the caller gets false and has nothing to
        // release.
        m_IsLocked = false;
        return false;
    }
    if (outVertices)
        *outVertices = static_cast<uint8_t*>(vertices.buffer->Contents()) + vertices.used;
    m_VertexOffset = vertices.used;
    // Strips draw their vertices in order and quads use the shared index buffer, so neither takes
    // space in the index ring and the caller gets a null index pointer.
    if (maxIndices != 0 && mode != kDrawTriangleStrip && mode != kDrawQuads)
    {
        DynamicRingSlotMetal& indices = m_IndexRing.Current();
        EnsureRingCapacityMetal(indices, uint64_t(maxIndices) * 2);
        if (!indices.buffer)
        {
            // The vertex reservation needs no undoing here: used moves in ReleaseChunk, so the
            // next chunk gets the same bytes.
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

void DynamicMetalVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    MarkChunkReleased(actualVertices, actualIndices);
    if (m_LastChunkChannels == 0)
        return;
    // Space is charged for the vertices actually written, not for the maximum asked for. Ten
    // vertices of 24 bytes are 240 bytes and move used by 256, which keeps the next offset a
    // multiple of 64.
    m_VertexRing.Current().used += RoundRingBytesMetal(uint64_t(actualVertices) * m_LastChunkStride);
    m_IndexRing.Current().used += RoundRingBytesMetal(uint64_t(actualIndices) * 2);
}

Mtl::Buffer* DynamicMetalVBO::QuadIndexBuffer()
{
    // Built at the first quad draw and kept outside the rings, because its contents do not change.
    // It holds 98280 / 6 = 16380 quads, whose highest index, 65519, still fits 16 bits.
    if (!m_QuadIndices)
    {
        std::vector<uint16_t> indices(kQuadIndexCount);
        for (uint32_t q = 0; q < kQuadIndexCount / 6; ++q)
        {
            const uint16_t a = uint16_t(4 * q);
            uint16_t* t = &indices[6 * q];
            // Two triangles share the diagonal from a to a + 2. Quad 1 has a = 4 and gives 5, 6, 4
            // and 6, 7, 4.
            t[0] = a + 1, t[1] = a + 2, t[2] = a, t[3] = a + 2, t[4] = a + 3, t[5] = a;
        }
        m_QuadIndices = Mtl::Strong<Mtl::Buffer>::Adopt(
            m_Device.GetMetalDeviceObject()->NewBufferWithBytes(indices.data(), indices.size() * 2, 0));
    }
    return m_QuadIndices.get();
}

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
        // The channels present lie packed in one stream in ascending channel order, each at the
        // sum of the default sizes before it. Whoever fills the chunk has to write the vertices in
        // this order.
        layout[c] = ChannelInfo{0, uint8_t(offset), uint8_t(GetVertexChannelDefaultFormat(c)),
                                uint8_t(GetVertexChannelDefaultDimension(c))};
        offset += uint32_t(GetVertexChannelDefaultSize(c));
    }
    const uint32_t strides[kMaxVertexStreams] = {m_LastChunkStride, 0, 0, 0};
    const VertexDescriptorEntryMetal* entry = m_Device.GetVertexDescriptorMetal(channels, layout, strides);
    if (entry && entry->usesDefaultAttributes)
        m_Device.BindDefaultAttributesMetal();
    // When preparation fails, neither the draw nor its statistics are recorded.
    if (!m_Device.PrepareDrawMetal(entry, channels))
        return;
    const uint32_t vertices = m_LastChunkVertices;
    const uint32_t indices = m_LastChunkIndices;
    Mtl::Buffer* indexBuffer = m_IndexRing.Current().buffer.get();
    int primitives = 0;
    switch (m_LastRenderMode)
    {
    case kDrawTriangleStrip:
        MetalDrawPrimitives(kPrimitiveTriangleStrip, vertices);
        // A strip of n vertices has n - 2 triangles. With fewer than two vertices this is
        // negative, which the clamp before the statistics turns into 0.
        primitives = int(vertices) - 2;
        break;
    case kDrawQuads:
        // The shared quad indices cover 16380 quads; more would read past them.
        MetalDrawIndexed(kPrimitiveTriangles, std::min(vertices / 4 * 6, uint32_t(kQuadIndexCount)), QuadIndexBuffer(),
                         0);
        // Two triangles per four vertices: 8 vertices give 12 indices above and 4 primitives here.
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
        MetalDrawIndexed(topology, indices, indexBuffer, m_IndexOffset);
        const bool known = m_LastRenderMode <= kDrawIndexedQuads;
        primitives = known ? GetPrimitiveCount(int(indices), topology) : 0;
        break;
    }
    }
    m_Device.AddDrawStatsMetal(std::max(primitives, 0), int(vertices));
}

void DynamicMetalVBO::DrawImmediate(int topology, int unitCount, const ChannelBindings& channels, uint32_t count,
                                    const ImmediateVertexMetal* vertices)
{
    const uint64_t bytes = uint64_t(count) * sizeof(ImmediateVertexMetal);
    DynamicRingSlotMetal& slot = m_VertexRing.Current();
    EnsureRingCapacityMetal(slot, bytes);
    if (!slot.buffer)
        return;
    // Copied at once, so the caller may reuse its vertices as soon as this returns.
    std::memcpy(static_cast<uint8_t*>(slot.buffer->Contents()) + slot.used, vertices, size_t(bytes));
    const uint64_t offset = slot.used;
    // The space is taken before the draw is prepared, so a refused draw still uses it up. Three
    // vertices of 76 bytes are 228 bytes and move used by 256; the offset to bind is saved first.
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
    case kPrimitiveTriangles: MetalDrawPrimitives(kPrimitiveTriangles, count), primitives = int(count / 3); break;
    case kPrimitiveTriangleStrip: MetalDrawPrimitives(kPrimitiveTriangleStrip, count), primitives = int(count) - 2; break;
    case kPrimitiveQuads:
        MetalDrawIndexed(kPrimitiveTriangles, count / 4 * 6, QuadIndexBuffer(), 0);
        primitives = int(count / 2);
        break;
    // Lines come in under the caller's code 3 and are drawn as kPrimitiveLines, two vertices to a
    // line.
    case 3: MetalDrawPrimitives(kPrimitiveLines, count), primitives = int(count / 2); break;
    default: break;
    }
    m_Device.AddDrawStatsMetal(std::max(primitives, 0), int(count));
}
