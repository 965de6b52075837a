/*
 * Builds a serialized file in one buffer from a plain description. PlaceObjects fixes where each
 * object starts, BuildMetadata writes those starts into the object table, and
 * WriteSerializedFileBytes joins header, metadata and data in the order the version asks for. From
 * version 9 the starts stay relative to the data offset; below that they must be made absolute
 * before the metadata is built. The header's sizes are filled in last, once the buffer is
 * complete.
 */
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <cstring>

namespace
{
constexpr size_t kHeaderSize = 20;
constexpr size_t kObjectAlignment = 8;
constexpr size_t kDataAlignment = 16;

// Adds alignment - 1 and divides down: 13 to 8 gives 20 / 8 * 8 = 16, while 16 stays 16. The
// alignment must not be 0.
size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Appends to a vector it only refers to, so the vector must outlive the writer. Integers are
// copied as they lie in memory, which gives little-endian output on a little-endian host.
class ByteWriter
{
public:
    explicit ByteWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    void Put32(uint32_t value) { Put(&value, 4); }
    void Put16(uint16_t value) { Put(&value, 2); }
    void Put64(uint64_t value) { Put(&value, 8); }
    // The extra byte is the terminating NUL, which alone marks the end of the string; no length is
    // written.
    void PutString(const std::string& text) { Put(text.c_str(), text.size() + 1); }
    void Put(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }

private:
    std::vector<uint8_t>& m_Bytes;
};

// Overwrites four bytes in place, so they must already exist: 0x00000114 becomes 00 00 01 14.
void PutBigEndian32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// The metadata for objects placed at the given starts (relative to the data offset).
std::vector<uint8_t> BuildMetadata(const SerializedFileWriterContents& contents, const std::vector<size_t>& starts)
{
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    const uint32_t version = contents.version;
    // Fields a version lacks are left out, not zeroed, so everything behind them moves up. The
    // order of these writes is the format.
    if (version >= 7)
        out.PutString(contents.engineVersion);
    if (version >= 8)
        out.Put32(contents.targetPlatform);
    out.Put32(contents.typeTreeCount);
    if (version >= 7)
        out.Put32(contents.longObjectIDs ? 1 : 0);
    out.Put32(static_cast<uint32_t>(contents.objects.size()));
    for (size_t i = 0; i < contents.objects.size(); ++i)
    {
        const SerializedFileWriterObject& object = contents.objects[i];
        // Below version 7 the wide-ID flag is neither written nor obeyed. An entry takes 20 bytes,
        // or 24 with an 8-byte ID.
        if (version >= 7 && contents.longObjectIDs)
            out.Put64(static_cast<uint64_t>(object.localID));
        else
            out.Put32(static_cast<uint32_t>(object.localID));
        out.Put32(static_cast<uint32_t>(starts[i]));
        out.Put32(static_cast<uint32_t>(object.data.size()));
        out.Put32(object.typeID != 0 ? object.typeID : static_cast<uint32_t>(object.classID));
        out.Put16(static_cast<uint16_t>(object.classID));
        out.Put16(object.destroyed ? 1 : 0);
    }
    out.Put32(static_cast<uint32_t>(contents.externals.size()));
    for (const SerializedFileWriterExternal& external : contents.externals)
    {
        if (version >= 6)
            out.PutString(external.assetPath);
        if (version >= 5)
        {
            for (uint32_t word : external.guid.data)
                out.Put32(word);
            out.Put32(static_cast<uint32_t>(external.type));
        }
        out.PutString(external.pathName);
    }
    // From version 5 an empty text still writes its NUL byte.
    if (version >= 5)
        out.PutString(contents.trailing);
    return bytes;
}

// Object starts relative to the first object, each on an 8-byte boundary.
std::vector<size_t> PlaceObjects(const SerializedFileWriterContents& contents, size_t& dataSize)
{
    std::vector<size_t> starts;
    size_t position = 0;
    for (const SerializedFileWriterObject& object : contents.objects)
    {
        // Rounding comes before each object, so no padding follows the last: sizes 5, 8 and 3
        // start at 0, 8 and 16, and dataSize is 19. An empty object can share its start with the
        // next one.
        position = RoundUp(position, kObjectAlignment);
        starts.push_back(position);
        position += object.data.size();
    }
    dataSize = position;
    return starts;
}
} // namespace

std::vector<uint8_t> WriteSerializedFileBytes(const SerializedFileWriterContents& contents,
                                              SerializedFileWriterLayout* layout)
{
    size_t dataSize = 0;
    const std::vector<size_t> relativeStarts = PlaceObjects(contents, dataSize);
    std::vector<uint8_t> file(kHeaderSize, 0);
    size_t dataOffset;
    size_t metadataStart;
    uint32_t metadataSize;
    std::vector<size_t> starts;

    if (contents.version >= 9)
    {
        const std::vector<uint8_t> metadata = BuildMetadata(contents, relativeStarts);
        metadataStart = kHeaderSize;
        metadataSize = static_cast<uint32_t>(metadata.size());
        file.insert(file.end(), metadata.begin(), metadata.end());
        // With 90 bytes of metadata the file is 110 bytes long here and the data offset becomes
        // 112; the resize below fills the gap with zeros.
        dataOffset = RoundUp(file.size(), kDataAlignment);
        file.resize(dataOffset + dataSize, 0);
        for (size_t i = 0; i < contents.objects.size(); ++i)
        {
            const std::vector<uint8_t>& data = contents.objects[i].data;
            // An empty vector may give a null pointer, which memcpy must not receive even for size
            // 0.
            if (!data.empty())
                std::memcpy(file.data() + dataOffset + relativeStarts[i], data.data(), data.size());
            starts.push_back(dataOffset + relativeStarts[i]);
        }
        file[16] = contents.endianess;
        PutBigEndian32(file.data() + 12, static_cast<uint32_t>(dataOffset));
    }
    else
    {
        // Object data follows the header; its starts are absolute (data offset 0).
        const size_t first = RoundUp(kHeaderSize, kObjectAlignment);
        // The first object lands at 24, the 20-byte header rounded up to 8, so a relative start of
        // 8 becomes 32.
        std::vector<size_t> absolute;
        for (size_t start : relativeStarts)
            absolute.push_back(first + start);
        file.resize(first + dataSize, 0);
        for (size_t i = 0; i < contents.objects.size(); ++i)
        {
            const std::vector<uint8_t>& data = contents.objects[i].data;
            if (!data.empty())
                std::memcpy(file.data() + absolute[i], data.data(), data.size());
        }
        const std::vector<uint8_t> metadata = BuildMetadata(contents, absolute);
        file.push_back(contents.endianess);
        metadataStart = file.size();
        file.insert(file.end(), metadata.begin(), metadata.end());
        // The stored size counts the endianness byte in front, although metadataStart points past
        // it. The file size minus this value therefore gives the position of that byte.
        metadataSize = static_cast<uint32_t>(metadata.size() + 1);
        dataOffset = 0;
        starts = absolute;
    }
    // Header bytes 0 to 11 are common to both layouts; below version 9 the remaining eight stay
    // zero.
    PutBigEndian32(file.data(), metadataSize);
    PutBigEndian32(file.data() + 4, static_cast<uint32_t>(file.size()));
    PutBigEndian32(file.data() + 8, contents.version);
    if (layout)
    {
        layout->metadataStart = metadataStart;
        layout->metadataSize = metadataSize;
        layout->dataOffset = dataOffset;
        layout->objectStarts = starts;
    }
    return file;
}
