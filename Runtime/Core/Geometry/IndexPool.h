#pragma once
// Hands out small ids, unique among those in use, reusing released ids first.
// Id 0 is reserved and never handed out. Main thread only.

#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>

class IndexPool
{
public:
    IndexPool();
    // 0 when the pool could not grow (after the memory manager's report).
    uint32_t Allocate();
    // Only an id that is in use may be released; not checked.
    void Release(uint32_t id);

private:
    uint32_t m_NextFree;
    // For a free id i, m_Links[i] is the next free id after it.
    DynamicArray<uint32_t> m_Links;
};
