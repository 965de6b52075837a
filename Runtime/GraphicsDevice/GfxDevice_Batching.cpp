// The base device's static and dynamic batching: many small meshes merged
// into one draw. The batch state is process-wide (one batch of each kind at a
// time). Meshes that would not fit the memory a batch has are refused with an
// error rather than written past it; the batch still draws what it holds.

#include "Runtime/GraphicsDevice/GfxDevice.h"

#include "Runtime/Core/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Time/MonotonicClock.h"
#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDeviceBatching_Local.h"
#include "Runtime/GraphicsDevice/GfxDeviceBatchTransform_Local.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/DynamicVBO.h"

#include <algorithm>
#include <cstring>

namespace
{
// 49152 indices of 16 bits, or 98304 bytes; enough for 16384 separate triangles.
const uint32_t kStaticBatchIndexCapacity = 0xc000;
// Rebased 16-bit indices reach at most this many vertices.
const uint32_t kMaxBatchVertices = 0x10000;
const uint32_t kStripStitchIndices = 2;
// The step in bytes from one source vertex to the next in DynamicBatchVertices.
const uint32_t kSpriteVertexSize = 20;

struct StaticBatch
{
    double startTime = 0;
    ChannelBindings channels;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    // Starting at the largest value lets the first mesh's minimum replace it; highestVertex starts
    // at 0 for the matching reason.
    uint32_t lowestVertex = UINT32_MAX;
    uint32_t highestVertex = 0;
    bool active = false;
};

// The two write pointers lead into a chunk lent by the dynamic VBO, so the batch does not free
// them. They move forward as meshes are added and are used only while active is true.
struct DynamicBatch
{
    double startTime = 0;
    ChannelBindings channels;
    uint32_t channelMask = 0;
    uint32_t vertexCapacity = 0;
    uint32_t indexCapacity = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t stride = 0;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    bool locked = false;
    bool active = false;
};

// Allocated by the first BeginStaticBatching and reused by later batches until
// FreeStaticBatchIndexBuffer releases it.
uint16_t* s_StaticIndexBuffer = nullptr;
StaticBatch s_StaticBatch;
DynamicBatch s_DynamicBatch;

// Batch time is kept in nanoseconds of the engine clock.
int64_t TicksSince(double startTime)
{
    return int64_t((GetTimeSinceStartup() - startTime) * 1e9);
}

// The dynamic VBO's render mode for a batch topology.
DynamicVBO::RenderMode RenderModeForTopology(GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return DynamicVBO::kDrawIndexedTriangleStrip;
    case kPrimitiveQuads:
        return DynamicVBO::kDrawIndexedQuads;
    case kPrimitiveLines:
        return DynamicVBO::kDrawIndexedLines;
    case kPrimitivePoints:
        return DynamicVBO::kDrawIndexedPoints;
    default: // triangles, and line strips, which the dynamic VBO cannot index
        return DynamicVBO::kDrawIndexedTriangles;
    }
}

// Indices a strip piece of n indices adds: two degenerate ones to join it to
// what is there already and one more after an odd piece, so that the winding
// of the next piece stays the same.
uint32_t StripIndexCount(uint32_t n, uint32_t written)
{
    // Five indices need 5 + 0 + 1 = 6 places as the first piece and 5 + 2 + 1 = 8 as a later one.
    // The result must agree with what the append code writes, because the capacity checks rely on
    // it.
    return n + (written != 0 && n != 0 ? kStripStitchIndices : 0) + (n & 1);
}

// The n indices at byte offset firstIndexByte, or null (with an error) when
// they lie outside the index data.
const uint16_t* SourceIndices(const IndexBufferData& indices, uint32_t firstIndexByte, uint32_t n, const char* what)
{
    // With no indices the range is not checked and the result may be null, which is why callers
    // treat null as a failure only when the count is not 0.
    if (n == 0)
        return indices.indices;
    // Byte 12 is index 6. The 64-bit type keeps the addition of n from wrapping.
    const uint64_t first = firstIndexByte / 2;
    if (!indices.indices || first + n > indices.count)
    {
        ErrorString(FormatString("%s mesh refused: its %u indices from byte %u lie outside the %u indices given", what,
                                 n, firstIndexByte, indices.count));
        return nullptr;
    }
    return indices.indices + first;
}

// Returns true when the mesh does not fit. It changes nothing in the batch, so callers must ask
// before they write.
bool RefuseDynamicMesh(uint32_t vertices, uint32_t indices)
{
    const DynamicBatch& batch = s_DynamicBatch;
    // The 16-bit limit applies even if a larger capacity was granted: with 65530 vertices used, a
    // mesh of 10 would need 65540 and is refused.
    const uint32_t vertexLimit = std::min(batch.vertexCapacity, kMaxBatchVertices);
    if (uint64_t(batch.vertexCount) + vertices <= vertexLimit &&
        uint64_t(batch.indexCount) + indices <= batch.indexCapacity)
        return false;
    ErrorString(FormatString("Dynamic batch mesh refused: %u vertices and %u indices would pass the %u vertices and "
                             "%u indices the batch asked for (%u and %u used)",
                             vertices, indices, vertexLimit, batch.indexCapacity, batch.vertexCount, batch.indexCount));
    return true;
}

// Appends n indices to the dynamic batch, each rebased by adding offset
// (modulo 2^16), stitching triangle-strip pieces.
void AppendDynamicIndices(const uint16_t* source, uint32_t n, int32_t offset)
{
    DynamicBatch& batch = s_DynamicBatch;
    uint16_t* out = batch.indexWrite;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    if (strip && batch.indexCount != 0 && n != 0)
    {
        // Repeats the last index written and the first of the new piece. Joining 4 5 6 7 to 0 1 2
        // 3 gives 0 1 2 3 3 4 4 5 6 7, where the triangles across the seam have two equal corners
        // and cover no area. Reading out[-1] is valid because the batch already holds an index.
        out[0] = out[-1];
        out[1] = uint16_t(source[0] + offset);
        out += kStripStitchIndices;
    }
    // For quads, source and out are the same address. That works because each index is read before
    // its own place is written, and the shift made for strips does not happen for quads.
    for (uint32_t i = 0; i < n; ++i)
        out[i] = uint16_t(source[i] + offset);
    out += n;
    if (strip && (n & 1))
    {
        out[0] = out[-1];
        ++out;
    }
    // The pointer difference also counts the stitching and padding indices, so the total matches
    // what lies in the chunk.
    batch.indexCount += uint32_t(out - batch.indexWrite);
    batch.indexWrite = out;
}

// Runs last for each mesh: the old vertexCount is the base for rebasing the mesh's indices, and
// the old vertexWrite is where its vertices go.
void FinishDynamicMesh(uint32_t vertexCount)
{
    DynamicBatch& batch = s_DynamicBatch;
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.vertexCount += vertexCount;
    batch.meshCount += 1;
}
} // namespace

void FreeStaticBatchIndexBuffer()
{
    if (s_StaticIndexBuffer)
        FreeWithLabel(s_StaticIndexBuffer, kMemBatchedGeometry);
    // Clearing the pointer makes the next BeginStaticBatching allocate again and makes
    // StaticBatchMesh return early until then.
    s_StaticIndexBuffer = nullptr;
}

uint32_t GfxDevice::GetStaticBatchIndexCapacity()
{
    return kStaticBatchIndexCapacity;
}

void GfxDevice::BeginStaticBatching(const ChannelBindings& channels, GfxPrimitiveType topology)
{
    if (!s_StaticIndexBuffer)
        s_StaticIndexBuffer = static_cast<uint16_t*>(MallocWithLabel(kStaticBatchIndexCapacity * sizeof(uint16_t), 32,
                                                                     kMemBatchedGeometry, 0, __FILE__, __LINE__));
    StaticBatch& batch = s_StaticBatch;
    // Replacing the whole state discards whatever an earlier batch left, including its counts and
    // vertex range.
    batch = StaticBatch();
    batch.startTime = GetTimeSinceStartup();
    batch.channels = channels;
    batch.topology = topology;
    batch.active = true;
}

// Gathers a mesh that already lies in the vertex buffer given to EndStaticBatching. Only indices
// are copied, without rebasing; the vertex arguments merely extend the range and count passed to
// the draw.
void GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData& indices,
                                uint32_t firstIndexByte, uint32_t indexCount)
{
    StaticBatch& batch = s_StaticBatch;
    if (!batch.active || !s_StaticIndexBuffer)
        return;
    const uint16_t* source = SourceIndices(indices, firstIndexByte, indexCount, "Static batch");
    if (!source && indexCount != 0)
        return;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    const uint32_t needed = strip ? StripIndexCount(indexCount, batch.indexCount) : indexCount;
    // Tested with the stitching included and before the first write, so a refused mesh leaves the
    // batch as it was.
    if (uint64_t(batch.indexCount) + needed > kStaticBatchIndexCapacity)
    {
        ErrorString(FormatString("Static batch mesh refused: its %u indices would pass the %u the batch holds (%u used)",
                                 needed, kStaticBatchIndexCapacity, batch.indexCount));
        return;
    }

    uint16_t* out = s_StaticIndexBuffer + batch.indexCount;
    if (strip && batch.indexCount != 0 && indexCount != 0)
    {
        // The same join as in the dynamic batch, but the indices keep their values.
        out[0] = out[-1];
        out[1] = source[0];
        out += kStripStitchIndices;
    }
    // The source may be null when there are no indices, and memcpy must not be given a null
    // pointer.
    if (indexCount != 0)
        std::memcpy(out, source, indexCount * sizeof(uint16_t));
    out += indexCount;
    if (strip && (indexCount & 1))
    {
        out[0] = out[-1];
        ++out;
    }
    batch.indexCount = uint32_t(out - s_StaticIndexBuffer);
    batch.vertexCount += vertexCount;
    batch.lowestVertex = std::min(batch.lowestVertex, firstVertex);
    // One past the last vertex. Meshes covering vertices 10 to 14 and 30 to 39 give a range of 10
    // to 40, while vertexCount is 5 + 10 = 15 because the gap is not counted.
    batch.highestVertex = std::max(batch.highestVertex, firstVertex + vertexCount);
    batch.meshCount += 1;
}

void GfxDevice::EndStaticBatching(VBO& vbo, const Matrix4x4f& matrix, int transformType, int)
{
    StaticBatch& batch = s_StaticBatch;
    if (!batch.active)
        return;
    // One matrix serves all the meshes of the batch, and it has to be set before the draw that
    // uses it.
    SetWorldMatrixAndType(matrix, transformType);
    if (batch.indexCount != 0)
        vbo.DrawWithIndices(batch.channels, s_StaticIndexBuffer, batch.indexCount, batch.topology, batch.lowestVertex,
                            batch.highestVertex, batch.vertexCount);
    m_Stats.draw.batchTime += TicksSince(batch.startTime);
    // A strip's stitching indices count too: two pieces of 4 joined into 10 indices are recorded
    // as 8 triangles, not 4.
    m_Stats.AddBatch(int(batch.meshCount), GetPrimitiveCount(int(batch.indexCount), batch.topology),
                     int(batch.vertexCount));
    batch.active = false;
}

// Resets the dynamic batch and borrows a chunk for it. On false the batch stays inactive, so the
// mesh calls and EndDynamicBatching return without doing anything.
bool GfxDevice::BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask, uint32_t vertexCapacity,
                                     uint32_t indexCapacity, GfxPrimitiveType topology)
{
    DynamicBatch& batch = s_DynamicBatch;
    batch = DynamicBatch();
    batch.startTime = GetTimeSinceStartup();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.vertexCapacity = vertexCapacity;
    // Quads are stored as two triangles each, so 4 indices become 6: a request for 8 reserves 12.
    batch.indexCapacity = topology == kPrimitiveQuads ? indexCapacity / 4 * 6 : indexCapacity;
    batch.topology = topology;
    batch.stride = GetVertexStride(channelMask);
    DynamicVBO* dynamicVBO = GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    batch.locked = dynamicVBO && dynamicVBO->GetChunk(channelMask, vertexCapacity, batch.indexCapacity,
                                                      RenderModeForTopology(topology), &vertices, &indices);
    batch.vertexWrite = static_cast<uint8_t*>(vertices);
    batch.indexWrite = indices;
    batch.active = batch.locked;
    return batch.locked;
}

// Moves a mesh into the batch by transforming its vertices with its own matrix and rebasing its
// indices. All checks come before the first write, so a refused mesh leaves the chunk and the
// counts untouched.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const IndexBufferData& indices, uint32_t firstIndexByte,
                                 uint32_t indexCount)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.active)
        return;
    const uint16_t* source = SourceIndices(indices, firstIndexByte, indexCount, "Dynamic batch");
    if (!source && indexCount != 0)
        return;
    // The number of indices that will really be written, not the number given: 8 quad indices
    // become 12.
    uint32_t written = indexCount;
    if (batch.topology == kPrimitiveQuads)
        written = indexCount / 4 * 6;
    else if (batch.topology == kPrimitiveTriangleStrip)
        written = StripIndexCount(indexCount, batch.indexCount);
    // The second test guards the source reads, which TransformBatchVertices does not check itself.
    if (RefuseDynamicMesh(vertexCount, written) ||
        !CanReadBatchVertices(vertices, firstVertex, vertexCount, batch.channelMask))
        return;

    // Moves indices from the mesh's vertex numbering to the batch's. With 200 vertices already in
    // the batch and a mesh starting at 1000 the offset is -800, so index 1003 becomes 203.
    const int32_t offset = int32_t(batch.vertexCount) - int32_t(firstVertex);
    if (batch.topology == kPrimitiveQuads)
    {
        // Converted in the chunk itself, then rebased in place: no temporary.
        const size_t triangles = ConvertQuadIndicesToTriangles(batch.indexWrite, size_t(written) * sizeof(uint16_t),
                                                               source, indexCount / 4);
        AppendDynamicIndices(batch.indexWrite, uint32_t(triangles), offset);
    }
    else
    {
        AppendDynamicIndices(source, indexCount, offset);
    }
    TransformBatchVertices(matrix, vertices, firstVertex, vertexCount, batch.channelMask, batch.vertexWrite);
    FinishDynamicMesh(vertexCount);
}

// Adds vertices that come as a plain array in one fixed layout, with a single colour for all of
// them, instead of reading a mesh's channel description.
void GfxDevice::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, uint32_t vertexCount,
                                     const uint16_t* indices, uint32_t indexCount, int color)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.active || RefuseDynamicMesh(vertexCount, indexCount))
        return;
    const uint32_t kSpriteChannels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const bool normals = (batch.channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (batch.channelMask & (1u << kShaderChannelTangent)) != 0;
    const uint32_t extra = batch.channelMask & ~kSpriteChannels &
                           ~((1u << kShaderChannelNormal) | (1u << kShaderChannelTangent));
    // The kernels write a fixed set of channels, so the mask must hold position, colour and first
    // texture coordinate, and beyond those only a normal, or a normal with a tangent. A second
    // texture coordinate, for example, is refused because nothing would fill it.
    if ((batch.channelMask & kSpriteChannels) != kSpriteChannels || extra != 0 || (tangents && !normals) ||
        (vertexCount != 0 && !vertices) || (indexCount != 0 && !indices))
    {
        ErrorString(FormatString("Dynamic batch vertices refused: channel mask 0x%x cannot hold sprite vertices",
                                 batch.channelMask));
        return;
    }
    // Tangents are tested first because the check above has ensured that they come with normals.
    const PositionUVChannels variant =
        tangents ? PositionUVChannels::NormalTangent : (normals ? PositionUVChannels::Normal : PositionUVChannels::Plain);
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    PositionUVTransformKernelTable[int(variant)](source, source + size_t(vertexCount) * kSpriteVertexSize, matrix,
                                                 batch.vertexWrite, Color32::FromUInt32(uint32_t(color)));
    // These indices count from 0 within the given array, so the offset is simply the number of
    // vertices already in the batch.
    AppendDynamicIndices(indices, indexCount, int32_t(batch.vertexCount));
    FinishDynamicMesh(vertexCount);
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    DynamicBatch& batch = s_DynamicBatch;
    if (!batch.active)
        return;
    DynamicVBO* dynamicVBO = GetDynamicVBO();
    // The chunk is handed back with the amounts really used, which may be less than was reserved,
    // before it is drawn.
    dynamicVBO->ReleaseChunk(batch.vertexCount, batch.indexCount);
    // Each mesh's matrix was applied when its vertices were written; any matrix but the identity
    // would move them a second time.
    SetWorldMatrixAndType(Matrix4x4f::Identity(), transformType);
    dynamicVBO->DrawChunk(batch.channels);
    m_Stats.draw.batchTime += TicksSince(batch.startTime);
    // Quads were written as triangles.
    const GfxPrimitiveType counted = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    // Two quads are 12 indices here, counted as 12 / 3 = 4 triangles; the quad rule would give 12
    // / 4 x 2 = 6.
    m_Stats.AddBatch(int(batch.meshCount), GetPrimitiveCount(int(batch.indexCount), counted), int(batch.vertexCount));
    batch.active = false;
}
