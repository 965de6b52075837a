/*
 * Keeps a mesh's vertices in one interleaved block and rearranges them when the channel set, the
 * formats or the count change. ComputeLayout derives strides, offsets and the total size; Resize
 * runs it first, then either reallocates the block with its bytes kept or allocates a zeroed one
 * and moves the surviving channels across with CopyVertexChannels. The accessors find an element
 * through its stream's offset plus the channel's own offset, so they rely on the layout fields and
 * the block agreeing. ComputeLayout by itself changes the fields only, and its caller must bring
 * the block into line.
 */
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/HalfConversionTable.h"
#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// With all six channels a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelsLayout DefaultVertexChannelsLayout = {{{kChannelFormatFloat, 3},
                                                           {kChannelFormatFloat, 3},
                                                           {kChannelFormatColor, 1},
                                                           {kChannelFormatFloat, 2},
                                                           {kChannelFormatFloat, 2},
                                                           {kChannelFormatFloat, 4}}};
// 40 bytes a vertex with all channels. The normal's four halves take 8 bytes where three would
// take 6, so the channels after it stay at multiples of 4.
const VertexChannelsLayout HalfVertexChannelsLayout = {{{kChannelFormatFloat, 3},
                                                        {kChannelFormatFloat16, 4},
                                                        {kChannelFormatColor, 1},
                                                        {kChannelFormatFloat16, 2},
                                                        {kChannelFormatFloat16, 2},
                                                        {kChannelFormatFloat16, 4}}};
// 32 bytes a vertex with all channels: 12 for the position and 4 for each of the other five.
const VertexChannelsLayout ByteVertexChannelsLayout = {{{kChannelFormatFloat, 3},
                                                        {kChannelFormatByte, 4},
                                                        {kChannelFormatColor, 1},
                                                        {kChannelFormatFloat16, 2},
                                                        {kChannelFormatFloat16, 2},
                                                        {kChannelFormatByte, 4}}};
const VertexStreamsLayout DefaultVertexStreamsLayout = {{kShaderChannelMaskAll, 0, 0, 0}};
// 0x23 is bits 0, 1 and 5, 0x1C is bits 2, 3 and 4. In full precision the strides are 40 and 20
// bytes.
const VertexStreamsLayout SkinnedVertexStreamsLayout = {{0x23, 0x1C, 0, 0}};

namespace
{
constexpr uint32_t kSpareBytes = 16;
constexpr size_t kBlockAlignment = 32;
// Indexed by the format value, so the order must follow the format constants. A colour counts as
// one 4-byte component, which is why the layouts give it dimension 1.
constexpr int kFormatSizes[4] = {4, 2, 4, 1};

// Fixed-size element copies: the compiler turns each into one move.
template<size_t Size>
void CopyElements(uint32_t count, const uint8_t* source, size_t sourceStride, uint8_t* destination,
                  size_t destinationStride)
{
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
        std::memcpy(destination, source, Size);
}

// Sends the usual element sizes to the fixed-size copies; other sizes, such as a 16-byte float
// tangent, take the general loop. Source and destination must not overlap, since memcpy does the
// work.
void CopyBytes(uint32_t count, size_t size, const uint8_t* source, size_t sourceStride, uint8_t* destination,
               size_t destinationStride)
{
    switch (size)
    {
    case 4:
        CopyElements<4>(count, source, sourceStride, destination, destinationStride);
        break;
    case 8:
        CopyElements<8>(count, source, sourceStride, destination, destinationStride);
        break;
    case 12:
        CopyElements<12>(count, source, sourceStride, destination, destinationStride);
        break;
    default:
        for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
            std::memcpy(destination, source, size);
    }
}

// Widens each element to floats through convert, which reads one component at the given address.
// destinationDimension must not exceed 4, the size of the local array.
template<class Convert>
void ConvertToFloats(uint32_t count, int sourceDimension, int destinationDimension, size_t componentSize,
                     const uint8_t* source, size_t sourceStride, uint8_t* destination, size_t destinationStride,
                     Convert convert)
{
    const int converted = std::min(sourceDimension, destinationDimension);
    for (uint32_t v = 0; v < count; ++v, source += sourceStride, destination += destinationStride)
    {
        // Components the source lacks stay zero: two halves going into three floats give (x, y,
        // 0).
        float values[4] = {0, 0, 0, 0};
        for (int c = 0; c < converted; ++c)
            values[c] = convert(source + c * componentSize);
        std::memcpy(destination, values, sizeof(float) * size_t(destinationDimension));
    }
}
} // namespace

int GetChannelFormatSize(int format)
{
    return format >= 0 && format < 4 ? kFormatSizes[format] : 0;
}

float HalfToFloat(uint16_t half)
{
    // Moves the sign from bit 15 to bit 31, where a 32-bit float keeps it.
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    // Exponent 31 marks infinity or NaN; the mantissa is carried over, so a NaN stays a NaN. For
    // normal numbers 112 is the difference of the exponent biases, 127 - 15: half 0x3C00 has
    // exponent 15, which becomes 127, giving 1.0.
    if (exponent == 0x1F)
        bits = sign | 0x7F800000 | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        // Subnormal: shift the mantissa up until its leading bit is the implicit one.
        exponent = 113;
        // Ends because the mantissa is not zero here. For half 0x0001 it shifts ten times, the
        // exponent falls from 113 to 103, and the result is 2^-24.
        while ((mantissa & 0x400) == 0)
        {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float SignedNormalizedByteToFloat(uint8_t byte)
{
    // Byte 0x80 is -128, and -128 / 127 lies just below -1, so the max brings it to -1. Bytes 0x81
    // and 0x80 therefore both read as -1.
    return std::max(float(int8_t(byte)) / 127.0f, -1.0f);
}

VertexData::~VertexData()
{
    Deallocate();
}

void VertexData::Deallocate()
{
    KELTO_FREE(kMemVertexData, m_Data);
    // The destructor calls this again, so the pointer must be null to avoid a second free of the
    // same block. It also makes GetChannelPointer return null while the layout fields still
    // describe channels.
    m_Data = nullptr;
}

// Exchanges the block together with all the fields that describe it. A new member must be added
// here too, or the two objects end up with mixed state.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_ReadComplete, other.m_ReadComplete);
}

void VertexData::ComputeLayout(uint32_t mask, uint32_t count, const VertexStreamsLayout& streams,
                               const VertexChannelsLayout& channels)
{
    m_CurrentChannels = 0;
    m_VertexCount = count;
    m_VertexSize = 0;
    uint64_t dataOffset = 0;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A channel needs both the caller's request and a place in this stream.
        stream.channelMask = mask & streams.channelMasks[s] & kShaderChannelMaskAll;
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            const ChannelFormatAndDimension& format = channels.channels[c];
            // The stride so far is this channel's offset within the vertex; the next line then
            // grows it by the channel's size. Position, normal and colour in full precision land
            // at 0, 12 and 24.
            m_Channels[c] = {uint8_t(s), stream.stride, format.format, format.dimension};
            stream.stride = uint8_t(stream.stride + GetChannelFormatSize(format.format) * format.dimension);
        }
        // Rounds up to a multiple of 16. With the skinned streams in full precision and 3
        // vertices, stream 0 ends at 3 * 40 = 120, stream 1 starts at 128, and the data size is
        // 128 + 3 * 20 = 188.
        dataOffset = (dataOffset + 15) & ~uint64_t(15);
        stream.offset = uint32_t(dataOffset);
        dataOffset += uint64_t(stream.stride) * count;
        m_VertexSize += stream.stride;
    }
    // Runs after the streams, once m_CurrentChannels is complete. Resetting absent channels
    // removes offsets left from an earlier layout, which would otherwise upset the comparison in
    // Resize.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!HasChannel(c))
            m_Channels[c] = ChannelInfo();
    }
    m_DataSize = uint32_t(dataOffset);
}

void VertexData::AllocateBlock()
{
    m_Data = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kMemVertexData, size_t(m_DataSize) + kSpareBytes, kBlockAlignment));
    // The zeroes are relied on: Resize writes only the channels it copies, so new vertices, new
    // channels and the gaps between streams keep this value.
    std::memset(m_Data, 0, size_t(m_DataSize) + kSpareBytes);
}

void VertexData::Resize(uint32_t count, uint32_t mask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    // ComputeLayout overwrites the fields in place, so the old layout is saved first; the copy
    // below needs it to find the old elements.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    uint8_t* oldData = m_Data;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldDataSize = m_DataSize;

    ComputeLayout(mask, count, streams, channels);

    // Identical tables mean that each old byte is already in its place, so the block can be
    // reallocated without moving channels. With a single stream a change of count alone lands
    // here, as its offset stays 0. With two, a new count usually shifts the second stream's offset
    // and forces the channel copy.
    if (oldData && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        const size_t newSize = size_t(m_DataSize) + kSpareBytes;
        m_Data = static_cast<uint8_t*>(
            ReallocWithLabel(oldData, newSize, kBlockAlignment, kMemVertexData, 0, __FILE__, __LINE__));
        // When growing, clears from the end of the old data, which covers the old spare bytes and
        // the new vertices. At 60 bytes a vertex, going from 2 to 3 clears bytes 120 to 195.
        if (oldDataSize < newSize)
            std::memset(m_Data + oldDataSize, 0, newSize - oldDataSize);
        return;
    }

    AllocateBlock();
    if (oldData)
    {
        // Copies only vertices and channels present in both layouts. The old block is freed after
        // this, since it is the source.
        CopyVertexChannels(std::min(count, oldCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData,
                           m_Streams, m_Channels, m_Data);
        KELTO_FREE(kMemVertexData, oldData);
    }
}

uint8_t* VertexData::GetChannelPointer(int channel, size_t& stride) const
{
    const ChannelInfo& info = m_Channels[channel];
    // The mask keeps the index within the four streams whatever the channel entry holds.
    const StreamInfo& stream = m_Streams[info.stream & 3];
    // Set before the early return, so the caller gets a stride even when the pointer is null.
    stride = stream.stride;
    if (info.dimension == 0 || !m_Data)
        return nullptr;
    return m_Data + stream.offset + info.offset;
}

// The limit for a walk that steps by the stride. In an interleaved stream it is where the
// channel's next element would start, not the byte after its last component.
uint8_t* VertexData::GetChannelEnd(int channel) const
{
    size_t stride = 0;
    uint8_t* begin = GetChannelPointer(channel, stride);
    return begin ? begin + size_t(m_VertexCount) * stride : nullptr;
}

// Casts without looking at the channel's format. The caller must know that the stored elements
// match T: a normal in the half layout is four halves, and reading it as Vector3f gives
// meaningless values.
template<class T>
static StrideIterator<T> MakeIterator(const VertexData& data, int channel)
{
    StrideIterator<T> iterator;
    iterator.pointer = reinterpret_cast<T*>(data.GetChannelPointer(channel, iterator.stride));
    return iterator;
}

StrideIterator<Vector2f> VertexData::MakeVector2Iterator(int channel) const
{
    return MakeIterator<Vector2f>(*this, channel);
}
StrideIterator<Vector3f> VertexData::MakeVector3Iterator(int channel) const
{
    return MakeIterator<Vector3f>(*this, channel);
}
StrideIterator<Vector4f> VertexData::MakeVector4Iterator(int channel) const
{
    return MakeIterator<Vector4f>(*this, channel);
}
StrideIterator<Color32> VertexData::MakeColorIterator(int channel) const
{
    return MakeIterator<Color32>(*this, channel);
}

void VertexData::ReadChannelAsFloats(int channel, int components, float* destination) const
{
    // Filling first covers both the absent channel and the components beyond the stored dimension:
    // a uv read with 4 components comes out as (u, v, 0, 0).
    std::fill(destination, destination + size_t(m_VertexCount) * components, 0.0f);
    size_t stride = 0;
    const uint8_t* source = GetChannelPointer(channel, stride);
    if (!source)
        return;
    const ChannelInfo& info = m_Channels[channel];
    const int present = std::min<int>(components, info.dimension);
    for (uint32_t v = 0; v < m_VertexCount; ++v, source += stride)
    {
        float* out = destination + size_t(v) * components;
        for (int c = 0; c < present; ++c)
        {
            // The format is tested per component, and values go through memcpy, so the source
            // address needs no particular alignment.
            if (info.format == kChannelFormatFloat)
                std::memcpy(&out[c], source + c * 4, 4);
            else if (info.format == kChannelFormatFloat16)
            {
                uint16_t half;
                std::memcpy(&half, source + c * 2, 2);
                out[c] = HalfToFloat(half);
            }
            else if (info.format == kChannelFormatByte)
                out[c] = SignedNormalizedByteToFloat(source[c]);
        }
    }
}

void VertexData::WriteChannelFromFloats(int channel, int components, const float* source)
{
    size_t stride = 0;
    uint8_t* destination = GetChannelPointer(channel, stride);
    if (!destination)
        return;
    const ChannelInfo& info = m_Channels[channel];
    // The source still advances by components per vertex, even when the channel stores fewer.
    // Stored components beyond those supplied keep their old value.
    const int present = std::min<int>(components, info.dimension);
    for (uint32_t v = 0; v < m_VertexCount; ++v, destination += stride)
    {
        const float* in = source + size_t(v) * components;
        for (int c = 0; c < present; ++c)
        {
            if (info.format == kChannelFormatFloat)
                std::memcpy(destination + c * 4, &in[c], 4);
            else if (info.format == kChannelFormatFloat16)
            {
                const uint16_t half = FloatToHalf(in[c]);
                std::memcpy(destination + c * 2, &half, 2);
            }
            else if (info.format == kChannelFormatByte)
                destination[c] = uint8_t(int8_t(std::lround(std::clamp(in[c], -1.0f, 1.0f) * 127.0f)));
        }
    }
}

// The result can be passed back to Resize to keep the present formats. Channels that are absent
// come from reset entries, so a caller adding a channel must fill in its format first.
VertexChannelsLayout VertexData::GetChannelsFormats() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

bool VertexData::HasStreamMasksWithin(const VertexStreamsLayout& streams) const
{
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        // Any bit left after removing the allowed ones is a misplaced channel. Skinned streams
        // with a colour fail against the default layout, which allows nothing in stream 1.
        if (m_Streams[s].channelMask & ~streams.channelMasks[s])
            return false;
    }
    return true;
}

bool VertexData::HasChannelFormats(const VertexChannelsLayout& channels) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        // Dimension 0 marks an absent channel, which matches any layout.
        if (info.dimension != 0 &&
            (info.format != channels.channels[c].format || info.dimension != channels.channels[c].dimension))
            return false;
    }
    return true;
}

uint64_t VertexData::GetRequiredDataSize() const
{
    uint64_t end = 0;
    for (const StreamInfo& stream : m_Streams)
    {
        // Uses the largest end instead of the last stream's, so the order of the offsets does not
        // matter. The product is taken in 64 bits so that a large count does not wrap.
        if (stream.channelMask != 0)
            end = std::max(end, uint64_t(stream.offset) + uint64_t(stream.stride) * m_VertexCount);
    }
    return end;
}

bool VertexData::HasReadableChannelFormats() const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        // Size 0 is how GetChannelFormatSize reports an unknown format. The upper limit of 4
        // matches the four-float buffer in ConvertToFloats.
        if (HasChannel(c) && (GetChannelFormatSize(info.format) == 0 || info.dimension < 1 || info.dimension > 4))
            return false;
    }
    return true;
}

// Works channel by channel, since each one may change stream, offset, stride and format. Every
// channel in mask must exist in both layouts, and both blocks must hold count vertices; Resize
// ensures this by intersecting the masks and taking the smaller count.
void CopyVertexChannels(uint32_t count, uint32_t mask, const StreamInfo* sourceStreams,
                        const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                        const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                        uint8_t* destinationData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        const StreamInfo& fromStream = sourceStreams[from.stream & 3];
        const StreamInfo& toStream = destinationStreams[to.stream & 3];
        const uint8_t* source = sourceData + fromStream.offset + from.offset;
        uint8_t* destination = destinationData + toStream.offset + to.offset;
        // Equal formats are copied as raw bytes, with no rounding. A destination with more
        // components than the source keeps its previous bytes in the extra ones, which are zero in
        // a block fresh from AllocateBlock.
        if (from.format == to.format)
        {
            // The smaller dimension: a stored channel may have more components
            // than the slot it moves into.
            CopyBytes(count, size_t(GetChannelFormatSize(from.format)) * std::min(from.dimension, to.dimension),
                      source, fromStream.stride, destination, toStream.stride);
        }
        else if (from.format == kChannelFormatFloat16 && to.format == kChannelFormatFloat)
        {
            ConvertToFloats(count, from.dimension, to.dimension, 2, source, fromStream.stride, destination,
                            toStream.stride, [](const uint8_t* p) {
                                uint16_t half;
                                std::memcpy(&half, p, sizeof(half));
                                return HalfToFloat(half);
                            });
        }
        else if (from.format == kChannelFormatByte && to.format == kChannelFormatFloat)
        {
            ConvertToFloats(count, from.dimension, to.dimension, 1, source, fromStream.stride, destination,
                            toStream.stride, [](const uint8_t* p) { return SignedNormalizedByteToFloat(*p); });
        }
        else
        {
            // Narrowing, such as float to half, ends here. The loop goes on, so the other channels
            // are still copied.
            ErrorString("Unsupported conversion of vertex formats");
        }
    }
}
