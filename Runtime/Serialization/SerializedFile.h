#pragma once
// SerializedFile: one opened serialized asset file. The header and metadata
// (engine version, target platform, object table, external references) are
// read once when the file is opened; single objects are read on request
// through their class's transfer routine.
//
// Files come from outside (the data folder, downloads, bundles): every read of
// the header and metadata is bounded by the file's size, and a file that does
// not fit is refused whole (InitializeRead / InitializeMemoryBlocks answer
// false and nothing of it is kept). Refused as well: format versions 0, 1 and
// above 9, big-endian files, files that store type trees, and object IDs that
// do not fit 32 bits or are not in ascending order.
//
// Owned by the persistent manager, which is its only caller and serializes
// every access under its main mutex.

#include "Runtime/Transfer/ResourceImage.h"

#include "Runtime/Objects/ObjectsFwd.h"

#include "Runtime/Core/Utilities/GUID.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CacheReaderBase;

// One entry of the object table.
struct SerializedObjectInfo
{
    int32_t localID = 0;    // the path ID of references to the object
    uint32_t byteStart = 0; // absolute: data offset + stored start
    uint32_t byteSize = 0;
    uint32_t typeID = 0;
    int16_t classID = 0;
    uint16_t destroyed = 0; // non-zero: removed, never loaded
};

// One referenced other file. Its position in the list, counting from 1, is the
// file ID that references in this file use for it (0 is the file itself).
struct FileIdentifier
{
    std::string pathName;
    int32_t type = 0;
    GUID guid;
};

class SerializedFile
{
public:
    // The file format's fixed values.
    static constexpr uint32_t kHeaderSize = 20;
    static constexpr uint32_t kNewestVersion = 9;
    static constexpr int32_t kTargetPlatform = 9;
    static constexpr const char* kEngineVersion = "3.8.2p3";
    // Block size of files opened from memory.
    static constexpr size_t kMemoryBlockSize = 102400;

    SerializedFile() = default;
    // Frees the block source, the tables and the resource images.
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at path through a FileCacherRead of cacheBlockCount
    // blocks of cacheBlockSize bytes (a multiple of 4). The file takes
    // ownership of images (any may be null; created with KELTO_NEW, label
    // "Resource"). options: transfer flags for every object read, 0x100 is
    // added. readOffset: where the serialized file begins inside the source.
    // False when the header or metadata is refused (see ReadHeader).
    bool InitializeRead(const std::string& path, const ResourceImageGroup& images, size_t cacheBlockSize,
                        size_t cacheBlockCount, uint32_t options, uint32_t readOffset = 0);
    // The same over memory blocks of kMemoryBlockSize bytes (ceil(byteSize /
    // kMemoryBlockSize) of them) that outlive the file and stay unchanged.
    bool InitializeMemoryBlocks(uint8_t* const* blocks, size_t byteSize, uint32_t readOffset, uint32_t options);

    // Reads one object. With object null, produces it (class of the entry,
    // instanceID, label "BaseObject", mode); an unknown class logs "Could not
    // produce class with ID <id>". An existing object is read in place. Reads
    // nothing for an ID that is absent or destroyed. typeTreeChanged, when
    // given, is set false after a read.
    void ReadObject(int32_t localID, int32_t instanceID, ObjectCreationMode mode, bool persistent,
                    bool* typeTreeChanged, Object*& object);

    // The ID is in the table and not destroyed.
    bool IsAvailable(int32_t localID) const;
    // The entry's class ID; -1 for an ID not in the table.
    int32_t GetClassID(int32_t localID) const;
    // Appends, in table order, every entry that is not destroyed and whose
    // class is registered with a factory.
    void GetAllFileIDs(std::vector<int32_t>& out) const;
    // The last entry's local ID; 0 for an empty table.
    int32_t GetHighestID() const;
    // Marks the entry destroyed (true); an ID not in the table gets a new
    // destroyed entry (false). Sets the dirty flag.
    bool DestroyObject(int32_t localID);

    // Appends a copy; its file ID is the new count.
    void AddExternalRef(const FileIdentifier& external);
    const std::vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }
    const std::vector<SerializedObjectInfo>& GetObjects() const { return m_Objects; }

    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    bool IsDirty() const { return m_Dirty; }
    bool IsMemoryFile() const { return m_IsMemoryFile; }
    // The path name of the block source ("none" for memory blocks).
    std::string GetPathName() const;
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    enum class MetadataResult
    {
        Ok,
        Corrupt,
    };

    bool ReadHeader();
    MetadataResult ReadMetadata(const uint8_t* bytes, size_t size, uint32_t version, uint64_t dataOffset,
                                uint64_t dataEnd);
    const SerializedObjectInfo* FindObject(int32_t localID) const;

    uint32_t m_ReadOffset = 0;
    CacheReaderBase* m_Reader = nullptr;
    std::vector<SerializedObjectInfo> m_Objects;
    std::vector<FileIdentifier> m_Externals;
    ResourceImageGroup m_ResourceImages;
    uint32_t m_Options = 0;
    bool m_Swapped = false;
    bool m_Dirty = false;
    bool m_IsMemoryFile = false;
    int32_t m_TargetPlatform = -2;
};
