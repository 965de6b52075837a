/*
 * Moves records from one writer to one reader and holds the slow paths of that exchange. The span
 * getters in the header hand out memory while a span ends at or below the side's cached limit;
 * otherwise they come here to grow the storage, wait for the other side or be refused. Each side
 * advances a private position and lap, and CommitWrite or ReleaseRead publishes copies from which
 * the other side computes its next limit. Destroy takes no lock, so both sides must have stopped
 * using the buffer by then.
 */
#include "Runtime/Core/Jobs/StreamRingBuffer.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Ticks.h"

#include <algorithm>
#include <sched.h>

namespace
{
// The graphics client owns these buffers; its label carries their memory.
constexpr MemLabel kRingBufferLabel = kMemGfxThread;

// The records are plain integers so that they keep their fixed layout in caller memory; atomic_ref
// makes single accesses to the published fields atomic. The const_cast only satisfies atomic_ref,
// as nothing is stored here.
uint32_t LoadShared(const uint32_t& field, std::memory_order order = std::memory_order_seq_cst)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(field)).load(order);
}

void StoreShared(uint32_t& field, uint32_t value, std::memory_order order = std::memory_order_seq_cst)
{
    std::atomic_ref<uint32_t>(field).store(value, order);
}

double SecondsSince(uint64_t startTicks)
{
    return static_cast<double>(TicksToNanoseconds(GetMachineTicks() - startTicks)) * 1e-9;
}

void RingCpuPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void SpinPause(int& spins)
{
    // Calls 1 to 63 only pause; the 64th yields and restarts the count, which gives the other side
    // a chance to run when both share a processor.
    if (++spins < 64)
    {
        RingCpuPause();
        return;
    }
    spins = 0;
    sched_yield();
}

// Between two looks at the other side's record while spinning before a sleep:
// every look pulls that cache line away from its owner, who stores into it
// for each value it moves.
constexpr int kRingPausesBetweenLooks = 16;
} // namespace

StreamRingBuffer::StreamRingBuffer() : m_Read(&m_ReadRecord), m_Write(&m_WriteRecord) {}

StreamRingBuffer::~StreamRingBuffer() { Destroy(); }

// Overwrites the fields without freeing anything, so Destroy has to release the data, mutex and
// semaphores first.
void StreamRingBuffer::ResetState()
{
    m_Mode = kModeReadOnly;
    m_OwnsData = false;
    m_Data = nullptr;
    m_DataSize = 0;
    // Every way of setting up the buffer passes through here by way of Destroy, so a grow step or
    // spin time chosen earlier is lost. Set them after creating the buffer.
    m_GrowStep = kDefaultGrowStep;
    m_SpinBeforeSleepNs = kDefaultSpinBeforeSleepNs;
    m_Read = &m_ReadRecord;
    m_Write = &m_WriteRecord;
    m_ReadRecord = StreamPosition{};
    m_WriteRecord = StreamPosition{};
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_ReaderWaitTime = 0.0;
    m_WriterWaitTime = 0.0;
}

bool StreamRingBuffer::Create(Mode mode, uint32_t size)
{
    Destroy();
    if (mode < kModeThreaded || mode > kModeSpinning)
    {
        ErrorString(FormatString("StreamRingBuffer: unknown mode %d", static_cast<int>(mode)));
        return false;
    }
    // Size 0 leaves m_Data null; a growable buffer then gets its first storage from GrowForWrite.
    if (size > 0)
    {
        m_Data = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kRingBufferLabel, size, 16));
        if (!m_Data)
            return false;
        m_OwnsData = true;
    }
    m_Mode = mode;
    m_DataSize = size;
    // The writer starts with the whole area free. The reader's limit stays 0, so its first read of
    // any bytes goes through WaitForReadable.
    m_Write->limit = size;
    if (mode == kModeThreaded)
    {
        m_Mutex = KELTO_NEW(Mutex, kRingBufferLabel)();
        m_WriterSemaphore = KELTO_NEW(Semaphore, kRingBufferLabel)();
        m_ReaderSemaphore = KELTO_NEW(Semaphore, kRingBufferLabel)();
    }
    return true;
}

bool StreamRingBuffer::CreateInMemory(Mode mode, uint32_t size, void* memory)
{
    return PlaceInMemory(mode, size, memory, true);
}

bool StreamRingBuffer::AttachInMemory(uint32_t size, void* memory)
{
    return PlaceInMemory(kModeSpinning, size, memory, false);
}

// Shared by the creating and the attaching side; only the creating side clears the records.
// Destroy runs before the arguments are checked, so a refused call still drops what the buffer
// held before.
bool StreamRingBuffer::PlaceInMemory(Mode mode, uint32_t size, void* memory, bool resetRecords)
{
    Destroy();
    if (!memory || size < kInMemoryHeaderSize || mode < kModeThreaded || mode > kModeSpinning)
    {
        ErrorString(FormatString("StreamRingBuffer: cannot place a ring of %u bytes in caller memory", size));
        return false;
    }
    uint8_t* bytes = static_cast<uint8_t*>(memory);
    m_Read = reinterpret_cast<StreamPosition*>(bytes);
    m_Write = reinterpret_cast<StreamPosition*>(bytes + sizeof(StreamPosition));
    m_Data = bytes + kInMemoryHeaderSize;
    // The records come out of the caller's size: 1064 bytes of memory give a ring of 1024.
    m_DataSize = size - kInMemoryHeaderSize;
    m_Mode = mode;
    if (resetRecords)
    {
        // The other side may already be watching the published fields.
        for (StreamPosition* record : {m_Read, m_Write})
        {
            record->position = record->limit = record->lap = 0;
            StoreShared(record->publishedPosition, 0);
            StoreShared(record->publishedLap, 0);
        }
        m_Write->limit = m_DataSize;
    }
    if (mode == kModeThreaded)
    {
        m_Mutex = KELTO_NEW(Mutex, kRingBufferLabel)();
        m_WriterSemaphore = KELTO_NEW(Semaphore, kRingBufferLabel)();
        m_ReaderSemaphore = KELTO_NEW(Semaphore, kRingBufferLabel)();
    }
    return true;
}

void StreamRingBuffer::CreateReadOnly(const void* data, uint32_t size)
{
    Destroy();
    m_Mode = kModeReadOnly;
    // Dropping const is harmless because the write limit stays 0: a write of even one byte goes to
    // WaitForWritable, which refuses it in this mode.
    m_Data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_DataSize = data ? size : 0;
    m_Read->limit = m_DataSize;
}

// The records are cleared through m_Read and m_Write before ResetState points these back at the
// members, so records in caller memory are written here and that memory must still exist.
void StreamRingBuffer::Destroy()
{
    if (m_OwnsData)
        KELTO_FREE(kRingBufferLabel, m_Data);
    *m_Read = StreamPosition{};
    *m_Write = StreamPosition{};
    KELTO_DELETE(m_Mutex, kRingBufferLabel);
    KELTO_DELETE(m_WriterSemaphore, kRingBufferLabel);
    KELTO_DELETE(m_ReaderSemaphore, kRingBufferLabel);
    m_Mutex = nullptr;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    ResetState();
}

void StreamRingBuffer::ResetGrowable()
{
    *m_Read = StreamPosition{};
    *m_Write = StreamPosition{};
    m_Write->limit = m_DataSize;
}

uint32_t StreamRingBuffer::GetCurrentSize() const
{
    return m_Mode == kModeGrowable ? m_Write->position : m_DataSize;
}

// Makes room for a span of a growable buffer without moving its offsets. The bytes themselves may
// move, so pointers handed out earlier must not be used after another write request. On failure
// the fields keep their old values.
bool StreamRingBuffer::GrowForWrite(uint64_t start, uint64_t end)
{
    uint64_t newSize = static_cast<uint64_t>(m_DataSize) + std::max<uint64_t>(end - start, m_GrowStep);
    // Alignment can put start beyond the old end. With 10 bytes used of 10 and a 10000-byte span
    // aligned to 64, start is 64 and end 10064, while the sum above gives only 10010.
    newSize = std::max(newSize, end);
    // Positions and sizes are 32-bit, hence the sums in 64 bits and this bound.
    if (newSize > UINT32_MAX)
    {
        ErrorString(FormatString("StreamRingBuffer: cannot grow past %u bytes", m_DataSize));
        return false;
    }
    uint8_t* grown;
    if (m_OwnsData)
        grown = static_cast<uint8_t*>(KELTO_REALLOC(kRingBufferLabel, m_Data, newSize));
    else
    {
        // Borrowed bytes are copied into storage of our own before growing.
        grown = static_cast<uint8_t*>(KELTO_MALLOC_ALIGNED(kRingBufferLabel, newSize, 16));
        if (grown && m_DataSize)
            std::memcpy(grown, m_Data, m_DataSize);
    }
    if (!grown)
        return false;
    m_Data = grown;
    // Storage that began as caller memory is now ours, and Destroy will free it.
    m_OwnsData = true;
    m_DataSize = static_cast<uint32_t>(newSize);
    m_Write->limit = m_DataSize;
    return true;
}

// Returns the offset up to which a side may go in its current lap. The lap tells a full ring from
// an empty one when both positions are equal. In a ring of 100 bytes with the reader at 40 in lap
// 0 and the writer in lap 1, the writer may fill up to 40 and the reader may read up to 100.
uint32_t StreamRingBuffer::ComputeLimit(bool writer, uint32_t ownLap, uint32_t otherPosition, uint32_t otherLap) const
{
    if (writer)
    {
        if (otherLap == ownLap)
            return m_DataSize;
        // A side that has wrapped too far ahead gets 0 and has to wait. The unsigned addition
        // keeps the comparison right when the lap counter itself overflows.
        return ownLap == otherLap + 1 ? otherPosition : 0;
    }
    if (otherLap == ownLap)
        return otherPosition;
    return otherLap == ownLap + 1 ? m_DataSize : 0;
}

bool StreamRingBuffer::WaitForSpace(bool writer, uint64_t& start, uint64_t& end)
{
    // Such a span would never fit even in an empty ring, so waiting for it would not end.
    if (end - start > m_DataSize)
    {
        ErrorString(FormatString("StreamRingBuffer: a span of %llu bytes does not fit a ring of %u bytes",
                                 static_cast<unsigned long long>(end - start), m_DataSize));
        return false;
    }
    StreamPosition& own = writer ? *m_Write : *m_Read;
    const StreamPosition& other = writer ? *m_Read : *m_Write;
    const bool threaded = m_Mode == kModeThreaded;
    std::atomic<int32_t>& ownWaiting = writer ? m_WriterWaiting : m_ReaderWaiting;
    std::atomic<int32_t>& otherWaiting = writer ? m_ReaderWaiting : m_WriterWaiting;
    Semaphore* ownSemaphore = writer ? m_WriterSemaphore : m_ReaderSemaphore;
    Semaphore* otherSemaphore = writer ? m_ReaderSemaphore : m_WriterSemaphore;
    double& waitTime = writer ? m_WriterWaitTime : m_ReaderWaitTime;

    if (threaded)
        m_Mutex->Lock();
    // Spans are never split. In a ring of 100 bytes, 20 bytes requested at 90 would end at 110, so
    // the span becomes 0 to 20 of the next lap and the last 10 bytes go unused. The reader skips
    // them too, because it makes the same request.
    if (end > m_DataSize)
    {
        end -= start;
        start = 0;
        own.position = 0;
        ++own.lap;
    }
    int spins = 0;
    uint64_t spinStart = 0;
    for (;;)
    {
        // Lap before position: the other side stores them in the opposite
        // order, so a torn pair only ever understates its progress.
        const uint32_t otherLap = LoadShared(other.publishedLap);
        const uint32_t otherPosition = LoadShared(other.publishedPosition);
        // The limit is cached, so later spans that end within it need no look at the other side's
        // record.
        own.limit = ComputeLimit(writer, own.lap, otherPosition, otherLap);
        if (own.limit >= end)
            break;
        // Zero means that this call has not been blocked yet. The start is taken once, so it
        // covers all spins and sleeps of the call.
        if (spinStart == 0)
            spinStart = GetMachineTicks();
        if (!threaded)
        {
            SpinPause(spins);
            continue;
        }
        // A sleep costs the other side a semaphore post on its next publish;
        // the other side usually moves on within microseconds, so poll first.
        m_Mutex->Unlock();
        // The mutex is released while polling because Publish needs it to announce a new lap;
        // holding it could block the very progress awaited here.
        const bool moved = SpinUntilChanged(other, otherLap, otherPosition, spinStart);
        m_Mutex->Lock();
        if (moved)
            continue;
        // The flag goes up before the second look at the other side's progress. In the opposite
        // order, a publish between the two would find no flag, send no signal and leave this side
        // asleep.
        ownWaiting.store(1);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Mutex->Unlock();
        // Progress published after our look: do not sleep on stale numbers.
        if (LoadShared(other.publishedLap) != otherLap || LoadShared(other.publishedPosition) != otherPosition)
            WakeSide(ownWaiting, ownSemaphore);
        // Should the other side be asleep as well, it is woken to look again before this one
        // sleeps.
        WakeSide(otherWaiting, otherSemaphore);
        ownSemaphore->WaitForSignal();
        m_Mutex->Lock();
    }
    if (threaded)
        m_Mutex->Unlock();
    if (spinStart != 0)
        waitTime += SecondsSince(spinStart);
    return true;
}

// Called when a span ends past the write limit. A ring may move start and end to offset 0, so the
// caller must use the values as they are on return.
bool StreamRingBuffer::WaitForWritable(uint64_t& start, uint64_t& end)
{
    switch (m_Mode)
    {
    case kModeGrowable:
        return GrowForWrite(start, end);
    case kModeThreaded:
    case kModeSpinning:
        return WaitForSpace(true, start, end);
    default:
        ErrorString("StreamRingBuffer: cannot write to a read-only buffer");
        return false;
    }
}

bool StreamRingBuffer::WaitForReadable(uint64_t& start, uint64_t& end)
{
    switch (m_Mode)
    {
    case kModeThreaded:
    case kModeSpinning:
        return WaitForSpace(false, start, end);
    case kModeGrowable:
        // Recording publishes nothing; the reader takes the writer's position directly and raises
        // its own limit on demand.
        if (end <= m_Write->position)
        {
            m_Read->limit = m_Write->position;
            return true;
        }
        break;
    default:
        break;
    }
    ErrorString(FormatString("StreamRingBuffer: reading %llu bytes past the end of the recorded data",
                             static_cast<unsigned long long>(end - start)));
    return false;
}

bool StreamRingBuffer::SpinUntilChanged(const StreamPosition& other, uint32_t lap, uint32_t position,
                                        uint64_t spinStart)
{
    const uint64_t budget = m_SpinBeforeSleepNs;
    for (;;)
    {
        // Relaxed loads are enough for a hint, since WaitForSpace loads both fields again before
        // it relies on them.
        if (LoadShared(other.publishedPosition, std::memory_order_relaxed) != position ||
            LoadShared(other.publishedLap, std::memory_order_relaxed) != lap)
            return true;
        // The time counts from the first failed look in WaitForSpace, not from this call. After a
        // sleep that used up the budget, one look is made and the side sleeps again. A budget of 0
        // also allows one look.
        if (TicksToNanoseconds(GetMachineTicks() - spinStart) >= budget)
            return false;
        for (int i = 0; i < kRingPausesBetweenLooks; ++i)
            RingCpuPause();
    }
}

void StreamRingBuffer::Publish(StreamPosition& own)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Within a lap one store is enough. A wrap changes two fields, which a threaded ring updates
    // under the mutex so that WaitForSpace, which looks under it, sees them together.
    if (own.lap == LoadShared(own.publishedLap, std::memory_order_relaxed))
        StoreShared(own.publishedPosition, own.position);
    else if (m_Mode == kModeThreaded)
    {
        m_Mutex->Lock();
        StoreShared(own.publishedPosition, own.position);
        StoreShared(own.publishedLap, own.lap);
        m_Mutex->Unlock();
    }
    else
    {
        // Position first, lap second: see the loads in WaitForSpace.
        StoreShared(own.publishedPosition, own.position);
        StoreShared(own.publishedLap, own.lap);
    }
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void StreamRingBuffer::WakeSide(std::atomic<int32_t>& waiting, Semaphore* semaphore)
{
    // A plain look first keeps the common case (the other side is awake or
    // spinning) free of a locked instruction on the shared line. Publish's
    // fence pairs with the one a sleeper issues after raising its flag, so
    // either this load sees the flag or the sleeper sees the new position.
    if (!semaphore || waiting.load() != 1)
        return;
    // The publisher and the sleeper's own second look may both get here. Only the one that turns 1
    // into 0 signals, so each raised flag yields one signal and none is left over for a later
    // sleep.
    int32_t expected = 1;
    if (waiting.compare_exchange_strong(expected, 0))
        semaphore->Signal();
}

void StreamRingBuffer::CommitWrite()
{
    // The other modes have no second thread to inform.
    if (m_Mode != kModeThreaded && m_Mode != kModeSpinning)
        return;
    Publish(*m_Write);
    WakeSide(m_ReaderWaiting, m_ReaderSemaphore);
}

void StreamRingBuffer::ReleaseRead()
{
    if (m_Mode != kModeThreaded && m_Mode != kModeSpinning)
        return;
    // From here on the writer may overwrite the released bytes, so pointers from
    // GetReadDataPointer must no longer be used in a ring.
    Publish(*m_Read);
    WakeSide(m_WriterWaiting, m_WriterSemaphore);
}

// Committing per chunk lets a block larger than the ring pass through, provided each padded chunk
// fits. Ten bytes with alignment 4 and chunkSize 4 go out as spans of 4, 4 and 4, the last holding
// two data bytes and two zeroes. A chunkSize of 0 means a single chunk.
void StreamRingBuffer::WriteBlock(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = size ? size : 1;
    WriteValueType<uint32_t>(size, 4);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t count = std::min(chunkSize, size - offset);
        const uint32_t span = static_cast<uint32_t>(AlignUp(count, alignment));
        if (uint8_t* target = static_cast<uint8_t*>(GetWriteDataPointer(span, alignment)))
        {
            std::memcpy(target, source + offset, count);
            std::memset(target + count, 0, span - count);
        }
        WriteValueType<uint32_t>(kBlockMarker, 4);
        CommitWrite();
    }
    // With size 0 the loop does not run, and this commit alone publishes the length word.
    CommitWrite();
}

// Chunks are cut by the arguments, not by the length word, so size, alignment and chunkSize must
// equal those given to WriteBlock or the two sides fall out of step.
void StreamRingBuffer::ReadBlock(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize)
{
    if (chunkSize == 0)
        chunkSize = size ? size : 1;
    ReadValueType<uint32_t>(4);
    uint8_t* target = static_cast<uint8_t*>(data);
    for (uint32_t offset = 0; offset < size; offset += chunkSize)
    {
        const uint32_t count = std::min(chunkSize, size - offset);
        const uint32_t span = static_cast<uint32_t>(AlignUp(count, alignment));
        const void* source = GetReadDataPointer(span, alignment);
        if (source && target)
            std::memcpy(target + offset, source, count);
        // The marker's value is dropped, but reading it keeps the position in line with the
        // writer's.
        ReadValueType<uint32_t>(4);
        // Released only after the copy, and once per chunk, since a writer in the middle of a
        // large block may be waiting for this space.
        ReleaseRead();
    }
}
