#pragma once
// VertexData: the CPU store of a mesh's per-vertex channels. One zeroed block
// (label kMemVertexData, 32-byte aligned, 16 spare zero bytes after the data)
// holds up to four streams; each stream interleaves the channels of its mask,
// in channel order, and starts at a multiple of 16. The layout (which stream
// and offset each channel has, and in which format) is computed from a channel
// mask, a streams layout and a channels layout; stored offsets and strides are
// never trusted.
//
// Owned by exactly one Mesh; no locking (the owning mesh's thread).

#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include <cstddef>
#include <cstdint>

// Format and component count of one channel in a layout.
struct ChannelFormatAndDimension
{
    uint8_t format;
    uint8_t dimension;
};

// The (format, dimension) of every channel, indexed by ShaderChannel.
struct VertexChannelsLayout
{
    ChannelFormatAndDimension channels[kShaderChannelCount];
};

// The channel mask of each of the four streams.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// Full precision: Float 3, Float 3, Color 1, Float 2, Float 2, Float 4.
extern const VertexChannelsLayout DefaultVertexChannelsLayout;
// Normals and tangents as 4 halves, uvs as 2 halves.
extern const VertexChannelsLayout HalfVertexChannelsLayout;
// Normals and tangents as 4 bytes, uvs as 2 halves.
extern const VertexChannelsLayout ByteVertexChannelsLayout;
// Every channel in stream 0.
extern const VertexStreamsLayout DefaultVertexStreamsLayout;
// Position, normal, tangent in stream 0; colour, uv0, uv1 in stream 1.
extern const VertexStreamsLayout SkinnedVertexStreamsLayout;

// Bytes of one component: 4, 2, 4, 1 for the four formats; 0 for a value
// outside them.
int GetChannelFormatSize(int format);

// A typed view of one channel: its first element and the bytes between two
// vertices. pointer is null for an absent channel.
template<class T>
struct StrideIterator
{
    T* pointer = nullptr;
    size_t stride = 0;

    T& operator[](size_t vertex) const { return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + vertex * stride); }
};

struct Vector2f;
struct Vector3f;
struct Vector4f;
struct Color32;

class VertexData
{
public:
    // All zero: no channels, no streams, no block.
    VertexData() = default;
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Frees the block; the layout fields stay.
    void Deallocate();
    void Swap(VertexData& other);

    // Rewrites the layout fields (not the block) for mask's channels and count
    // vertices; channels that no stream of streams accepts are dropped, and
    // bits above the six channels are ignored.
    void ComputeLayout(uint32_t mask, uint32_t count, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels);
    // Re-lays out and reallocates, keeping the contents of channels that stay
    // (converting formats; an unsupported pair logs "Unsupported conversion
    // of vertex formats" and leaves that channel zero). New vertices and new
    // channels are zero.
    void Resize(uint32_t count, uint32_t mask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels);

    // Typed channel access (pointer null for an absent channel; the stride is
    // given either way).
    StrideIterator<Vector2f> MakeVector2Iterator(int channel) const;
    StrideIterator<Vector3f> MakeVector3Iterator(int channel) const;
    StrideIterator<Vector4f> MakeVector4Iterator(int channel) const;
    StrideIterator<Color32> MakeColorIterator(int channel) const;
    // The first byte of the channel (null when absent) and its stream's stride.
    uint8_t* GetChannelPointer(int channel, size_t& stride) const;
    // One past the channel's last vertex (first + count × stride); null when absent.
    uint8_t* GetChannelEnd(int channel) const;

    // The channel's elements as tightly packed floats (components each),
    // converting halves and bytes; zeros for an absent channel or missing
    // components. destination holds vertex count × components floats.
    void ReadChannelAsFloats(int channel, int components, float* destination) const;
    // The reverse: writes min(components, dimension) of each element in the
    // channel's own format (halves rounded, bytes signed normalised);
    // nothing for an absent channel.
    void WriteChannelFromFloats(int channel, int components, const float* source);

    VertexChannelsLayout GetChannelsFormats() const;
    // No stream holds a channel outside the layout's mask for that stream.
    bool HasStreamMasksWithin(const VertexStreamsLayout& streams) const;
    // Every present channel has exactly the layout's format and dimension.
    bool HasChannelFormats(const VertexChannelsLayout& channels) const;
    // Bytes the current layout needs: the end of the last non-empty stream.
    uint64_t GetRequiredDataSize() const;
    // The channel table describes formats this code can read: every present
    // channel has a known format and 1 to 4 components.
    bool HasReadableChannelFormats() const;

    bool HasChannel(int channel) const { return (m_CurrentChannels >> channel) & 1; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPointer() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }

    // One routine for the four visitors. A read recomputes the layout from
    // the stored formats and stream masks and reads at most the bytes that
    // layout needs: a shorter block leaves the data zero and IsReadComplete
    // false; surplus stored bytes are skipped.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static constexpr const char* kTypeName = "VertexData";
    static constexpr bool kMightContainPPtr = false;
    // After a read: the stored data covered the layout it describes.
    bool IsReadComplete() const { return m_ReadComplete; }

private:
    // A zeroed block of m_DataSize + 16 bytes.
    void AllocateBlock();

    ChannelInfo m_Channels[kShaderChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    size_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_ReadComplete = true;
};

// Copies mask's channels of count vertices from one layout to another,
// converting half floats and bytes to floats. Any other format pair logs
// "Unsupported conversion of vertex formats" once for that channel and leaves
// its destination as it is.
void CopyVertexChannels(uint32_t count, uint32_t mask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                        const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                        uint8_t* destinationData);

// The float of a 16-bit IEEE half (signed zeros, subnormals, infinities and
// NaNs kept).
float HalfToFloat(uint16_t half);
// A byte component as the GPU reads it: signed normalised, int8 / 127, at
// least -1.
float SignedNormalizedByteToFloat(uint8_t byte);
