#include "Runtime/Serialization/SerializedFile.h"

#include "Runtime/Transfer/FileCacherRead.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
constexpr uint32_t kOptionFromPersistentManager = 0x100;
constexpr uint32_t kOptionSwapEndianess = 0x200;
constexpr uint32_t kOptionBuiltinResourceFile = 0x1000000;
constexpr uint32_t kOptionSerializedFile = 0x1;
constexpr uint32_t kOptionLoadingThread = 0x800000;
// Hide flags given to every object of a built-in resource file.
constexpr int32_t kAllHideFlags = 0xF;
// Smallest object entry in the metadata (4-byte IDs); bounds the table's reservation.
constexpr size_t kMinObjectEntrySize = 20;
// The smallest external entry of the oldest format: an empty path name.
constexpr size_t kMinExternalEntrySize = 1;

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// A cursor over the metadata bytes that never reads past their end: a field
// that does not fit fails the parse, and every later read fails too.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* bytes, size_t size) : m_Current(bytes), m_End(bytes + size) {}

    bool Read32(uint32_t& value)
    {
        if (!Take(4))
            return false;
        std::memcpy(&value, m_Current - 4, 4);
        return true;
    }
    bool Read16(uint16_t& value)
    {
        if (!Take(2))
            return false;
        std::memcpy(&value, m_Current - 2, 2);
        return true;
    }
    bool Read64(uint64_t& value)
    {
        if (!Take(8))
            return false;
        std::memcpy(&value, m_Current - 8, 8);
        return true;
    }
    // The bytes up to a zero byte, which is consumed; none before the end fails.
    bool ReadString(std::string& text)
    {
        // Empty metadata has no bytes to search (and may have no buffer).
        if (m_Failed || Remaining() == 0)
            return Fail();
        const void* zero = std::memchr(m_Current, 0, Remaining());
        if (!zero)
            return Fail();
        const uint8_t* stop = static_cast<const uint8_t*>(zero);
        text.assign(reinterpret_cast<const char*>(m_Current), static_cast<size_t>(stop - m_Current));
        m_Current = stop + 1;
        return true;
    }
    size_t Remaining() const { return static_cast<size_t>(m_End - m_Current); }

private:
    bool Take(size_t size)
    {
        if (m_Failed || Remaining() < size)
            return Fail();
        m_Current += size;
        return true;
    }
    bool Fail()
    {
        m_Failed = true;
        m_Current = m_End;
        return false;
    }

    const uint8_t* m_Current;
    const uint8_t* m_End;
    bool m_Failed = false;
};

bool EngineVersionMatches(const std::string& version)
{
    const size_t lineBreak = version.find('\n');
    if (lineBreak != std::string::npos)
        return version.compare(lineBreak + 1, std::string::npos, "1") == 0;
    return version == SerializedFile::kEngineVersion;
}
} // namespace

SerializedFile::~SerializedFile()
{
    KELTO_DELETE(m_Reader, kMemFile);
    for (ResourceImage*& image : m_ResourceImages.images)
    {
        KELTO_DELETE(image, kMemResource);
        image = nullptr;
    }
}

std::string SerializedFile::GetPathName() const { return m_Reader ? m_Reader->GetPathName() : std::string(); }

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& images, size_t cacheBlockSize,
                                    size_t cacheBlockCount, uint32_t options, uint32_t readOffset)
{
    m_ReadOffset = readOffset;
    m_Reader = KELTO_NEW(FileCacherRead, kMemFile)(path, cacheBlockSize, cacheBlockCount);
    m_ResourceImages = images;
    m_Options = options | kOptionFromPersistentManager;
    m_Swapped = (options & kOptionSwapEndianess) != 0;
    return ReadHeader();
}

bool SerializedFile::InitializeMemoryBlocks(uint8_t* const* blocks, size_t byteSize, uint32_t readOffset,
                                            uint32_t options)
{
    m_ReadOffset = readOffset;
    m_Reader = KELTO_NEW(MemoryCacherReadBlocks, kMemFile)(blocks, byteSize, kMemoryBlockSize);
    m_Options = options | kOptionFromPersistentManager;
    m_Swapped = (options & kOptionSwapEndianess) != 0;
    m_IsMemoryFile = true;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    const uint64_t sourceLength = m_Reader->GetFileLength();
    const uint64_t readOffset = m_ReadOffset;
    if (sourceLength < readOffset + kHeaderSize)
        return false;

    uint8_t header[kHeaderSize];
    ReadFileCache(*m_Reader, header, m_ReadOffset, kHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint64_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    const uint64_t headerDataOffset = ReadBigEndian32(header + 12);

    // Version 0 was never written by anything that reads these files.
    if (metadataSize == 0xFFFFFFFFu || version <= 1 || version > kNewestVersion)
        return false;
    if (readOffset + fileSize > sourceLength)
        return false;

    uint64_t metadataStart;
    uint64_t metadataBytes;
    uint64_t dataOffset;
    uint64_t dataEnd;
    uint8_t endianess;
    if (version >= 9)
    {
        // The metadata lies between the header and the data; it must lie
        // inside the file as well.
        if (headerDataOffset > fileSize || kHeaderSize + uint64_t(metadataSize) > fileSize)
            return false;
        endianess = header[16];
        metadataStart = kHeaderSize;
        metadataBytes = metadataSize;
        dataOffset = headerDataOffset;
        dataEnd = fileSize;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        const uint64_t endianessPosition = fileSize - metadataSize;
        ReadFileCache(*m_Reader, &endianess, static_cast<size_t>(readOffset + endianessPosition), 1);
        metadataStart = endianessPosition + 1;
        metadataBytes = metadataSize - 1u;
        dataOffset = 0;
        dataEnd = endianessPosition;
    }
    if (endianess > 1)
        return false;
    if (endianess == 1)
    {
        // Object data in the other byte order is never read: such a file
        // would load objects that keep their defaults.
        ErrorString(FormatString("The file '%s' is stored in big-endian byte order, which this platform cannot read.",
                                 GetPathName().c_str()));
        return false;
    }
    m_Swapped = false;

    std::vector<uint8_t> metadata(static_cast<size_t>(metadataBytes));
    if (metadataBytes > 0)
        ReadFileCache(*m_Reader, metadata.data(), static_cast<size_t>(readOffset + metadataStart),
                      static_cast<size_t>(metadataBytes));
    if (ReadMetadata(metadata.data(), metadata.size(), version, dataOffset, dataEnd) != MetadataResult::Ok)
    {
        m_Objects.clear();
        m_Externals.clear();
        ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", GetPathName().c_str()));
        return false;
    }
    return true;
}

SerializedFile::MetadataResult SerializedFile::ReadMetadata(const uint8_t* bytes, size_t size, uint32_t version,
                                                            uint64_t dataOffset, uint64_t dataEnd)
{
    MetadataReader reader(bytes, size);
    std::string engineVersion;
    if (version >= 7 && !reader.ReadString(engineVersion))
        return MetadataResult::Corrupt;

    if (version >= 8)
    {
        uint32_t platform;
        if (!reader.Read32(platform))
            return MetadataResult::Corrupt;
        m_TargetPlatform = static_cast<int32_t>(platform);
        if (m_TargetPlatform != kTargetPlatform)
        {
            ErrorString(FormatString(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build asset bundles using the build target platform that "
                "it is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform));
            return MetadataResult::Corrupt;
        }
    }

    uint32_t typeTreeCount;
    if (!reader.Read32(typeTreeCount))
        return MetadataResult::Corrupt;
    if (typeTreeCount != 0)
    {
        // The type trees would follow the count; without a reader for them
        // every later field would be taken from the wrong bytes.
        ErrorString(FormatString("The file '%s' contains type trees, which this player cannot read.",
                                 GetPathName().c_str()));
        return MetadataResult::Corrupt;
    }

    uint32_t longObjectIDs = 0;
    if (version >= 7 && !reader.Read32(longObjectIDs))
        return MetadataResult::Corrupt;

    uint32_t objectCount;
    if (!reader.Read32(objectCount))
        return MetadataResult::Corrupt;
    m_Objects.clear();
    m_Objects.reserve(std::min<size_t>(objectCount, reader.Remaining() / kMinObjectEntrySize));
    for (uint32_t i = 0; i < objectCount; ++i)
    {
        int64_t objectID;
        if (longObjectIDs)
        {
            uint64_t wide;
            if (!reader.Read64(wide))
                return MetadataResult::Corrupt;
            objectID = static_cast<int64_t>(wide);
        }
        else
        {
            uint32_t narrow;
            if (!reader.Read32(narrow))
                return MetadataResult::Corrupt;
            objectID = static_cast<int32_t>(narrow);
        }
        uint32_t byteStart, byteSize, typeID;
        uint16_t classID, destroyed;
        if (!reader.Read32(byteStart) || !reader.Read32(byteSize) || !reader.Read32(typeID) ||
            !reader.Read16(classID) || !reader.Read16(destroyed))
            return MetadataResult::Corrupt;

        // Cutting a wide ID to 32 bits could make two objects one.
        if (objectID < INT32_MIN || objectID > INT32_MAX)
        {
            ErrorString(FormatString("The file '%s' holds object ID %lld, which does not fit 32 bits.",
                                     GetPathName().c_str(), static_cast<long long>(objectID)));
            return MetadataResult::Corrupt;
        }
        // Lookups bisect the table: it must be strictly ascending.
        if (!m_Objects.empty() && objectID <= m_Objects.back().localID)
        {
            ErrorString(FormatString("The object table of file '%s' is not in ascending order of object IDs.",
                                     GetPathName().c_str()));
            return MetadataResult::Corrupt;
        }
        const uint64_t absoluteStart = dataOffset + byteStart;
        if (absoluteStart > INT32_MAX || byteSize > INT32_MAX || absoluteStart + byteSize > dataEnd)
            return MetadataResult::Corrupt;

        SerializedObjectInfo info;
        info.localID = static_cast<int32_t>(objectID);
        info.byteStart = static_cast<uint32_t>(absoluteStart);
        info.byteSize = byteSize;
        info.typeID = typeID == 1012 ? 1011 : typeID;
        info.classID = static_cast<int16_t>(classID == 1012 ? 1011 : classID);
        info.destroyed = destroyed;
        m_Objects.push_back(info);
    }

    if (!m_Objects.empty() && (m_Options & kOptionBuiltinResourceFile) == 0 && !EngineVersionMatches(engineVersion))
    {
        ErrorString(FormatString(
            "Invalid serialized file version. File: \"%s\". Expected version: 3.8.2p3. Actual version: %s.",
            GetPathName().c_str(), engineVersion.c_str()));
        return MetadataResult::Corrupt;
    }

    uint32_t externalCount;
    if (!reader.Read32(externalCount))
        return MetadataResult::Corrupt;
    m_Externals.clear();
    m_Externals.reserve(std::min<size_t>(externalCount, reader.Remaining() / kMinExternalEntrySize));
    for (uint32_t i = 0; i < externalCount; ++i)
    {
        FileIdentifier external;
        std::string assetPath;
        if (version >= 6 && !reader.ReadString(assetPath))
            return MetadataResult::Corrupt;
        if (version >= 5)
        {
            uint32_t type;
            for (uint32_t& word : external.guid.data)
            {
                if (!reader.Read32(word))
                    return MetadataResult::Corrupt;
            }
            if (!reader.Read32(type))
                return MetadataResult::Corrupt;
            external.type = static_cast<int32_t>(type);
        }
        if (!reader.ReadString(external.pathName))
            return MetadataResult::Corrupt;
        m_Externals.push_back(std::move(external));
    }

    std::string trailing;
    if (version >= 5 && !reader.ReadString(trailing))
        return MetadataResult::Corrupt;
    return MetadataResult::Ok;
}

const SerializedObjectInfo* SerializedFile::FindObject(int32_t localID) const
{
    const auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                     [](const SerializedObjectInfo& info, int32_t id) { return info.localID < id; });
    return it != m_Objects.end() && it->localID == localID ? &*it : nullptr;
}

void SerializedFile::ReadObject(int32_t localID, int32_t instanceID, ObjectCreationMode mode, bool persistent,
                                bool* typeTreeChanged, Object*& object)
{
    const SerializedObjectInfo* info = FindObject(localID);
    if (!info || info->destroyed)
        return;

    if (!object)
    {
        object = Object::Produce(info->classID, instanceID, kMemBaseObject, mode);
        if (!object)
        {
            ErrorString(FormatString("Could not produce class with ID %d", static_cast<int32_t>(info->classID)));
            return;
        }
    }
    object->SetIsPersistent(persistent);

    if (!m_Swapped)
    {
        uint32_t flags = m_Options | kOptionSerializedFile;
        if (mode == kRegisterLater)
            flags |= kOptionLoadingThread;
        StreamReadTransfer transfer(flags);
        CacheStreamReader& reader = transfer.GetCachedReader();
        const size_t start = size_t(m_ReadOffset) + info->byteStart;
        reader.InitRead(*m_Reader, start, info->byteSize);
        reader.SetResourceImages(m_ResourceImages);
        object->VirtualTransfer(transfer);
        const size_t bytesRead = reader.End() - start;
        if (bytesRead != info->byteSize)
        {
            const int32_t read = static_cast<int32_t>(bytesRead);
            const int32_t expected = static_cast<int32_t>(info->byteSize);
            if (info->classID == ClassID::ScriptBehaviour)
                ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read "
                                         "%d bytes but expected %d bytes)\nDid you #ifdef KELTO_EDITOR a section of "
                                         "your serialized properties in any of your scripts?",
                                         read, expected));
            else
                ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but "
                                         "expected %d bytes)",
                                         Object::ClassIDToString(info->classID).c_str(), read, expected));
        }
        if (typeTreeChanged)
            *typeTreeChanged = false;
    }

    if (m_Options & kOptionBuiltinResourceFile)
        object->SetHideFlags(kAllHideFlags);
}

bool SerializedFile::IsAvailable(int32_t localID) const
{
    const SerializedObjectInfo* info = FindObject(localID);
    return info && !info->destroyed;
}

int32_t SerializedFile::GetClassID(int32_t localID) const
{
    const SerializedObjectInfo* info = FindObject(localID);
    return info ? info->classID : -1;
}

void SerializedFile::GetAllFileIDs(std::vector<int32_t>& out) const
{
    for (const SerializedObjectInfo& info : m_Objects)
    {
        if (info.destroyed)
            continue;
        const ClassInfo* classInfo = FindClassInfo(info.classID);
        if (classInfo && classInfo->factory)
            out.push_back(info.localID);
    }
}

int32_t SerializedFile::GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().localID; }

bool SerializedFile::DestroyObject(int32_t localID)
{
    m_Dirty = true;
    const auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                     [](const SerializedObjectInfo& info, int32_t id) { return info.localID < id; });
    if (it != m_Objects.end() && it->localID == localID)
    {
        it->destroyed = 1;
        return true;
    }
    SerializedObjectInfo info;
    info.localID = localID;
    info.destroyed = 1;
    m_Objects.insert(it, info);
    return false;
}

void SerializedFile::AddExternalRef(const FileIdentifier& external) { m_Externals.push_back(external); }
