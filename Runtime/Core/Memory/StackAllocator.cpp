/*
 * Serves requests from the one block first and passes to the overflow allocator what does not fit.
 * Release, reallocation and size queries choose between the two by address, so every one of them
 * starts from the block's bounds. The chain of headers that begins at m_Last, together with m_Top,
 * describes the stack; the low bit of a size word marks a block released out of order, which
 * ReleaseTop later pops. Poisoning follows the same state: bytes past m_Top and in released blocks
 * are poisoned until they are handed out again.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include "Runtime/Core/Memory/AllocationHeader.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace
{
uintptr_t AlignAddressUp(uintptr_t value, size_t align) { return (value + align - 1) & ~(uintptr_t(align) - 1); }
// Rounds a power of two up to at least 16: 8 gives (7 | 15) + 1 = 16, while 32 stays 32.
size_t RaiseAlign(size_t align) { return ((align - 1) | 15) + 1; }
} // namespace

StackAllocator::StackAllocator(size_t blockSize, const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Manager(manager)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSize));
    m_BlockSize = m_Block ? blockSize : 0;
    m_BlockEnd = m_Block + m_BlockSize;
    m_Top = m_Block;
    AddReserved(m_BlockSize);
    KELTO_POISON_MEMORY(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    KELTO_UNPOISON_MEMORY(m_Block, m_BlockSize);
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    MemoryManager& manager = m_Manager ? *m_Manager : GetMemoryManager();
    return manager.GetAllocator(kMemTempOverflow);
}

void* StackAllocator::Allocate(size_t size, size_t align)
{
    align = AllocationHeader::NormalizeAlign(align);
    if (align <= AllocationHeader::kMaxSize && m_Block)
    {
        if (void* user = AllocateInBlock(size, align))
            return user;
    }
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow ? overflow->Allocate(size, RaiseAlign(align)) : nullptr;
}

bool StackAllocator::OwnsInBlock(const void* pointer) const
{
    // The comparison with m_Last also covers a zero-byte block whose header fills the last 16
    // bytes: its pointer equals the block's end, which InBlock excludes.
    return pointer && (pointer == m_Last || (m_Last && InBlock(pointer)));
}

void StackAllocator::Deallocate(void* pointer)
{
    if (!pointer)
        return;
    if (ReleaseTop(pointer))
        return;
    char* user = static_cast<char*>(pointer);
    if (InBlock(user))
    {
        // Only blocks below the top are live; a second release is ignored.
        if (m_Last && user < m_Top && !(SizeWord(user) & kReleasedBit))
        {
            const uint32_t word = SizeWord(user);
            CountRelease(word >> 1);
            // The size stays in the word because ReleaseTop needs it to find the end of a block.
            // With A, B, C stacked, releasing B only marks it; releasing C then pops both and puts
            // m_Top at the end of A.
            SetSizeWord(user, word | kReleasedBit);
            KELTO_POISON_MEMORY(user, word >> 1);
        }
        return;
    }
    BaseAllocator* overflow = GetOverflowAllocator();
    if (!overflow || !overflow->TryDeallocate(pointer))
        ErrorString(FormatString("%s: pointer %p was not allocated here; it is left alone", GetName(), pointer));
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t align)
{
    if (!pointer)
        return Allocate(size, align);
    align = AllocationHeader::NormalizeAlign(align);
    char* user = static_cast<char*>(pointer);
    if (!InBlock(user))
    {
        BaseAllocator* overflow = GetOverflowAllocator();
        return overflow ? overflow->Reallocate(pointer, size, RaiseAlign(align)) : nullptr;
    }
    const uint32_t word = SizeWord(user);
    const size_t oldSize = word >> 1;
    const bool aligned = (reinterpret_cast<uintptr_t>(user) & (align - 1)) == 0;
    if (aligned && size <= AllocationHeader::kMaxSize && (user == m_Last || size <= oldSize))
    {
        const size_t topOffset = AlignAddressUp(reinterpret_cast<uintptr_t>(m_Top), align) -
                                 reinterpret_cast<uintptr_t>(m_Block);
        // Room is counted from the aligned top, so it can be slightly low: in a 1024-byte block
        // with the top at offset 100 and align 16, topOffset is 112 and room 912. An aligned top
        // past the end gives 0 instead of wrapping.
        const size_t room = topOffset < m_BlockSize ? m_BlockSize - topOffset : 0;
        if (size < oldSize + room)
        {
            SetSizeWord(user, static_cast<uint32_t>(size << 1) | (word & kReleasedBit));
            // The old size is taken off before the new one is added, so the peak never counts
            // both; the allocation count ends unchanged.
            CountRelease(oldSize);
            CountAllocation(size);
            if (size > oldSize)
                KELTO_UNPOISON_MEMORY(user + oldSize, size - oldSize);
            else
                KELTO_POISON_MEMORY(user + size, oldSize - size);
            // A lower block that shrinks must not move the top, since live blocks may follow it.
            if (user == m_Last)
                m_Top = user + size;
            return user;
        }
    }
    void* moved = Allocate(size, align);
    if (!moved)
        return nullptr;
    std::memcpy(moved, user, std::min(oldSize, size));
    // If the copy went into the block, the old one now lies below it and is only marked; if it
    // went to the overflow allocator, a topmost old block is popped.
    Deallocate(user);
    return moved;
}

bool StackAllocator::Contains(const void* pointer)
{
    if (OwnsInBlock(pointer))
        return true;
    BaseAllocator* overflow = GetOverflowAllocator();
    return pointer && overflow && overflow->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* pointer) const
{
    if (!pointer)
        return 0;
    if (InBlock(pointer))
        return SizeWord(static_cast<const char*>(pointer)) >> 1;
    BaseAllocator* overflow = GetOverflowAllocator();
    return overflow ? overflow->GetPtrSize(pointer) : 0;
}

void* StackAllocator::GetAllocationStart(const void* pointer) { return const_cast<void*>(pointer); }

size_t StackAllocator::GetAllocatorSizeTotalUsed() const
{
    // Blocks marked as released are no longer counted, although they still take up space: three
    // live blocks of 100 bytes give 300 + 48 = 348.
    return GetAllocatedMemorySize() + kHeaderSize * GetAllocationCount();
}

bool StackAllocator::Resize(size_t blockSize)
{
    // Reallocation may move the block, which would leave live pointers and the header links
    // dangling.
    if (m_Last)
        return false;
    KELTO_UNPOISON_MEMORY(m_Block, m_BlockSize);
    char* block = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, blockSize));
    if (!block)
    {
        // The old block is still in place after a failure, so its poisoning is restored.
        KELTO_POISON_MEMORY(m_Block, m_BlockSize);
        return false;
    }
    RemoveReserved(m_BlockSize);
    m_Block = block;
    m_BlockSize = blockSize;
    m_BlockEnd = m_Block + m_BlockSize;
    m_Top = m_Block;
    AddReserved(m_BlockSize);
    KELTO_POISON_MEMORY(m_Block, m_BlockSize);
    return true;
}
