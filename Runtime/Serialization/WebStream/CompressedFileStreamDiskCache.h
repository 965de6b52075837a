#pragma once
// CompressedFileStreamDiskCache: an LZMA payload whose contained files are
// written into the asset cache while it decodes (CachedWriter), instead of
// being kept in memory. The directory must lie in the first decoded step.
// The files become a cache entry only at Finish, after their CRC-32 matched
// the expected one (when one is set).

#include "Runtime/Serialization/WebStream/CompressedFileStream.h"

#include <memory>

class CachedWriter;

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    // A temporary folder that cannot be made leaves the stream failed
    // ("Couldn't write to cache file!"), which on the first data makes the
    // loader fall back to memory.
    CompressedFileStreamDiskCache(const std::string& cacheName, int32_t cacheVersion);
    ~CompressedFileStreamDiskCache() override; // removes the temporary folder unless committed

    void AddFile(const std::string& name, uint64_t start, uint64_t end) override;
    void Finish() override;
    // Stops writing; an existing entry of the same key stays.
    void Abort() override;
    FileStreamKind GetKind() const override { return kCompressedFileStreamDiskCache; }

    // The entry folder the files end up in once finished.
    const std::string& GetFinalPath() const;

protected:
    void WriteDecompressed(size_t count) override;
    bool ValidateDirectory(const std::vector<FileStreamEntry>& entries) override;

private:
    std::unique_ptr<CachedWriter> m_Writer;
};
