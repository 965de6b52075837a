/*
 * Moves one script instance's fields through real transfers over memory. Writing gathers the
 * writer's cache blocks into one flat vector; reading cuts the caller's bytes into small blocks
 * and reports whether the cached reader kept an error.
 */
#include "Runtime/Scripting/Tests/ScriptFieldStreamIO.h"

#include "Runtime/Scripting/ScriptSerialization/ScriptFieldTransfer.h"

#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ScriptFieldTest
{
std::vector<uint8_t> WriteScriptFields(ScriptingObjectPtr instance, ScriptingClass* klass)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, 0);
    TransferScriptInstance(transfer, instance, klass, nullptr);
    // Must come before the length and blocks are taken, as it ends the write.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
    {
        // The last block is usually part full, so the copy stops at the file length.
        const size_t count = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i);
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize], count);
    }
    return bytes;
}

bool ReadScriptFields(ScriptingObjectPtr instance, ScriptingClass* klass, const uint8_t* data, size_t size,
                      uint32_t transferFlags)
{
    constexpr size_t kBlock = 16;
    // Rounds up, so 20 bytes take two blocks. Empty input still gets one, so the block list is
    // never empty.
    std::vector<std::array<uint8_t, kBlock>> storage(std::max<size_t>(1, (size + kBlock - 1) / kBlock));
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < storage.size(); ++i)
    {
        if (i * kBlock < size)
            std::memcpy(storage[i].data(), data + i * kBlock, std::min(kBlock, size - i * kBlock));
        blocks.push_back(storage[i].data());
    }
    MemoryCacherReadBlocks source(blocks.data(), size, kBlock);
    StreamReadTransfer transfer(transferFlags);
    transfer.GetCachedReader().InitRead(source, 0, size);
    TransferScriptInstance(transfer, instance, klass, nullptr);
    // The error state is taken before End closes the read.
    const bool error = transfer.GetCachedReader().HasError();
    transfer.GetCachedReader().End();
    return !error;
}
} // namespace ScriptFieldTest
