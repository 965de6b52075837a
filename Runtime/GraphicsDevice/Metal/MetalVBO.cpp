/*
 * Puts a mesh's vertex and index data into Metal buffers and draws it through the device.
 * SetVertexData fills the stream buffers and packs their strides; both draw calls then go through
 * BindForDraw, which binds the streams of the current copy and has the device prepare the draw,
 * and end in MetalDrawIndexed. MapVertexStream steps to another copy for dynamic meshes, so the
 * draws that follow read what was just written. Expanded quads and caller-supplied indices go into
 * the device's dynamic index ring, whose used offset each path advances itself. The device
 * functions at the end create, link and destroy these objects.
 */
#include "Runtime/GraphicsDevice/Metal/MetalVBO.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/GraphicsDevice/Metal/DynamicMetalVBO.h"
#include "Runtime/GraphicsDevice/Metal/DynamicRingMetal.h"
#include "Runtime/GraphicsDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GraphicsDevice/Metal/MetalModule_Local.h"
#include "Runtime/GraphicsDevice/Metal/MetalShell.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Must not exceed the count at which the ring cuts a reservation, or the memcpy in DrawWithIndices
// would write past the reserved bytes.
const uint32_t kMaxStreamedIndices = 64000;
} // namespace

// --- MetalVBO.

MetalVBO::MetalVBO(GfxDeviceMetal& device) : m_Device(device)
{
}

MetalVBO::~MetalVBO() = default;

void MetalVBO::SetVertexData(const VertexBufferData& data)
{
    m_Strides = 0;
    // One dynamic stream with channels is enough to triple them all, because BindForDraw takes
    // every stream from the same copy index.
    bool dynamic = false;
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
            const uint8_t* source = nullptr;
            if (data.buffer)
            {
                bytes.assign(size, 0);
                CopyVertexStream(data, bytes.data(), s);
                source = bytes.data();
            }
            // All copies start with the same bytes, so a stream that is never mapped reads the
            // same whichever copy is current.
            for (int k = 0; k < copies; ++k)
                UpdateBufferMetal(m_VertexBuffers[k][s], false, source, size);
            // Eight bits per stream: strides 12 and 4 pack to 12 | (4 << 8) = 0x040C.
            m_Strides |= uint32_t(data.streams[s].stride) << (8 * s);
        }
        else
            for (int k = 0; k < copies; ++k)
                m_VertexBuffers[k][s].reset();
        for (int k = copies; k < 3; ++k)
            m_VertexBuffers[k][s].reset();
    }
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    m_VertexCount = data.vertexCount;
    // A mesh that went from three copies to one may still select copy 1 or 2, whose buffers were
    // just released.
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
    // Without a buffer the length becomes 0, which makes Draw return silently.
    m_IndexBytes = buffer ? buffer->Length() : 0;
}

// Streams without a buffer are skipped here. A null descriptor entry is still handed to
// PrepareDrawMetal, and its result decides: on false the callers must not issue the draw.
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
        // Metal has no quad primitive, so each group of four indices becomes two triangles; a
        // remainder of one to three indices is dropped.
        const uint32_t quadCount = indexCount / 4;
        DynamicRingMetal& ring = m_Device.GetDynamicIndexRing();
        uint64_t bytes = 0;
        uint8_t* destination = ReserveDynamicIndicesMetal(ring, quadCount * 6, bytes);
        DynamicRingSlotMetal& slot = ring.Current();
        if (!destination || !slot.buffer)
            return;
        // Taken before used advances below, since the draw needs the start of this reservation.
        const uint64_t offset = slot.used;
        // Quads that would read past the index buffer are not converted.
        const uint64_t available = firstIndexByte < m_IndexBytes ? (m_IndexBytes - firstIndexByte) / 8 : 0;
        // Bounded on both sides: by the bytes reserved in the ring and by the whole quads left in
        // the index buffer. With 16 index bytes and a start at byte 8, (16 - 8) / 8 leaves one
        // quad, so at most 6 indices are written.
        const size_t written = ConvertQuadIndicesToTriangles(
            reinterpret_cast<uint16_t*>(destination), size_t(bytes),
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(m_IndexBuffer->Contents()) + firstIndexByte),
            std::min<uint64_t>(quadCount, available));
        slot.used += bytes;
        // Only what was converted: the rest of the reservation holds stale
        // indices (a range past the buffer, or a ring cut at 64000 indices).
        MetalDrawIndexed(kPrimitiveTriangles, uint32_t(written), slot.buffer.get(), offset);
        m_Device.AddDrawStatsMetal(int(quadCount * 2), int(vertexCount));
        return;
    }
    MetalDrawIndexed(topology, indexCount, m_IndexBuffer.get(), firstIndexByte);
    m_Device.AddDrawStatsMetal(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

void MetalVBO::DrawWithIndices(const ChannelBindings& channels, const uint16_t* indices, uint32_t indexCount,
                               GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t vertexCount)
{
    if (!m_VertexBuffers[m_CurrentCopy][0])
    {
        ConsolePrintf("metal: VB is null\n");
        return;
    }
    indexCount = std::min(indexCount, kMaxStreamedIndices);
    DynamicRingMetal& ring = m_Device.GetDynamicIndexRing();
    uint64_t bytes = 0;
    uint8_t* destination = ReserveDynamicIndicesMetal(ring, indexCount, bytes);
    DynamicRingSlotMetal& slot = ring.Current();
    if (!destination || !slot.buffer || !indices)
        return;
    std::memcpy(destination, indices, size_t(indexCount) * 2);
    // The ring offset moves only after the draw, so when BindForDraw fails the next reservation
    // can reuse this space.
    const uint64_t offset = slot.used;
    if (!BindForDraw(channels))
        return;
    MetalDrawIndexed(topology, indexCount, slot.buffer.get(), offset);
    // Rounded up to a multiple of 64: four indices take 8 bytes but advance the ring by 64.
    slot.used += RoundRingBytesMetal(bytes);
    m_Device.AddDrawStatsMetal(GetPrimitiveCount(int(indexCount), topology), int(vertexCount));
}

bool MetalVBO::MapVertexStream(MappedStream& out, int stream)
{
    if (!IsValidStream(stream))
        return false;
    // Copies go 0, 1, 2, 0 with each map, whichever stream is named. A dynamic mesh's new copy
    // holds older contents than the one just drawn, so a caller must not rely on finding its last
    // writes there.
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

uint32_t MetalVBO::GetGpuMemorySize() const
{
    uint64_t total = m_IndexBytes;
    for (int s = 0; s < int(kMaxVertexStreams); ++s)
        total += uint64_t((m_Strides >> (8 * s)) & 0xFF) * m_VertexCount;
    return uint32_t(total);
}

// --- The device's buffer slots.

VBO* GfxDeviceMetal::CreateVBO()
{
    MetalVBO* vbo = KELTO_NEW(MetalVBO, kMemGfxDevice)(*this);
    LinkVBO(*vbo);
    return vbo;
}

void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (!vbo)
        return;
    // Unlinked first, so that the device's list does not keep a pointer to freed memory.
    UnlinkVBO(*vbo);
    KELTO_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO* GfxDeviceMetal::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicMetalVBO>(*this);
    return m_DynamicVBO.get();
}
