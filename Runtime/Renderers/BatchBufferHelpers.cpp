/*
 * Copies one mesh's or sprite's piece into a batch being filled: vertices go through the transform
 * routines, and indices are shifted to point at the vertices' new place. Nothing is kept between
 * calls, so the caller carries the vertex base and index count from piece to piece. Strip pieces
 * must be appended in buffer order, because stitching reads the index written just before.
 */
#include "Runtime/Renderers/BatchBufferHelpers.h"

#include "Runtime/Meshes/TransformVertices.h"

#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstring>

namespace
{
const uint32_t kSpriteRecordSize = 20;
const int kBatchNormalChannel = 1;
const int kBatchTangentChannel = 5;

// The flag is only ever raised, so one variable passed through the calls for several channels
// tells whether a used one lies outside stream 0. A channel that is masked out, has dimension 0 or
// has no buffer yields the default source and leaves the flag alone.
TransformSource ChannelSource(const VertexBufferData& data, int channel, uint32_t channelMask, uint32_t firstVertex,
                              bool& outsideStreamZero)
{
    TransformSource source;
    const ChannelInfo& info = data.channels[channel];
    if ((channelMask & (1u << channel)) == 0 || info.dimension == 0 || !data.buffer)
        return source;
    const StreamInfo& stream = data.streams[info.stream];
    // With stride 32, channel offset 12 and firstVertex 2 the source begins 76 bytes past the
    // stream's start.
    source.data = data.buffer + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
    source.stride = stream.stride;
    outsideStreamZero = outsideStreamZero || info.stream != 0;
    return source;
}
} // namespace

void AppendStripIndices(uint16_t* destination, uint32_t& count, const uint16_t* source, uint32_t n, bool isStrip)
{
    if (isStrip && count != 0 && n != 0)
    {
        // Example: 0 1 2 2 followed by the piece 4 5 6 becomes 0 1 2 2 2 4 4 5 6 6. Pieces
        // appended here leave the count even, so each new piece starts on an even position.
        destination[count] = destination[count - 1];
        destination[count + 1] = source[0];
        count += 2;
    }
    std::memcpy(destination + count, source, n * sizeof(uint16_t));
    count += n;
    if (isStrip && (n & 1))
    {
        destination[count] = destination[count - 1];
        ++count;
    }
}

uint32_t AppendOffsetIndices(uint16_t* destination, const uint16_t* source, uint32_t sourceByteOffset, uint32_t n,
                             uint32_t firstVertex, uint32_t batchVertexBase, bool isStrip)
{
    const uint16_t* in = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) + sourceByteOffset);
    // May wrap below zero, which the 16-bit cast undoes: base 24 and firstVertex 100 turn index
    // 103 into 27.
    const uint32_t delta = batchVertexBase - firstVertex;
    uint16_t* out = destination;
    if (batchVertexBase != 0 && isStrip && n != 0)
    {
        // The previous index was already rebased when it was written, so it is copied as it
        // stands; in[0] still needs the delta.
        out[0] = destination[-1];
        out[1] = uint16_t(in[0] + delta);
        out += 2;
    }
    for (uint32_t i = 0; i < n; ++i)
        out[i] = uint16_t(in[i] + delta);
    out += n;
    if (isStrip && (n & 1))
    {
        out[0] = out[-1];
        ++out;
    }
    return uint32_t(out - destination);
}

uint32_t AppendTransformedVertices(void* destination, const Matrix4x4f& matrix, const VertexBufferData& data,
                                   uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask)
{
    bool outsideStreamZero = false;
    TransformVertexSources sources;
    sources.position = ChannelSource(data, 0, channelMask, firstVertex, outsideStreamZero);
    sources.normal = ChannelSource(data, 1, channelMask, firstVertex, outsideStreamZero);
    sources.color = ChannelSource(data, 2, channelMask, firstVertex, outsideStreamZero);
    sources.uv0 = ChannelSource(data, 3, channelMask, firstVertex, outsideStreamZero);
    sources.uv1 = ChannelSource(data, 4, channelMask, firstVertex, outsideStreamZero);
    sources.tangent = ChannelSource(data, 5, channelMask, firstVertex, outsideStreamZero);
    // The count is returned although nothing is written, so a caller's vertex base advances either
    // way.
    if (!sources.position.data || vertexCount == 0)
        return vertexCount;
    TransformVertices(sources, destination, matrix, vertexCount, outsideStreamZero);
    return vertexCount;
}

void AppendTransformedSpriteVertices(void* vertexDestination, uint16_t* indexDestination, uint32_t channelMask,
                                     const Matrix4x4f& matrix, const void* source, uint32_t vertexCount,
                                     const uint16_t* sourceIndices, uint32_t indexCount, Color32 color,
                                     uint32_t batchVertexBase)
{
    TransformSpriteVertices(source, size_t(vertexCount) * kSpriteRecordSize, vertexDestination, matrix, color,
                            (channelMask >> kBatchNormalChannel) & 1, (channelMask >> kBatchTangentChannel) & 1);
    if (batchVertexBase == 0)
    {
        std::memcpy(indexDestination, sourceIndices, indexCount * sizeof(uint16_t));
        return;
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        indexDestination[i] = uint16_t(sourceIndices[i] + batchVertexBase);
}
