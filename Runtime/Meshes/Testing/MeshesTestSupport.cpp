/*
 * Starts and stops the object model for mesh tests and runs transfer bodies against memory. The
 * class lists are registered before the init hooks run, and on stopping the cleanup hooks go
 * first, while the string table and event manager still exist. WriteTransferBytes and
 * ReadTransferBytes are counterparts, so bytes from one can be passed to the other.
 */
#include "Runtime/Meshes/Testing/MeshesTestSupport.h"

#include "Runtime/Meshes/MeshesClassList.h"

#include "Runtime/Serialization/SerializationClassList.h"
#include "Runtime/Transfer/BlockMemoryCacheWriter.h"
#include "Runtime/Transfer/MemoryCacherReadBlocks.h"
#include "Runtime/Transfer/StreamReadTransfer.h"
#include "Runtime/Transfer/StreamWriteTransfer.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectsStartup.h"

#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <cstring>

void StartMeshesEngine()
{
    // The calling thread becomes the main thread.
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ObjectStaticInitialize();
    CreateEventManager();
    CreateCommonStringTable();
    RegisterObjectsClasses();
    RegisterSerializationClasses();
    RegisterMeshesClasses();
    RegisterAllClasses();
    InitializeManagerContextClassIDs();
    RunClassInitHooks();
}

void StopMeshesEngine()
{
    RunClassCleanupHooks();
    DestroyCommonStringTable();
    DestroyEventManager();
    ObjectStaticCleanup();
}

std::vector<uint8_t> WriteTransferBytes(uint32_t flags, const std::function<void(StreamWriteTransfer&)>& body)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer transfer(writer, flags);
    body(transfer);
    // Completes the output before its length and blocks are read.
    transfer.CompleteWriting();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The writer holds its output in separate blocks of kBlockSize; the last may be copied only in
    // part.
    for (size_t i = 0; i < bytes.size(); i += BlockMemoryCacheWriter::kBlockSize)
    {
        const size_t count = std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - i);
        std::memcpy(bytes.data() + i, writer.GetCacheBlocks()[i / BlockMemoryCacheWriter::kBlockSize], count);
    }
    return bytes;
}

size_t ReadTransferBytes(const uint8_t* data, size_t size, uint32_t flags,
                         const std::function<void(StreamReadTransfer&)>& body)
{
    // A size of 5 gives 8 bytes, and a size of 0 still gives 4, so the block pointer is valid.
    std::vector<uint8_t> block(std::max<size_t>(4, (size + 3) & ~size_t(3)), 0);
    // With size 0 the data pointer may be null, which memcpy does not accept.
    if (size)
        std::memcpy(block.data(), data, size);
    uint8_t* blocks[1] = {block.data()};
    MemoryCacherReadBlocks source(blocks, size, block.size());
    StreamReadTransfer transfer(flags);
    transfer.GetCachedReader().InitRead(source, 0, size);
    body(transfer);
    return transfer.GetCachedReader().End();
}
