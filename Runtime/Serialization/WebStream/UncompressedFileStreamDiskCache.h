#pragma once
// UncompressedFileStreamDiskCache: a stored payload whose contained files are
// written into the asset cache as the bytes arrive (CachedWriter). The
// directory must lie in the first bytes fed. The files become a cache entry
// only at Finish, after their CRC-32 matched the expected one (when set).

#include "Runtime/Serialization/WebStream/UncompressedFileStream.h"

#include <memory>

class CachedWriter;

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    static constexpr size_t kWindowSize = 262144;

    // See CompressedFileStreamDiskCache.
    UncompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion);
    ~UncompressedFileStreamDiskCache() override;

    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Feed(const uint8_t* bytes, size_t count) override;
    void Finish() override;
    void Abort() override {}
    FileStreamKind GetKind() const override { return kUncompressedFileStreamDiskCache; }

    const std::string& GetFinalPath() const;

protected:
    bool ValidateDirectory(const std::vector<FileStreamEntry>& entries) override;

private:
    std::unique_ptr<CachedWriter> m_Writer;
    bool m_DirectoryRead = false;
};
