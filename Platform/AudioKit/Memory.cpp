// The kit's memory: every block goes through the callbacks of
// Memory_Initialize (or malloc), with a small header that keeps its size and
// type so that the counts stay exact and free finds the right callback.
#include "Platform/AudioKit/AudioKit_Local.h"

#include <cstdlib>

namespace AudioKit
{
namespace
{
// 16 bytes keep the caller's memory 16-byte aligned.
struct alignas(16) BlockHeader
{
    uint64_t size;
    uint32_t type;
    uint32_t viaCallbacks;
};
static_assert(sizeof(BlockHeader) == 16);

MemoryAllocCallback s_Alloc = nullptr;
MemoryFreeCallback s_Free = nullptr;
uint32_t s_TypeMask = kMemoryAll;
std::atomic<int64_t> s_Current{0};
std::atomic<int64_t> s_Maximum{0};
std::atomic<int64_t> s_Blocks{0};

bool UsesCallbacks(uint32_t type)
{
    // Normal memory (type 0) goes through the callbacks whenever they are set.
    return s_Alloc && s_Free && (type == kMemoryNormal || (type & s_TypeMask) != 0);
}
} // namespace

void* KitAlloc(size_t size, uint32_t type)
{
    if (size > (size_t(1) << 32) - 2 * sizeof(BlockHeader))
        return nullptr;
    const size_t total = size + sizeof(BlockHeader);
    const bool viaCallbacks = UsesCallbacks(type);
    void* memory = viaCallbacks ? s_Alloc(unsigned(total), type) : std::aligned_alloc(16, (total + 15) & ~size_t(15));
    if (!memory)
        return nullptr;
    BlockHeader* header = static_cast<BlockHeader*>(memory);
    header->size = size;
    header->type = type;
    header->viaCallbacks = viaCallbacks ? 1 : 0;
    const int64_t now = s_Current.fetch_add(int64_t(size)) + int64_t(size);
    int64_t maximum = s_Maximum.load();
    while (now > maximum && !s_Maximum.compare_exchange_weak(maximum, now))
    {
    }
    s_Blocks.fetch_add(1);
    return header + 1;
}

void KitFree(void* pointer, uint32_t)
{
    if (!pointer)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(pointer) - 1;
    s_Current.fetch_sub(int64_t(header->size));
    s_Blocks.fetch_sub(1);
    if (header->viaCallbacks)
        s_Free(header, header->type);
    else
        std::free(header);
}

Result Memory_Initialize(void* poolmem, int poollen, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free, uint32_t memtypeflags)
{
    (void)realloc; // the kit never grows a block in place
    if (poolmem || poollen != 0)
        return Result::Unsupported;
    if ((alloc == nullptr) != (free == nullptr))
        return Result::InvalidParam;
    // Blocks must go back to the callbacks that gave them.
    if (s_Blocks.load() != 0)
        return Result::Initialized;
    s_Alloc = alloc;
    s_Free = free;
    s_TypeMask = memtypeflags;
    s_Maximum.store(0);
    return Result::Ok;
}

Result Memory_GetStats(int64_t* current, int64_t* maximum)
{
    if (current)
        *current = s_Current.load();
    if (maximum)
        *maximum = s_Maximum.load();
    return Result::Ok;
}
} // namespace AudioKit
