#pragma once
// The records through which vertex and index data reach a vertex buffer
// (VBO::SetVertexData, VBO::SetIndexData) and the batching operations of the
// device. Meshes fill them; the device and the back ends only read them. Plain
// data, copied whole into command streams, so their layouts are fixed.

#include <cstdint>

// Vertex channels, in this fixed order; channel masks use bit 1 << channel.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,   // position, 3 floats
    kShaderChannelNormal = 1,   // 3 floats
    kShaderChannelColor = 2,    // 4-byte colour
    kShaderChannelTexCoord0 = 3, // 2 floats
    kShaderChannelTexCoord1 = 4, // 2 floats
    kShaderChannelTangent = 5,  // 4 floats, the fourth the handedness
    kShaderChannelCount = 6,
};

enum : uint32_t
{
    kMaxVertexStreams = 4,
    kShaderChannelMaskAll = (1u << kShaderChannelCount) - 1,
};

// Formats of a channel's components.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // 4 unsigned bytes, always drawn as normalised RGBA
    kChannelFormatByte = 3,
};

// Where one channel lives. dimension 0: the channel is absent (then all four
// bytes are 0).
struct ChannelInfo
{
    uint8_t stream = 0;    // index of the stream holding the channel
    uint8_t offset = 0;    // byte offset of the channel inside one vertex of that stream
    uint8_t format = 0;    // VertexChannelFormat
    uint8_t dimension = 0; // component count
};

// One vertex stream: the channels it holds and where its vertices start.
// frequency and dividerOp are carried along and read by no back end.
struct StreamInfo
{
    uint32_t channelMask = 0; // 0: the stream carries nothing
    uint32_t offset = 0;      // byte offset of the stream's first vertex in the data
    uint16_t frequency = 0;
    uint8_t stride = 0;       // bytes per vertex of this stream
    uint8_t dividerOp = 0;
};

// The vertex data of a mesh. Stream s occupies stride(s) x vertexCount bytes
// from its offset. buffer may be null: buffers are then sized but left
// undefined.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0; // bytes at buffer
    uint32_t vertexCount = 0;
};

// A mesh's 16-bit indices; topologyMask has bit t set for each
// GfxPrimitiveType t its sub-meshes use. indices may be null when count is 0.
struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    uint32_t count = 0;
    uint32_t topologyMask = 0;
};

static_assert(sizeof(ChannelInfo) == 4 && sizeof(StreamInfo) == 12);
static_assert(sizeof(VertexBufferData) == 88 && sizeof(IndexBufferData) == 16);
