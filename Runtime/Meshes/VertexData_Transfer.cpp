/*
 * Carries a mesh's vertex block and the description of its layout through the transfer visitors.
 * Reading takes the masks, the vertex count and the channel and stream records first, computes the
 * layout again from them, and only then knows how many bytes the block needs. That size is checked
 * against the stored size before a block is allocated and filled. Writing sends the same fields in
 * the same order from the live object or from an empty one, and the remaining visitors walk them
 * without touching a reader or writer.
 */
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include <algorithm>
#include <vector>

// The stored forms of the channel and stream records (the stream's stored
// field order differs from its memory order).
template<>
struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 4;

    template<class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream", kMetaHidden);
        transfer.Transfer(data.offset, "offset", kMetaHidden);
        transfer.Transfer(data.format, "format", kMetaHidden);
        transfer.Transfer(data.dimension, "dimension", kMetaHidden);
    }
};

template<>
struct SerializeTraits<StreamInfo>
{
    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStreamSize = 12;

    template<class TransferFunction>
    static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.channelMask, "channelMask", kMetaHidden);
        transfer.Transfer(data.offset, "offset", kMetaHidden);
        transfer.Transfer(data.stride, "stride", kMetaHidden);
        transfer.Transfer(data.dividerOp, "dividerOp", kMetaHidden);
        transfer.Transfer(data.frequency, "frequency", kMetaHidden);
    }
};

template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    // The branches have to be chosen at compile time: a discarded branch is not instantiated, so
    // GetCachedReader is required only of reading visitors.
    if constexpr (TransferFunction::IsReading())
    {
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kMetaHidden);
        transfer.Transfer(m_VertexCount, "m_VertexCount", kMetaHidden);
        std::vector<ChannelInfo> channels;
        std::vector<StreamInfo> streams;
        transfer.Transfer(channels, "m_Channels", kMetaHidden);
        transfer.Transfer(streams, "m_Streams", kMetaHidden);
        // The destination is a fixed array, so only a list of exactly kShaderChannelCount records
        // is copied; with any other length m_Channels stays as it was. The copy comes before
        // GetChannelsFormats is called for the layout.
        if (channels.size() == kShaderChannelCount)
            std::copy(channels.begin(), channels.end(), m_Channels);
        // Starts at zero so that a stream list of unexpected length leaves every mask 0 and leads
        // to the default layout below.
        VertexStreamsLayout storedStreams = {};
        if (streams.size() == kMaxVertexStreams)
        {
            for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
                storedStreams.channelMasks[s] = streams[s].channelMask;
        }
        // Union of the channels of all streams: masks 0b0011, 0b0100, 0 and 0 give 0b0111. The
        // four streams are named by hand, so a change of kMaxVertexStreams must be carried here
        // too.
        const uint32_t storedMask = storedStreams.channelMasks[0] | storedStreams.channelMasks[1] |
                                    storedStreams.channelMasks[2] | storedStreams.channelMasks[3];
        // Non-zero stream masks take precedence over m_CurrentChannels. Of the stream records only
        // the masks are used; stored offsets and strides are not passed to ComputeLayout.
        if (storedMask != 0)
            ComputeLayout(storedMask, m_VertexCount, storedStreams, GetChannelsFormats());
        else
            ComputeLayout(m_CurrentChannels, m_VertexCount, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);

        uint32_t storedSize = 0;
        transfer.TransferTypeless(storedSize, "m_DataSize", kMetaHidden);
        Deallocate();
        // Kept in 64 bits until it has been compared with storedSize. After a successful check it
        // is at most storedSize, so the narrowing to m_DataSize loses nothing.
        const uint64_t required = GetRequiredDataSize();
        // A longer block is accepted, a shorter one is not: with 96 bytes required, 100 stored
        // passes and 80 fails. Vertices without any channel also fail, while a mesh of zero
        // vertices may have an empty mask.
        m_ReadComplete = HasReadableChannelFormats() && required <= storedSize &&
                         (m_VertexCount == 0 || m_CurrentChannels != 0);
        CacheStreamReader& reader = transfer.GetCachedReader();
        if (!m_ReadComplete)
        {
            // Too short for its own layout: the data is skipped and the
            // caller rejects the record.
            transfer.TransferTypelessData(storedSize, nullptr);
            // Leaves a layout of no vertices and no channels, so that it does not describe data
            // that was never loaded.
            ComputeLayout(0, 0, DefaultVertexStreamsLayout, DefaultVertexChannelsLayout);
            return;
        }
        m_DataSize = uint32_t(required);
        AllocateBlock();
        reader.ReadDirect(m_Data, m_DataSize);
        // Passes over the surplus, 4 bytes for 100 stored and 96 required, so that the next field
        // is read from its own place. The subtraction cannot wrap, because required <= storedSize
        // was checked above.
        reader.Skip(storedSize - m_DataSize);
        reader.Align();
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // Without a block (dropped after upload) the data is written empty.
        VertexData empty;
        const VertexData& source = m_Data ? *this : empty;
        // Everything below comes from source, so the counts, records and size written always agree
        // with the bytes that follow them.
        uint32_t mask = source.m_CurrentChannels;
        uint32_t count = source.m_VertexCount;
        std::vector<ChannelInfo> channels(source.m_Channels, source.m_Channels + kShaderChannelCount);
        std::vector<StreamInfo> streams(source.m_Streams, source.m_Streams + kMaxVertexStreams);
        uint32_t size = source.m_DataSize;
        transfer.Transfer(mask, "m_CurrentChannels", kMetaHidden);
        transfer.Transfer(count, "m_VertexCount", kMetaHidden);
        transfer.Transfer(channels, "m_Channels", kMetaHidden);
        transfer.Transfer(streams, "m_Streams", kMetaHidden);
        transfer.TransferTypeless(size, "m_DataSize", kMetaHidden);
        transfer.TransferTypelessData(size, source.m_Data);
    }
    else
    {
        // The type tree (the remapping pass finds no references here).
        std::vector<ChannelInfo> channels;
        std::vector<StreamInfo> streams;
        // Names and order repeat those of the reading and writing branches. A field changed in one
        // must change in all three, or the type tree no longer describes the stream.
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kMetaHidden);
        transfer.Transfer(m_VertexCount, "m_VertexCount", kMetaHidden);
        transfer.Transfer(channels, "m_Channels", kMetaHidden);
        transfer.Transfer(streams, "m_Streams", kMetaHidden);
        transfer.TransferTypeless(m_DataSize, "m_DataSize", kMetaHidden);
        transfer.TransferTypelessData(m_DataSize, m_Data);
    }
}

// The template's body is in this source file, so a visitor used elsewhere needs its own line here
// or it fails to link.
template void VertexData::Transfer(StreamWriteTransfer&);
template void VertexData::Transfer(StreamReadTransfer&);
template void VertexData::Transfer(PPtrRemapTransfer&);
template void VertexData::Transfer(TypeTreeTransfer&);
