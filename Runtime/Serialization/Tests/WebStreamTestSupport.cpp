/*
 * Builds the deterministic data that the web-stream tests share and sets up and tears down their
 * surroundings. Sizes become file contents, these become a web-stream file through the data
 * builder's writer, and the result is fed in pieces that a seed decides. The same arguments give
 * the same bytes and cuts on each run, so a failure can be repeated.
 */
#include "Runtime/Serialization/Tests/WebStreamTestSupport.h"

#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/FileStreamBlocks.h"
#include "Runtime/Serialization/WebStream/WebStream.h"

#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>

std::vector<uint8_t> FixtureBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
        // The top four bits choose: 0 to 9 gives a random byte, 10 to 15 the letter at i % 17 of
        // the 17-character text.
        state = state * 1664525u + 1013904223u;
        // Runs of repeated text with random bytes between them.
        bytes[i] = (state >> 28) < 10 ? uint8_t(state >> 16) : uint8_t("kelto web stream "[i % 17]);
    }
    return bytes;
}

std::vector<WebStreamWriterFile> FixtureFiles(const std::vector<size_t>& sizes)
{
    std::vector<WebStreamWriterFile> files;
    // Seeding by index gives files of equal size different contents, so mixed-up entries show.
    for (size_t i = 0; i < sizes.size(); ++i)
        files.push_back({"name" + std::to_string(i), FixtureBytes(sizes[i], static_cast<uint32_t>(i + 7))});
    return files;
}

std::vector<uint8_t> FixtureWebStream(const std::vector<WebStreamWriterFile>& files, bool compressed,
                                      WebStreamWriterLayout* layout)
{
    WebStreamWriterContents contents;
    contents.compressed = compressed;
    contents.lzmaPreset = 1;
    contents.files = files;
    std::string error;
    std::vector<uint8_t> bytes = WriteWebStreamBytes(contents, &error, layout);
    // EXPECT, because ASSERT macros only compile in functions returning void.
    EXPECT_FALSE(bytes.empty()) << error;
    return bytes;
}

void FeedInRandomPieces(const std::vector<uint8_t>& bytes, uint32_t seed, size_t maxPiece,
                        const std::function<void(const uint8_t*, size_t)>& feed)
{
    uint32_t state = seed + 12345;
    size_t at = 0;
    while (at < bytes.size())
    {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so they are shifted out. maxPiece must
        // not be 0, and empty input never calls feed.
        const size_t piece = std::min<size_t>(bytes.size() - at, 1 + (state >> 8) % maxPiece);
        feed(bytes.data() + at, piece);
        at += piece;
    }
}

std::vector<uint8_t> EntryBytes(const FileStreamEntry& entry)
{
    std::vector<uint8_t> bytes;
    // The end is exclusive, and going byte by byte lets an entry start or end anywhere inside a
    // block.
    for (uint64_t at = entry.start; at < entry.end; ++at)
        bytes.push_back(entry.blocks[at / kFileStreamBlockSize][at % kFileStreamBlockSize]);
    return bytes;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(GetFileLength(path)));
    if (!bytes.empty() && !ReadFromFile(path, bytes.data(), bytes.size()))
        bytes.clear();
    return bytes;
}

void WebStreamTest::SetUp()
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    SetApplicationHomeFolder(m_Folder.Path());
    WebStreamInitialize();
}

void WebStreamTest::TearDown()
{
    // The streams are stopped before the caching manager goes; the test folder is a member and
    // outlives both.
    WebStreamCleanup();
    DestroyCachingManager();
    FileStreamBlocks::FailAllocationForTests(-1);
    SetApplicationHomeFolder("");
}

std::string WebStreamTest::CacheRoot() const { return m_Folder / "Library/KeltoCache"; }
