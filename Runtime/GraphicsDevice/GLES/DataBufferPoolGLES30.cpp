/*
 * Recycles GL buffers through one size-ordered free map per kind, so a new one is made only when
 * no close fit is waiting. Release parks recently drawn buffers in a pending list and puts the
 * rest in the free map; EndFrame advances the frame counter that this test reads, moves buffers
 * that have aged out of the list, and periodically evicts idle ones. Acquired buffers are not
 * tracked, so the destructor and ForgetAll reach only pending and free records.
 */
#include "DataBufferPoolGLES30.h"

#include "Runtime/Core/Memory/Memory.h"

#include <algorithm>
#include <new>

namespace
{
constexpr uint32_t kEvictionPeriodFrames = 10;
constexpr float kEvictionScore = 59.0f;
constexpr float kBytesScoreScale = 1.0f / 6000.0f;
constexpr float kMaxSizeScore = 50.0f;

void FreeBufferRecordGLES30(DataBufferGLES30* buffer)
{
    KELTO_DELETE(buffer, kMemGfxDevice);
}
} // namespace

DataBufferPoolGLES30::~DataBufferPoolGLES30()
{
    for (DataBufferGLES30* buffer : m_Pending)
        FreeBufferRecordGLES30(buffer);
    for (auto& map : m_Free)
    {
        for (auto& entry : map)
            FreeBufferRecordGLES30(entry.second);
    }
}

DataBufferGLES30* DataBufferPoolGLES30::Acquire(int32_t size, uint32_t kind)
{
    if (kind < kDataBufferKindCount)
    {
        auto& map = m_Free[kind];
        const auto found = map.lower_bound(size);
        // The smallest buffer that fits is taken only if under twice the request: 1000 bytes
        // accepts 1999 but not 2000. It keeps its own larger size.
        if (found != map.end() && int64_t(found->first) < 2 * int64_t(size))
        {
            DataBufferGLES30* buffer = found->second;
            map.erase(found);
            return buffer;
        }
    }
    return KELTO_NEW(DataBufferGLES30, kMemGfxDevice)(*this, size, kind);
}

void DataBufferPoolGLES30::InsertFree(DataBufferGLES30* buffer)
{
    // Buffers of an invalid kind have no map to wait in: they go at once.
    if (buffer->GetKind() >= kDataBufferKindCount)
    {
        buffer->DeleteName();
        FreeBufferRecordGLES30(buffer);
        return;
    }
    // multimap::insert places the entry after those of equal size, so equal
    // sizes are handed out in release order.
    m_Free[buffer->GetKind()].insert({buffer->GetSize(), buffer});
}

void DataBufferPoolGLES30::Release(DataBufferGLES30* buffer)
{
    if (!buffer)
        return;
    if (buffer->IsInUse())
        m_Pending.push_back(buffer);
    else
        InsertFree(buffer);
}

void DataBufferPoolGLES30::EndFrame()
{
    // Advanced before the tests below, so they judge each buffer against the new frame.
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES30* buffer = m_Pending[i];
        if (buffer->IsInUse())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved entry is tested next; the
        // list's order is not kept.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
        InsertFree(buffer);
    }
    if (m_Frame % kEvictionPeriodFrames != 0)
        return;
    for (auto& map : m_Free)
    {
        for (auto it = map.begin(); it != map.end();)
        {
            DataBufferGLES30* buffer = it->second;
            const float idle = float(uint32_t(m_Frame - buffer->GetLastUseFrame()));
            const float sizeScore = std::min(float(buffer->GetSize()) * kBytesScoreScale, kMaxSizeScore);
            // Large buffers go sooner: 300000 bytes or more score 50 and need about 9 idle frames,
            // a tiny one about 59.
            if (idle + sizeScore >= kEvictionScore)
            {
                it = map.erase(it);
                buffer->DeleteName();
                FreeBufferRecordGLES30(buffer);
            }
            else
                ++it;
        }
    }
}

void DataBufferPoolGLES30::ForgetAll()
{
    for (DataBufferGLES30* buffer : m_Pending)
    {
        // The name is dropped without a GL call, since after a context loss the same number could
        // belong to a new buffer.
        buffer->ForgetName();
        FreeBufferRecordGLES30(buffer);
    }
    m_Pending.clear();
    for (auto& map : m_Free)
    {
        for (auto& entry : map)
        {
            entry.second->ForgetName();
            FreeBufferRecordGLES30(entry.second);
        }
        map.clear();
    }
}

size_t DataBufferPoolGLES30::GetFreeCount(uint32_t kind) const
{
    return kind < kDataBufferKindCount ? m_Free[kind].size() : 0;
}

DataBufferPoolGLES30& GetDataBufferPoolGLES30()
{
    // In static storage, never destroyed: its records outlive the memory
    // manager's tear-down at exit, and the leak checker still finds its
    // containers (a labelled heap block is not scanned).
    alignas(DataBufferPoolGLES30) static unsigned char s_PoolStorage[sizeof(DataBufferPoolGLES30)];
    static DataBufferPoolGLES30* s_Pool = new (s_PoolStorage) DataBufferPoolGLES30();
    return *s_Pool;
}
