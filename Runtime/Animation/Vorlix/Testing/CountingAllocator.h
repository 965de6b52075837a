#pragma once
// A test allocator that counts: every live block with its size, what has
// been handed out in total, frees of pointers it never gave (or gave and took
// back already) and requests whose alignment it could not read as a power of
// two. Blocks still live at destruction are freed then (after the test has
// had its chance to see them). Thread safe.

#include "Runtime/Animation/Vorlix/Memory/Allocator.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace vorlix
{
namespace testing
{
class CountingAllocator final : public memory::Allocator
{
public:
    CountingAllocator() = default;
    ~CountingAllocator();
    CountingAllocator(const CountingAllocator&) = delete;
    CountingAllocator& operator=(const CountingAllocator&) = delete;

    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;

    size_t LiveAllocations() const;
    size_t LiveBytes() const;
    size_t TotalAllocations() const;
    size_t BadFrees() const;
    size_t BadAlignments() const;

private:
    mutable std::mutex m_Mutex;
    std::unordered_map<void*, size_t> m_Live;
    size_t m_LiveBytes = 0;
    size_t m_Total = 0;
    size_t m_BadFrees = 0;
    size_t m_BadAlignments = 0;
};
} // namespace testing
} // namespace vorlix
