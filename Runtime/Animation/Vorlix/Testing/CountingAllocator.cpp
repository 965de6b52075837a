/*
 * Wraps aligned_alloc and free with a table of live blocks keyed by pointer; one mutex guards the
 * table and the counters, so the getters take it too.
 */
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"

#include <cstdlib>

namespace vorlix
{
namespace testing
{
CountingAllocator::~CountingAllocator()
{
    for (const auto& [pointer, size] : m_Live)
        std::free(pointer);
}

void* CountingAllocator::Allocate(size_t size, size_t alignment)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
    {
        // The request is counted and then served at 16, so a caller with a bad alignment can still
        // get a block.
        ++m_BadAlignments;
        alignment = 16;
    }
    const size_t align = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at 16 become 32,
    // while m_LiveBytes grows by the 20 requested.
    void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (pointer == nullptr)
        return nullptr;
    m_Live.emplace(pointer, size);
    m_LiveBytes += size;
    ++m_Total;
    return pointer;
}

void CountingAllocator::Deallocate(void* pointer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Live.find(pointer);
    // A null pointer also lands here, since Allocate never records one.
    if (it == m_Live.end())
    {
        ++m_BadFrees;
        return;
    }
    m_LiveBytes -= it->second;
    m_Live.erase(it);
    std::free(pointer);
}

size_t CountingAllocator::LiveAllocations() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Live.size();
}

size_t CountingAllocator::LiveBytes() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LiveBytes;
}

size_t CountingAllocator::TotalAllocations() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Total;
}

size_t CountingAllocator::BadFrees() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BadFrees;
}

size_t CountingAllocator::BadAlignments() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_BadAlignments;
}
} // namespace testing
} // namespace vorlix
