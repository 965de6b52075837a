#pragma once
// Vertex-buffer helpers the back ends and the device's batching share: the
// default size, format and dimension of each vertex channel, the interleaved
// stride of a channel mask, quad-to-triangle index conversion and stream
// copies.
//
// The inline helpers are also used by the graphics device's batching, which
// does not link this area's library; keep them inline.

#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstddef>
#include <cstdint>

namespace VertexBufferDetail
{
inline constexpr uint8_t kDefaultSizes[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
inline constexpr uint8_t kDefaultDimensions[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};
} // namespace VertexBufferDetail

// Bytes of a channel in its default format: 12, 12, 4, 8, 8, 16; 0 for an
// index outside 0..5.
inline int GetVertexChannelDefaultSize(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? VertexBufferDetail::kDefaultSizes[channel] : 0;
}
// kChannelFormatColor for the colour channel, else kChannelFormatFloat.
inline int GetVertexChannelDefaultFormat(int channel)
{
    return channel == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat;
}
// 3, 3, 1, 2, 2, 4; 0 for an index outside 0..5.
inline int GetVertexChannelDefaultDimension(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? VertexBufferDetail::kDefaultDimensions[channel] : 0;
}

// Bytes per interleaved vertex of the channels in channelMask, each with its
// default size.
inline uint32_t GetVertexStride(uint32_t channelMask)
{
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (channelMask & (1u << channel))
            stride += uint32_t(GetVertexChannelDefaultSize(channel));
    }
    return stride;
}

// For each quad of four indices (a, b, c, d) writes a, b, c, a, c, d; converts
// min(destinationBytes / 12, quadCount) quads. Returns the indices written.
inline size_t ConvertQuadIndicesToTriangles(uint16_t* destination, size_t destinationBytes, const uint16_t* quads,
                                            size_t quadCount)
{
    const size_t count = destinationBytes / 12 < quadCount ? destinationBytes / 12 : quadCount;
    for (size_t q = 0; q < count; ++q)
    {
        const uint16_t* quad = quads + q * 4;
        uint16_t* triangles = destination + q * 6;
        triangles[0] = quad[0];
        triangles[1] = quad[1];
        triangles[2] = quad[2];
        triangles[3] = quad[0];
        triangles[4] = quad[2];
        triangles[5] = quad[3];
    }
    return count * 6;
}

// Copies stream s of data (stride x vertex count bytes from its offset) to
// destination; nothing when data has no bytes. Stops at the end of the data's
// bytes rather than read past them.
void CopyVertexStream(const VertexBufferData& data, void* destination, int stream);
