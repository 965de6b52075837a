// libFuzzer target for the web-stream parser: the header, the directory, LZMA
// decoding and the storing of a payload in memory blocks or in the asset
// cache, driven as the loader drives them (header from the first bytes, the
// payload in pieces, the length check, Finish). Built by run-fuzz.sh (clang,
// -fsanitize=fuzzer,address,undefined).
//
// The first input byte picks the piece size and whether the payload goes to
// the cache; the rest is the web-stream file.
// KELTO_FUZZ_WRITE_SEEDS=<folder> writes the seed corpus (files made by the
// data builder's web-stream writer) and exits.

#include "Tools/DataBuilder/WebStreamWriter.h"

#include "Runtime/Serialization/WebStream/CachingManager.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamDiskCache.h"
#include "Runtime/Serialization/WebStream/CompressedFileStreamMemory.h"
#include "Runtime/Serialization/WebStream/UncompressedFileStream.h"
#include "Runtime/Serialization/WebStream/UncompressedFileStreamDiskCache.h"
#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/PlatformFolders.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
int QuietConsole(int, const char*, va_list) { return 0; }

void WriteSeed(const std::string& folder, const char* name, uint8_t mode, const WebStreamWriterContents& contents)
{
    std::vector<uint8_t> bytes = WriteWebStreamBytes(contents);
    bytes.insert(bytes.begin(), mode);
    WriteBytesToFile(bytes.data(), bytes.size(), folder + "/" + name);
}

void WriteSeeds(const std::string& folder)
{
    WebStreamWriterContents contents;
    contents.files = {{"CAB-one", std::vector<uint8_t>(300, 'a')}, {"dir/two.resS", {1, 2, 3, 4, 5}}};
    contents.levelFileCounts = {1, 1};
    contents.lzmaPreset = 0;
    WriteSeed(folder, "lzma", 0x07, contents);
    WriteSeed(folder, "lzma-cache", 0x87, contents);
    contents.compressed = false;
    WriteSeed(folder, "raw", 0x03, contents);
    contents.streamVersion = 2;
    WriteSeed(folder, "raw-cache", 0x81, contents);
}

std::string s_Home;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    if (const char* seeds = std::getenv("KELTO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    char pattern[] = "/tmp/kelto-fuzz-webstream-XXXXXX";
    if (mkdtemp(pattern))
        s_Home = pattern;
    SetApplicationHomeFolder(s_Home);
    std::atexit([] {
        DestroyCachingManager();
        if (!s_Home.empty())
            DeleteFileOrDirectory(s_Home);
    });
    SetConsoleOutputHook(&QuietConsole);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* file = data + 1;
    const size_t fileSize = size - 1;
    WebStreamHeader header;
    if (ParseWebStreamHeader(file, file + fileSize, header) != kWebStreamHeaderComplete)
        return 0;

    const bool cached = (mode & 0x80) != 0 && !s_Home.empty();
    std::unique_ptr<FileStream> stream;
    if (header.compressed)
    {
        if (cached)
            stream = std::make_unique<CompressedFileStreamDiskCache>("http://fuzz/x", 0);
        else
            stream = std::make_unique<CompressedFileStreamMemory>();
    }
    else
    {
        std::unique_ptr<UncompressedFileStream> stored;
        if (cached)
            stored = std::make_unique<UncompressedFileStreamDiskCache>("http://fuzz/x", 0);
        else
            stored = std::make_unique<UncompressedFileStream>();
        stored->SetExpectedSize(header.GetStoredPayloadSize());
        stream = std::move(stored);
    }
    stream->SetExpectedCrc((mode & 0x40) ? 0x12345678u : 0);

    // The loader feeds the rest of its first chunk at once, then pieces.
    const uint8_t* payload = file + header.headerSize;
    size_t left = fileSize - header.headerSize;
    const size_t piece = 1 + (mode & 0x3F) * 97;
    bool first = true;
    while (left > 0 && !stream->HasError())
    {
        const size_t count = first ? std::min<size_t>(left, 4096) : std::min(left, piece);
        stream->Feed(payload, count);
        stream->ParseDirectoryFromBlocks(true);
        payload += count;
        left -= count;
        first = false;
    }
    if (!stream->HasError() && stream->GetProcessedSize() == stream->GetCompleteSize())
        stream->Finish();
    else
        stream->Abort();
    for (const FileStreamEntry& entry : stream->CopyEntries())
    {
        if (entry.blocks && entry.end > entry.start)
        {
            // Touch the first and last byte: both must lie in allocated blocks.
            volatile uint8_t sink = entry.blocks[entry.start / kFileStreamBlockSize][entry.start % kFileStreamBlockSize];
            sink = entry.blocks[(entry.end - 1) / kFileStreamBlockSize][(entry.end - 1) % kFileStreamBlockSize];
            (void)sink;
        }
    }
    return 0;
}
