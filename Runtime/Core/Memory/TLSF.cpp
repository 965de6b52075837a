/*
 * Serves allocations from one memory region cut into adjoining blocks, using bitmaps over a table
 * of free lists to find a fit without searching. Allocation takes a block off its list, splits off
 * the excess and marks the block used; release marks it free, merges it with free neighbours and
 * lists the result. Between calls no two free blocks are adjacent, and a free block sits in the
 * list its size maps to. A listed block must therefore be unlisted before its size changes.
 */
#include "Runtime/Core/Memory/TLSF.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int kAlignLog2 = 3;
constexpr size_t kAlign = size_t(1) << kAlignLog2;
constexpr int kSecondLevelLog2 = 5;
constexpr int kSecondLevelCount = 1 << kSecondLevelLog2;
// Sizes below kSmallSize share first level 0, split linearly in 8-byte steps.
constexpr int kFirstLevelShift = kSecondLevelLog2 + kAlignLog2;
constexpr size_t kSmallSize = size_t(1) << kFirstLevelShift;
constexpr int kFirstLevelMax = 32;
constexpr int kFirstLevelCount = kFirstLevelMax - kFirstLevelShift + 1;

// Block sizes are multiples of 8, which leaves the low bits of the size word spare. Two of them
// record whether this block and the one before it are free.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kSizeMask = ~(kFreeBit | kPrevFreeBit);

// A block header. prevPhysical lies in the last 8 bytes of the previous
// block's payload and is valid only while that block is free; the payload
// starts at nextFree, which (with prevFree) is used only while free.
struct Block
{
    Block* prevPhysical;
    size_t size;
    Block* nextFree;
    Block* prevFree;
};

constexpr size_t kPayloadOffset = offsetof(Block, nextFree);
// A block costs only its size word, because prevPhysical borrows space from the previous payload.
// The smallest payload is 32 - 8 = 24 bytes: room for nextFree, prevFree and the following block's
// prevPhysical.
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kMinimumBlockSize = sizeof(Block) - sizeof(Block*);
constexpr size_t kMaximumBlockSize = size_t(1) << kFirstLevelMax;

static_assert(kPayloadOffset == 16, "payload follows prevPhysical and size");
} // namespace

// A second-level bit is set exactly while its list has a head, and a first-level bit while its
// second-level word is nonzero. FindSuitable trusts the bits and does not test the head it
// returns.
struct TlsfControl
{
    uint32_t firstLevelMap;
    uint32_t secondLevelMap[kFirstLevelCount];
    Block* heads[kFirstLevelCount][kSecondLevelCount];
};

namespace
{
int HighestBit(size_t value) { return 63 - __builtin_clzll(static_cast<unsigned long long>(value)); }
int LowestBit(uint32_t value) { return __builtin_ctz(value); }

size_t AlignUp(size_t value, size_t align) { return (value + align - 1) & ~(align - 1); }
size_t AlignDown(size_t value, size_t align) { return value & ~(align - 1); }

size_t SizeOf(const Block* block) { return block->size & kSizeMask; }
bool IsFree(const Block* block) { return (block->size & kFreeBit) != 0; }
bool IsPrevFree(const Block* block) { return (block->size & kPrevFreeBit) != 0; }
bool IsLast(const Block* block) { return SizeOf(block) == 0; }
void SetSize(Block* block, size_t size) { block->size = size | (block->size & ~kSizeMask); }

void* ToPointer(const Block* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kPayloadOffset;
}
Block* FromPointer(const void* pointer)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(pointer)) - kPayloadOffset);
}
Block* Offset(const void* base, ptrdiff_t bytes)
{
    return reinterpret_cast<Block*>(const_cast<char*>(static_cast<const char*>(base)) + bytes);
}
// The next header starts 8 bytes before this payload ends. For a block at offset 0 with size 24,
// the payload begins at 16 and the next block at 16 + 24 - 8 = 32.
Block* NextPhysical(const Block* block)
{
    return Offset(ToPointer(block), static_cast<ptrdiff_t>(SizeOf(block) - kBlockOverhead));
}

// Marks the block free and tells its physical successor.
Block* LinkNext(Block* block)
{
    Block* next = NextPhysical(block);
    // This overwrites the last 8 bytes of the block's payload, so they must not hold user data:
    // the block is free, or has just gained them from a neighbour.
    next->prevPhysical = block;
    return next;
}
void MarkFree(Block* block)
{
    Block* next = LinkNext(block);
    next->size |= kPrevFreeBit;
    block->size |= kFreeBit;
}
void MarkUsed(Block* block)
{
    Block* next = NextPhysical(block);
    next->size &= ~kPrevFreeBit;
    block->size &= ~kFreeBit;
}

// Turns a size into list indices. Size 1000 has highest bit 9, so its first level is 9 - 7 = 2 and
// its second level is (1000 >> 4) ^ 32 = 30, the list for 992 to 1007.
void Mapping(size_t size, int* firstLevel, int* secondLevel)
{
    if (size < kSmallSize)
    {
        *firstLevel = 0;
        *secondLevel = static_cast<int>(size / (kSmallSize / kSecondLevelCount));
        return;
    }
    const int high = HighestBit(size);
    *secondLevel = static_cast<int>((size >> (high - kSecondLevelLog2)) ^ (size_t(1) << kSecondLevelLog2));
    *firstLevel = high - (kFirstLevelShift - 1);
}

// Rounds the request up to the next list boundary, so that any block of the
// list found is large enough.
void MappingSearch(size_t size, int* firstLevel, int* secondLevel)
{
    // List 30 may hold a block of only 992 bytes, so a search for 1000 adds 15 and maps 1015 to
    // list 31, where sizes start at 1008. Below 256 each list holds a single multiple of 8 and
    // needs no rounding.
    if (size >= kSmallSize)
        size += (size_t(1) << (HighestBit(size) - kSecondLevelLog2)) - 1;
    Mapping(size, firstLevel, secondLevel);
}

Block* FindSuitable(TlsfControl* control, int* firstLevel, int* secondLevel)
{
    int fl = *firstLevel;
    // Rounding a request close to 4 GiB can give first level 25, one past the table.
    if (fl >= kFirstLevelCount)
        return nullptr;
    // Masks off the lists that are too small; the lowest bit left is then the tightest fit.
    uint32_t secondMap = control->secondLevelMap[fl] & (~0u << *secondLevel);
    if (!secondMap)
    {
        // Every list of a higher first level is large enough, so the lowest nonempty one is taken.
        // The test on fl keeps the shift below 32, beyond which it is undefined.
        const uint32_t firstMap = fl + 1 < 32 ? control->firstLevelMap & (~0u << (fl + 1)) : 0;
        if (!firstMap)
            return nullptr;
        fl = LowestBit(firstMap);
        secondMap = control->secondLevelMap[fl];
    }
    const int sl = LowestBit(secondMap);
    *firstLevel = fl;
    *secondLevel = sl;
    return control->heads[fl][sl];
}

// The list is recomputed from the block's size. If the size had already changed, the wrong head
// would be compared and the old list could keep pointing at the block.
void RemoveFree(TlsfControl* control, Block* block)
{
    int fl, sl;
    Mapping(SizeOf(block), &fl, &sl);
    Block* prev = block->prevFree;
    Block* next = block->nextFree;
    if (next)
        next->prevFree = prev;
    if (prev)
        prev->nextFree = next;
    if (control->heads[fl][sl] == block)
    {
        control->heads[fl][sl] = next;
        if (!next)
        {
            control->secondLevelMap[fl] &= ~(1u << sl);
            if (!control->secondLevelMap[fl])
                control->firstLevelMap &= ~(1u << fl);
        }
    }
}

void InsertFree(TlsfControl* control, Block* block)
{
    int fl, sl;
    Mapping(SizeOf(block), &fl, &sl);
    Block* head = control->heads[fl][sl];
    block->nextFree = head;
    block->prevFree = nullptr;
    if (head)
        head->prevFree = block;
    control->heads[fl][sl] = block;
    control->firstLevelMap |= 1u << fl;
    control->secondLevelMap[fl] |= 1u << sl;
}

// The remainder must have room for its size word and the 24-byte minimum. For size 104, a block of
// 136 splits and leaves 136 - 112 = 24, while one of 128 is handed out whole.
bool CanSplit(const Block* block, size_t size) { return SizeOf(block) >= sizeof(Block) + size; }

// Cuts block to size and returns the remainder (marked free, not listed).
Block* Split(Block* block, size_t size)
{
    Block* rest = Offset(ToPointer(block), static_cast<ptrdiff_t>(size - kBlockOverhead));
    const size_t restSize = SizeOf(block) - (size + kBlockOverhead);
    // Starts with both flags clear, because the block in front is in use or about to be marked so.
    rest->size = restSize;
    SetSize(block, size);
    MarkFree(rest);
    return rest;
}

// Absorbs next (physically following block) into block.
Block* Absorb(Block* block, Block* next)
{
    // Adding a multiple of 8 leaves block's own flags intact. The extra 8 bytes are next's size
    // word, which becomes payload.
    block->size += SizeOf(next) + kBlockOverhead;
    LinkNext(block);
    return block;
}

Block* MergePrevious(TlsfControl* control, Block* block)
{
    // Without this flag prevPhysical may be the previous block's user data and must not be read.
    if (!IsPrevFree(block))
        return block;
    Block* prev = block->prevPhysical;
    RemoveFree(control, prev);
    return Absorb(prev, block);
}

Block* MergeNext(TlsfControl* control, Block* block)
{
    Block* next = NextPhysical(block);
    if (!IsFree(next))
        return block;
    RemoveFree(control, next);
    return Absorb(block, next);
}

// Returns the tail of a used block beyond size to the free lists.
void TrimUsed(TlsfControl* control, Block* block, size_t size)
{
    if (!CanSplit(block, size))
        return;
    Block* rest = Split(block, size);
    // When a block shrinks, the block behind it may already be free, so the cut-off tail is merged
    // before it is listed.
    rest = MergeNext(control, rest);
    InsertFree(control, rest);
}

// Rounds up to a multiple of 8 and at least 24: requests of 0 and 1 become 24, and 100 becomes
// 104.
bool AdjustRequest(size_t size, size_t* adjusted)
{
    if (size == 0 || size > kMaximumBlockSize)
    {
        if (size != 0)
            return false;
        size = 1;
    }
    *adjusted = std::max(AlignUp(size, kAlign), kMinimumBlockSize);
    return true;
}

Block* FirstBlock(TlsfPool pool)
{
    return Offset(pool, static_cast<ptrdiff_t>(AlignUp(sizeof(TlsfControl), kAlign) - kBlockOverhead));
}
} // namespace

// Besides the control structure this counts two size words, for the first block and the sentinel.
// That makes 6504 + 16 = 6520 bytes, so a region of 8192 starts with one free block of 1672.
size_t TlsfPoolOverhead() { return AlignUp(sizeof(TlsfControl), kAlign) + 2 * kBlockOverhead; }
size_t TlsfMinimumPoolSize() { return TlsfPoolOverhead() + sizeof(Block); }

size_t TlsfMaximumAllocation(size_t poolBytes)
{
    return poolBytes > TlsfPoolOverhead() ? AlignDown(poolBytes - TlsfPoolOverhead(), kAlign) : 0;
}

TlsfPool TlsfCreatePool(void* memory, size_t bytes)
{
    if (!memory || (reinterpret_cast<uintptr_t>(memory) & (kAlign - 1)) != 0)
        return nullptr;
    // The upper limit keeps the first block's highest bit at 31 or less, and so its first level
    // within the table's last row, 24.
    if (bytes < TlsfMinimumPoolSize() || bytes - TlsfPoolOverhead() >= kMaximumBlockSize)
        return nullptr;
    TlsfControl* control = static_cast<TlsfControl*>(memory);
    std::memset(control, 0, sizeof(TlsfControl));

    // The first block's prevPhysical overlaps the end of the bookkeeping; it
    // is never used because nothing precedes the block.
    Block* first = FirstBlock(control);
    first->size = TlsfMaximumAllocation(bytes) | kFreeBit;
    InsertFree(control, first);

    Block* sentinel = LinkNext(first);
    // The zero size ends walks over the pool, and the clear free bit stops MergeNext from running
    // past the end.
    sentinel->size = kPrevFreeBit; // size 0, used
    return control;
}

void* TlsfMalloc(TlsfPool pool, size_t size)
{
    size_t adjusted;
    if (!pool || !AdjustRequest(size, &adjusted))
        return nullptr;
    int fl, sl;
    MappingSearch(adjusted, &fl, &sl);
    Block* block = FindSuitable(pool, &fl, &sl);
    if (!block)
        return nullptr;
    RemoveFree(pool, block);
    if (CanSplit(block, adjusted))
    {
        // The remainder needs no merge: it was part of a free block, so the block behind it is in
        // use.
        Block* rest = Split(block, adjusted);
        InsertFree(pool, rest);
    }
    MarkUsed(block);
    return ToPointer(block);
}

void TlsfFree(TlsfPool pool, void* pointer)
{
    if (!pool || !pointer)
        return;
    Block* block = FromPointer(pointer);
    // Marking comes first because Absorb does not set the successor's previous-free flag. Listing
    // comes last, so that the block is entered once, under its merged size.
    MarkFree(block);
    block = MergePrevious(pool, block);
    block = MergeNext(pool, block);
    InsertFree(pool, block);
}

void* TlsfRealloc(TlsfPool pool, void* pointer, size_t size)
{
    if (!pointer)
        return TlsfMalloc(pool, size);
    size_t adjusted;
    if (!pool || !AdjustRequest(size, &adjusted))
        return nullptr;
    Block* block = FromPointer(pointer);
    Block* next = NextPhysical(block);
    const size_t current = SizeOf(block);
    // This counts only if next is free. Growing 104 to 300 beside a free block of 200 gives 104 +
    // 200 + 8 = 312, enough for the rounded 304, so the data stays in place.
    const size_t combined = current + SizeOf(next) + kBlockOverhead;
    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* moved = TlsfMalloc(pool, size);
        if (!moved)
            return nullptr;
        std::memcpy(moved, pointer, std::min(current, size));
        TlsfFree(pool, pointer);
        return moved;
    }
    if (adjusted > current)
    {
        RemoveFree(pool, next);
        Absorb(block, next);
        // The block after the absorbed one still has its previous-free flag set, and this clears
        // it.
        MarkUsed(block);
    }
    TrimUsed(pool, block, adjusted);
    return pointer;
}

size_t TlsfBlockSize(const void* pointer) { return pointer ? SizeOf(FromPointer(pointer)) : 0; }

void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user)
{
    if (!pool || !walker)
        return;
    // The step to the next block reads this block's size after the walker returns, so the walker
    // must leave the pool unchanged.
    for (Block* block = FirstBlock(pool); !IsLast(block); block = NextPhysical(block))
        walker(ToPointer(block), SizeOf(block), !IsFree(block), user);
}

bool TlsfCheck(TlsfPool pool)
{
    if (!pool)
        return false;
    size_t listedFree = 0;
    for (int fl = 0; fl < kFirstLevelCount; ++fl)
    {
        const bool firstBit = (pool->firstLevelMap >> fl) & 1;
        if (firstBit != (pool->secondLevelMap[fl] != 0))
            return false;
        for (int sl = 0; sl < kSecondLevelCount; ++sl)
        {
            const bool secondBit = (pool->secondLevelMap[fl] >> sl) & 1;
            Block* block = pool->heads[fl][sl];
            if (secondBit != (block != nullptr))
                return false;
            Block* previous = nullptr;
            for (; block; previous = block, block = block->nextFree)
            {
                int blockFl, blockSl;
                Mapping(SizeOf(block), &blockFl, &blockSl);
                if (!IsFree(block) || blockFl != fl || blockSl != sl || block->prevFree != previous)
                    return false;
                // A free neighbour here means a merge was missed, and the successor's flag must
                // agree that this block is free.
                if (IsPrevFree(block) || IsFree(NextPhysical(block)) || !IsPrevFree(NextPhysical(block)))
                    return false;
                ++listedFree;
            }
        }
    }
    size_t physicalFree = 0;
    bool previousFree = false;
    Block* previous = nullptr;
    for (Block* block = FirstBlock(pool); !IsLast(block); block = NextPhysical(block))
    {
        if (IsPrevFree(block) != previousFree || (previousFree && block->prevPhysical != previous))
            return false;
        if (SizeOf(block) < kMinimumBlockSize)
            return false;
        previousFree = IsFree(block);
        physicalFree += previousFree ? 1 : 0;
        previous = block;
    }
    // A free block missing from the lists escapes the first pass, but makes these counts differ.
    return physicalFree == listedFree;
}
