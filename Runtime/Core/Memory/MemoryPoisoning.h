#pragma once
// AddressSanitizer annotations for memory the engine's allocators carve out
// of larger system blocks (pools, stacks, alignment slack): bytes outside live
// allocations are poisoned so the sanitizer build reports overruns into them.
// No-ops in other builds. Private to the memory area.

#include <cstddef>

// GCC defines __SANITIZE_ADDRESS__; clang before 15 (the fuzz builds) only
// answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KELTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELTO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KELTO_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define KELTO_POISON_MEMORY(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define KELTO_UNPOISON_MEMORY(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define KELTO_POISON_MEMORY(address, size) ((void)(address), (void)(size))
#define KELTO_UNPOISON_MEMORY(address, size) ((void)(address), (void)(size))
#endif

namespace MemoryPoisoning
{
// Poisons the parts of [raw, raw + rawSize) around a live block [user, user +
// size), keeping the allocation header (the 8 bytes below user) addressable.
inline void PoisonAround(void* raw, size_t rawSize, void* user, size_t size)
{
    char* begin = static_cast<char*>(raw);
    char* at = static_cast<char*>(user);
    if (at - 8 > begin)
        KELTO_POISON_MEMORY(begin, static_cast<size_t>(at - 8 - begin));
    char* end = begin + rawSize;
    if (at + size < end)
        KELTO_POISON_MEMORY(at + size, static_cast<size_t>(end - (at + size)));
}
} // namespace MemoryPoisoning
