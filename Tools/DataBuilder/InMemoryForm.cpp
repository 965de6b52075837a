/*
 * Moves one object's stream between the object and a flat byte vector. Writing gathers the sink's
 * fixed-size blocks into one buffer, and reading hands the bytes back as a single padded block.
 * Both run the object's own VirtualTransfer with the same flags, which must stay equal for the two
 * streams to match.
 */
#include "Tools/DataBuilder/InMemoryForm.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Objects/Object.h"

#include <algorithm>

std::vector<uint8_t> WriteInMemoryForm(Object& object)
{
    BlockMemoryCacheWriter sink(kMemFile);
    StreamWriteTransfer transfer(sink, kTransferNoFlags);
    object.VirtualTransfer(transfer);
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(sink.GetFileLength());
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
    {
        // The last block may be partly filled, so the copy stops at the file length.
        const size_t piece = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset);
        std::copy_n(sink.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize], piece, bytes.begin() + offset);
    }
    return bytes;
}

bool ReadInMemoryForm(Object& object, const std::vector<uint8_t>& bytes)
{
    // Rounds up to a multiple of 4, at least 4: 0 gives 4 and 5 gives 8. The source and reader
    // still get the true length.
    const size_t blockSize = std::max<size_t>(4, (bytes.size() + 3) & ~size_t(3));
    std::vector<uint8_t> block(blockSize, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks source(blocks, bytes.size(), blockSize);
    StreamReadTransfer transfer(kTransferNoFlags);
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualTransfer(transfer);
    const bool error = transfer.GetCachedReader().HasError();
    return transfer.GetCachedReader().End() == bytes.size() && !error;
}

