#pragma once
// Shared set-up of the web-stream, asset-cache and download tests: fixture
// files with deterministic contents, web-stream files made by the data
// builder, feeding in random chunk sizes, and a fresh application home so
// the asset cache lives in a test folder.

#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Runtime/Serialization/WebStream/FileStream.h"

#include "Runtime/Core/Tests/FileTestFolder.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// size bytes from a simple generator seeded by seed (compressible enough to
// exercise LZMA matches, varied enough to catch misplaced bytes).
std::vector<uint8_t> FixtureBytes(size_t size, uint32_t seed);
// Files named name0.. with the given sizes.
std::vector<WebStreamWriterFile> FixtureFiles(const std::vector<size_t>& sizes);
// A web-stream file of files (one level holding all unless levels are given).
std::vector<uint8_t> FixtureWebStream(const std::vector<WebStreamWriterFile>& files, bool compressed,
                                      WebStreamWriterLayout* layout = nullptr);
// Calls feed with consecutive pieces of bytes, each 1..maxPiece long, chosen by seed.
void FeedInRandomPieces(const std::vector<uint8_t>& bytes, uint32_t seed, size_t maxPiece,
                        const std::function<void(const uint8_t*, size_t)>& feed);
// The bytes of an entry, read from its blocks.
std::vector<uint8_t> EntryBytes(const FileStreamEntry& entry);
// The whole file at path.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

// A test folder as the application home (so the asset cache is
// <folder>/Library/KeltoCache), the console captured, and the caching
// manager and web-stream state torn down afterwards.
class WebStreamTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::string CacheRoot() const;

    FileTestFolder m_Folder;
    ConsoleCapture m_Console;
};
