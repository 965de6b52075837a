/*
 * Carves bubbles into equal blocks and threads the free ones into a list whose links live inside
 * the blocks themselves. Allocation pops the head, adding a bubble first when the list is empty,
 * and release pushes the block back as the new head. The bubble array exists so that ownership can
 * be checked and the memory returned. A separate process-wide list takes over registered pools and
 * deletes them at clean-up.
 */
#include "Runtime/Core/Memory/MemoryPool.h"

#include "Runtime/Core/Memory/Memory.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Utilities/InitCleanup.h"

#include <algorithm>

namespace
{
constexpr uint32_t kMinimumPoolBlockSize = sizeof(void*);

DynamicArray<MemoryPool*>* s_Registry = nullptr;

void* NextOf(void* block)
{
    // Copied bytewise because a block may be misaligned for a pointer: with 12-byte blocks the
    // second one starts at offset 12.
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof(next)); }
} // namespace

// Negative sizes become 0 before the unsigned cast, which would otherwise make them huge. Sizes 4
// and 100 give 8-byte blocks, 12 per bubble, with 4 bytes left unused at the end.
MemoryPool::MemoryPool(bool, const char*, int blockSize, int bubbleSize, MemLabel label)
    : m_BlockSize(std::max<uint32_t>(static_cast<uint32_t>(std::max(blockSize, 0)), kMinimumPoolBlockSize)),
      m_BubbleSize(std::max<uint32_t>(static_cast<uint32_t>(std::max(bubbleSize, 0)), m_BlockSize)),
      m_BlocksPerBubble(m_BubbleSize / m_BlockSize), m_Bubbles(label), m_Label(label)
{
}

MemoryPool::~MemoryPool() { DeallocateAll(); }

void MemoryPool::AddBubble()
{
    if (!m_MayGrow)
        return;
    char* bubble = static_cast<char*>(MallocWithLabel(m_BubbleSize, 16, m_Label, 0, __FILE__, __LINE__));
    if (!bubble || !m_Bubbles.push_back(bubble))
    {
        // A bubble missing from the array would never be found by DeallocateAll, so it is given
        // back at once.
        if (bubble)
            FreeWithLabel(bubble, m_Label);
        ErrorString("out of memory!");
        return;
    }
    for (uint32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNext(bubble + i * m_BlockSize, bubble + (i + 1) * m_BlockSize);
    // The last block links to the previous list, and the new bubble's first block becomes the
    // head, so blocks come out in address order.
    SetNext(bubble + (m_BlocksPerBubble - 1) * m_BlockSize, m_FreeList);
    m_FreeList = bubble;
}

void* MemoryPool::Allocate(size_t amount)
{
    if (amount > m_BlockSize)
    {
        ErrorString(FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                 static_cast<int>(amount), static_cast<int>(m_BlockSize)));
        return nullptr;
    }
    if (!m_FreeList)
        AddBubble();
    // Still null if no bubble was added, for instance when the pool may not grow.
    void* block = m_FreeList;
    if (block)
        m_FreeList = NextOf(block);
    return block;
}

bool MemoryPool::OwnsBlock(const void* pointer) const
{
    const char* at = static_cast<const char*>(pointer);
    const size_t span = size_t(m_BlocksPerBubble) * m_BlockSize;
    for (void* bubble : m_Bubbles)
    {
        const char* start = static_cast<const char*>(bubble);
        // Inside a bubble only an exact block start counts; the unused tail lies beyond span.
        if (at >= start && at < start + span)
            return (at - start) % m_BlockSize == 0;
    }
    return false;
}

void MemoryPool::Deallocate(void* pointer)
{
    if (!pointer)
        return;
#ifndef NDEBUG
    if (!OwnsBlock(pointer))
    {
        ErrorString(FormatString("MemoryPool: pointer %p is not a block of this pool; it is not released", pointer));
        return;
    }
#endif
    // The link overwrites the block's first bytes, so its contents are lost on release.
    SetNext(pointer, m_FreeList);
    m_FreeList = pointer;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.ClearAndFree();
    // The list pointed into the freed bubbles; left set, the next Allocate would hand out released
    // memory.
    m_FreeList = nullptr;
}

void InitializeMemoryPoolRegistry()
{
    if (!s_Registry)
        s_Registry = KELTO_NEW(DynamicArray<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void CleanupMemoryPoolRegistry()
{
    if (!s_Registry)
        return;
    for (MemoryPool* pool : *s_Registry)
        KELTO_DELETE(pool, kMemPoolAlloc);
    KELTO_DELETE(s_Registry, kMemPoolAlloc);
    s_Registry = nullptr;
}

void RegisterMemoryPool(MemoryPool* pool)
{
    if (!pool)
        return;
    InitializeMemoryPoolRegistry(); // a pool registered early is not lost
    // Register a pool only once, since clean-up deletes every entry. If this fails, clean-up will
    // not delete the pool.
    if (!s_Registry || !s_Registry->push_back(pool))
        ErrorString("RegisterMemoryPool: out of memory, the pool is not registered");
}

void RegisterMemoryPoolCallbacks()
{
    GetInitCleanupRegistry().Register(&InitializeMemoryPoolRegistry, &CleanupMemoryPoolRegistry, 0);
}

size_t GetRegisteredMemoryPoolCount() { return s_Registry ? s_Registry->size() : 0; }
