#pragma once
// ResourceImage: a companion file of a serialized file that holds bulk data
// (the files P.resG, P.res and P.resS next to a file P). The first two are
// read whole into memory when the serialized file opens; the streamed image
// ("resS") only records its path, its data is read later by whoever needs it.
// Object data refers into an image by byte offset and count.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ResourceImageSlot : int32_t
{
    None = -1,
    GpuData = 0,  // "resG"
    Default = 1,  // "res"
    Streamed = 2, // "resS"
};
constexpr int32_t kResourceImageCount = 3;
// The file-name suffixes of the three slots, joined to the file's path with ".".
extern const char* const kResourceImageSuffixes[kResourceImageCount];

class ResourceImage
{
public:
    // streamed: record the path only. Otherwise the whole file is read (label
    // "Resource"); a file shorter than its length or a short read logs
    // "Resource image couldn't be loaded completely" and keeps what was read
    // (the rest zero).
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    // Null for a streamed image or an empty file.
    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::string m_Path;
};

// The images of one serialized file, indexed by ResourceImageSlot; any may be
// null. Owned by the serialized file; readers only look.
struct ResourceImageGroup
{
    ResourceImage* images[kResourceImageCount] = {};
};

// Where streamed data lies in its image file, for reading it later.
struct StreamedResourceInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};
