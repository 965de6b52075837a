#include "Runtime/Core/Geometry/IndexPool.h"

IndexPool::IndexPool() : m_NextFree(1), m_Links(kMemDynamicArray) {}

uint32_t IndexPool::Allocate()
{
    // The free list ends at the first id without a link; the first call also
    // fills the unused slot of the reserved id 0.
    while (m_NextFree >= m_Links.size())
    {
        if (!m_Links.push_back(uint32_t(m_Links.size()) + 1))
            return 0;
    }
    const uint32_t id = m_NextFree;
    m_NextFree = m_Links[id];
    return id;
}

void IndexPool::Release(uint32_t id)
{
    m_Links[id] = m_NextFree;
    m_NextFree = id;
}
