/*
 * Checks the vertices of one mesh and transforms them into the memory of a dynamic batch.
 * CanReadBatchVertices tests that the wanted channels lie inside the mesh's buffer;
 * TransformBatchVertices makes no such test, so the check has to succeed first. The transform
 * first offers the mesh to a kernel that handles the whole array in one call, and falls back to a
 * loop over vertices and channels when the layout does not suit. That loop writes the channels of
 * the mask one after another, each in a slot of its default size.
 */
#include "Runtime/GraphicsDevice/GfxDeviceBatchTransform_Local.h"

#include "Runtime/Core/Kernels/VertexTransformKernels.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"
#include "Runtime/GraphicsDevice/VertexBufferUtility.h"

#include <cstring>

namespace
{
const uint32_t kChannelBit[kShaderChannelCount] = {1u << 0, 1u << 1, 1u << 2, 1u << 3, 1u << 4, 1u << 5};
const uint32_t kExtraChannels = kChannelBit[kShaderChannelColor] | kChannelBit[kShaderChannelTexCoord0] |
                                kChannelBit[kShaderChannelTexCoord1];

uint32_t ComponentSize(uint8_t format)
{
    switch (format)
    {
    case kChannelFormatFloat:
    case kChannelFormatColor:
        return 4;
    case kChannelFormatFloat16:
        return 2;
    default:
        return 1;
    }
}

// Three half floats take 2 x 3 = 6 bytes, for example.
uint32_t StoredSize(const ChannelInfo& channel)
{
    return ComponentSize(channel.format) * channel.dimension;
}

bool HasDefaultLayout(const ChannelInfo& channel, int index)
{
    return channel.format == GetVertexChannelDefaultFormat(index) &&
           channel.dimension == GetVertexChannelDefaultDimension(index);
}

// The vertex number is widened before the multiplication so that large buffers do not wrap in 32
// bits. With stream offset 0, stride 32 and channel offset 12, vertex 2 starts at byte 64 + 12 =
// 76.
const uint8_t* ChannelStart(const VertexBufferData& data, const ChannelInfo& channel, uint32_t vertex)
{
    const StreamInfo& stream = data.streams[channel.stream];
    return data.buffer + stream.offset + size_t(vertex) * stream.stride + channel.offset;
}

// The whole-array kernels of Core serve a single stream holding position,
// normal right after it, the other channels of the mask packed in channel
// order and the tangent anywhere, all in their default formats.
bool TransformWithKernel(const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                         uint32_t vertexCount, uint32_t channelMask, uint8_t* destination)
{
    const ChannelInfo& position = data.channels[kShaderChannelVertex];
    // The position has to open the vertex because its address also serves as the vertex's start
    // below, where the extra channels are found by adding their offset to it.
    if (!(channelMask & kChannelBit[kShaderChannelVertex]) || position.offset != 0)
        return false;
    const bool normals = (channelMask & kChannelBit[kShaderChannelNormal]) != 0;
    const bool tangents = (channelMask & kChannelBit[kShaderChannelTangent]) != 0;
    if (tangents && !normals)
        return false;
    // The kernel gets no pointer for the normal, so the normal must directly follow the 12 bytes
    // of a three-float position.
    if (normals && data.channels[kShaderChannelNormal].offset != 12)
        return false;
    int extraBytes = 0;
    int extraOffset = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & kChannelBit[c]))
            continue;
        const ChannelInfo& channel = data.channels[c];
        if (channel.stream != position.stream || !HasDefaultLayout(channel, c))
            return false;
        if (!(kExtraChannels & kChannelBit[c]))
            continue;
        // The first extra channel fixes where the block begins, and each later one must start
        // where the previous one ended. If the first lies at offset 24 and takes 4 bytes, the next
        // must lie at 28. A gap sends the mesh to the slow path, since the kernel is told only one
        // start and a total size.
        if (extraOffset < 0)
            extraOffset = channel.offset;
        else if (channel.offset != extraOffset + extraBytes)
            return false;
        extraBytes += GetVertexChannelDefaultSize(c);
    }
    const VertexTransformGroup group =
        tangents ? VertexTransformGroup::PositionNormalTangent
                 : (normals ? VertexTransformGroup::PositionNormal : VertexTransformGroup::Position);
    VertexTransformKernel kernel = GetVertexTransformKernel(group, extraBytes);
    // Every refusal, including this one for a size without a kernel, comes before anything is
    // written, so the caller can start afresh at the same destination.
    if (!kernel)
        return false;
    const StreamInfo& stream = data.streams[position.stream];
    const uint8_t* source = ChannelStart(data, position, firstVertex);
    const uint8_t* extra = extraOffset >= 0 ? source + extraOffset : nullptr;
    const uint8_t* tangent = tangents ? ChannelStart(data, data.channels[kShaderChannelTangent], firstVertex) : nullptr;
    kernel(source, source + size_t(vertexCount) * stream.stride, extra, matrix, destination, stream.stride, tangent);
    return true;
}

// Writes one channel of one vertex. Three-float positions go through the point transform, normals
// and tangents through the vector transform, and everything else is copied. The memcpy calls allow
// source and destination addresses that are not aligned for floats.
void TransformChannel(const Matrix4x4f& matrix, int index, const ChannelInfo& channel, const uint8_t* source,
                      uint8_t* out)
{
    const uint32_t size = uint32_t(GetVertexChannelDefaultSize(index));
    const bool isFloat3 = channel.format == kChannelFormatFloat && channel.dimension >= 3;
    float in[4];
    if (index == kShaderChannelVertex && isFloat3)
    {
        std::memcpy(in, source, 12);
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(in[0], in[1], in[2]));
        std::memcpy(out, &p, 12);
        return;
    }
    if ((index == kShaderChannelNormal || index == kShaderChannelTangent) && isFloat3)
    {
        std::memcpy(in, source, 12);
        const Vector3f v = matrix.MultiplyVector3(Vector3f(in[0], in[1], in[2]));
        std::memcpy(out, &v, 12);
        if (index == kShaderChannelTangent)
        {
            // The fourth tangent component is carried over untransformed, or written as 0 when the
            // mesh stores only three.
            float w = 0.0f;
            if (channel.dimension >= 4)
                std::memcpy(&w, source + 12, 4);
            std::memcpy(out + 12, &w, 4);
        }
        return;
    }
    const uint32_t stored = StoredSize(channel);
    // The slot is filled exactly: a channel storing 8 bytes for a 12-byte slot has 8 copied and 4
    // zeroed, and a longer one is cut, so the next channel's place is never overwritten.
    const uint32_t copied = stored < size ? stored : size;
    std::memcpy(out, source, copied);
    std::memset(out + copied, 0, size - copied);
}
} // namespace

bool CanReadBatchVertices(const VertexBufferData& data, uint32_t firstVertex, uint32_t vertexCount,
                          uint32_t channelMask)
{
    if (vertexCount == 0)
        return true;
    // The sum is made in 64 bits because a large first vertex plus the count could wrap to a small
    // number and pass.
    bool readable = data.buffer && uint64_t(firstVertex) + vertexCount <= data.vertexCount;
    for (int c = 0; readable && c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = data.channels[c];
        // A channel the mesh lacks reads no source bytes, so it cannot fail the check; the
        // transform loop fills its slot with zeros.
        if (!(channelMask & kChannelBit[c]) || channel.dimension == 0)
            continue;
        if (channel.stream >= kMaxVertexStreams)
        {
            readable = false;
            break;
        }
        const StreamInfo& stream = data.streams[channel.stream];
        // Only the last vertex needs testing, as it reaches furthest. For 3 vertices from 0,
        // stride 32, and a 12-byte channel at offset 12, the end is 2 x 32 + 12 + 12 = 88 bytes.
        const uint64_t end = uint64_t(stream.offset) + uint64_t(firstVertex + vertexCount - 1) * stream.stride +
                             channel.offset + StoredSize(channel);
        readable = end <= data.bufferSize;
    }
    if (!readable)
        ErrorString(FormatString("Dynamic batch mesh refused: vertices %u to %u lie outside its %u vertices "
                                 "(%u bytes)",
                                 firstVertex, firstVertex + vertexCount, data.vertexCount, data.bufferSize));
    return readable;
}

void TransformBatchVertices(const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                            uint32_t vertexCount, uint32_t channelMask, uint8_t* destination)
{
    if (vertexCount == 0 || TransformWithKernel(matrix, data, firstVertex, vertexCount, channelMask, destination))
        return;
    const uint32_t stride = GetVertexStride(channelMask);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        uint8_t* out = destination + size_t(v) * stride;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(channelMask & kChannelBit[c]))
                continue;
            const ChannelInfo& channel = data.channels[c];
            const uint32_t size = uint32_t(GetVertexChannelDefaultSize(c));
            if (channel.dimension == 0)
                std::memset(out, 0, size);
            else
                TransformChannel(matrix, c, channel, ChannelStart(data, channel, firstVertex + v), out);
            // The pointer advances even past a zeroed channel, which keeps the later channels at
            // the same place in every vertex.
            out += size;
        }
    }
}
