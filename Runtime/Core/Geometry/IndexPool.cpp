#include "Runtime/Core/Geometry/IndexPool.h"

IndexPool::IndexPool() : m_NextFree(1), m_Links{2} {}

uint32_t IndexPool::Allocate()
{
    if (m_NextFree == m_Links.size())
        m_Links.push_back(m_NextFree + 1);
    const uint32_t id = m_NextFree;
    m_NextFree = m_Links[id];
    return id;
}

void IndexPool::Release(uint32_t id)
{
    m_Links[id] = m_NextFree;
    m_NextFree = id;
}
