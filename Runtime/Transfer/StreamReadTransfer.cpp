/*
 * Reads counts, raw blobs, persistent references and resource-image arrays through one
 * CacheStreamReader. For an image array, SetActiveResourceImage selects the image,
 * ReadResourceImageArray takes count and offset from the stream, and GetResourceImage turns the
 * offset into an address. The selection is shared state, so it must be made just before the array
 * it is meant for.
 */
#include "Runtime/Transfer/StreamReadTransfer.h"

#include "Runtime/Transfer/PersistentReferenceConverter.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

StreamReadTransfer::StreamReadTransfer(uint32_t flags)
    : TransferBase(flags), m_Converter(GetPersistentReferenceConverter())
{
}

// An element size of 0 counts as 1, since otherwise any count would pass the check. With 4-byte
// elements a count of 1000 needs 4000 bytes left.
size_t StreamReadTransfer::ReadElementCount(size_t minElementSize)
{
    uint32_t count = 0;
    TransferBasicData(count);
    if (count == 0)
        return 0;
    // A count larger than the bytes left is corrupt data: refuse it before
    // allocating (the reader reports it once and yields zeros from then on).
    if (!m_Reader.CanRead(static_cast<uint64_t>(count) * std::max<size_t>(minElementSize, 1)))
        return 0;
    return count;
}

void StreamReadTransfer::TransferTypeless(uint32_t& byteCount, const char*, uint32_t)
{
    TransferBasicData(byteCount);
    if (byteCount > 0 && !m_Reader.CanRead(byteCount))
        byteCount = 0;
}

void StreamReadTransfer::TransferTypelessData(uint32_t byteCount, void* data, uint32_t)
{
    if (byteCount > 0)
    {
        if (data)
            m_Reader.ReadDirect(data, byteCount);
        else
            m_Reader.Skip(byteCount);
    }
    m_Reader.Align();
}

void StreamReadTransfer::TransferPPtr(int32_t& instanceID)
{
    int32_t first = 0;
    int32_t second = 0;
    // Both words are read in either form, so the stream position does not depend on the flags or
    // the converter.
    TransferBasicData(first);
    TransferBasicData(second);
    if (!IsSerializedFile())
        instanceID = first;
    else if (second == 0 || !m_Converter)
        instanceID = 0;
    else
        instanceID = m_Converter->FileAndPathIDToInstanceID(first, second);
}

void StreamReadTransfer::SetActiveResourceImage(ResourceImageSlot slot)
{
    // The slot stays set even when its image is null, so the next array of numbers is still read
    // as count and offset, then fails in GetResourceImage.
    m_ActiveImageSlot = slot;
    const int32_t index = static_cast<int32_t>(slot);
    m_ActiveImage = index >= 0 && index < kResourceImageCount ? m_Reader.GetResourceImages().images[index] : nullptr;
}

const uint8_t* StreamReadTransfer::GetResourceImage(uint32_t offset, uint32_t size)
{
    if (!m_ActiveImage || (!m_ActiveImage->GetData() && size > 0))
    {
        ErrorString("Resource image for '" + m_Reader.GetPathName() + "' couldn't be loaded!");
        return nullptr;
    }
    // The sum is 64-bit: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and could
    // pass.
    if (static_cast<uint64_t>(offset) + size > m_ActiveImage->GetSize())
    {
        ErrorString(FormatString("Resource image '%s' holds %u bytes; %u bytes at offset %u were asked for",
                                 m_ActiveImage->GetPath().c_str(), m_ActiveImage->GetSize(), size, offset));
        return nullptr;
    }
    return m_ActiveImage->GetData() ? m_ActiveImage->GetData() + offset : nullptr;
}

const uint8_t* StreamReadTransfer::ReadResourceImageArray(size_t elementSize, uint32_t& count)
{
    uint32_t offset = 0;
    count = 0;
    TransferBasicData(count);
    TransferBasicData(offset);
    // 0x40000000 elements of 4 bytes make 0x100000000, which a 32-bit product would turn into 0.
    const uint64_t bytes = static_cast<uint64_t>(count) * elementSize;
    const uint8_t* source = nullptr;
    if (bytes <= UINT32_MAX)
        source = GetResourceImage(offset, static_cast<uint32_t>(bytes));
    else
        ErrorString(FormatString("Resource image array of %u elements of %zu bytes is too large", count, elementSize));
    // Cleared on failure too, so that the next array is read from the stream itself.
    m_ActiveImage = nullptr;
    m_ActiveImageSlot = ResourceImageSlot::None;
    if (!source)
        count = 0;
    return source;
}

void StreamReadTransfer::GetStreamedResourceInfo(uint32_t offset, uint32_t size, StreamedResourceInfo& info) const
{
    info.offset = offset;
    info.size = size;
    info.path = m_ActiveImage ? m_ActiveImage->GetPath() : std::string();
}
