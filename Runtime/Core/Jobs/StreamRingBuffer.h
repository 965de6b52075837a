#pragma once
// Carries a stream of variable-sized, aligned records from exactly one writer
// to exactly one reader. Modes:
//   kModeThreaded (0)  a ring shared by a writer and a reader thread; a side
//                      that would overtake the other spins for a short while,
//                      then sleeps on a semaphore.
//   kModeReadOnly (1)  a view over recorded bytes; also the constructed state.
//   kModeGrowable (2)  a single-threaded recording buffer that grows.
//   kModeSpinning (3)  a ring without mutex or semaphores (usually placed in
//                      caller memory); a blocked side spins until the other
//                      side's published position lets it go on.
//
// Both sides must make the same sequence of span requests (sizes and
// alignments), so that they wrap to offset 0 at the same point. Written
// records reach the reader on CommitWrite; space read is given back to the
// writer on ReleaseRead. In the ring modes a writer must commit before it can
// have written a whole ring's worth, or both sides wait forever.
//
// Alignments are powers of two, taken relative to the start of the data area.
// A span that can never fit (larger than the ring, a write to a read-only
// view, a read past the recorded bytes) is refused with an error: the pointer
// getters return null and the typed helpers write nothing or read zeroes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Mutex;
class Semaphore;

class StreamRingBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
        kModeSpinning = 3,
    };

    // One side's progress. In caller memory the records take 20 bytes each.
    struct StreamPosition
    {
        uint32_t position;          // offset of the next read or write
        uint32_t limit;             // usable without synchronising up to here
        uint32_t lap;               // wraps to offset 0 so far
        uint32_t publishedPosition; // what the other side may see
        uint32_t publishedLap;
    };
    static_assert(sizeof(StreamPosition) == 20, "position records are laid out in caller memory");

    static constexpr uint32_t kDefaultGrowStep = 8192;
    static constexpr uint32_t kInMemoryHeaderSize = 40; // read record, write record
    static constexpr uint32_t kBlockMarker = 1234;
    // Long enough to bridge the gap between two commits of a busy writer, so
    // that it rarely has to wake the reader; short enough not to burn a core.
    static constexpr uint32_t kDefaultSpinBeforeSleepNs = 50000;

    StreamRingBuffer();
    ~StreamRingBuffer(); // Destroy
    StreamRingBuffer(const StreamRingBuffer&) = delete;
    StreamRingBuffer& operator=(const StreamRingBuffer&) = delete;

    // An owned, 16-byte aligned data area of size bytes (none for 0).
    bool Create(Mode mode, uint32_t size);
    // Records and data area inside memory (borrowed; it must outlive the
    // buffer): bytes 0-19 the read record, 20-39 the write record, then size - 40
    // bytes of data. false (error logged) when size < 40 or memory is null.
    bool CreateInMemory(Mode mode, uint32_t size, void* memory);
    // The other side of a ring another buffer placed in memory with
    // CreateInMemory: the same layout, the records kept as they are.
    // kModeSpinning only (the semaphores of a threaded ring are not shared).
    bool AttachInMemory(uint32_t size, void* memory);
    // Reads size bytes at data (borrowed, untouched).
    void CreateReadOnly(const void* data, uint32_t size);
    // Frees what the buffer owns and returns to the constructed state.
    void Destroy();
    // Starts recording again over the same storage.
    void ResetGrowable();

    Mode GetMode() const { return m_Mode; }
    // The bytes recorded so far in kModeGrowable, else the data size.
    uint32_t GetCurrentSize() const;
    uint8_t* GetBuffer() const { return m_Data; }
    // Bytes in the data area (what a growable buffer has room for).
    uint32_t GetDataSize() const { return m_DataSize; }
    void SetGrowStep(uint32_t step) { m_GrowStep = step ? step : kDefaultGrowStep; }
    // How long a blocked side of a threaded ring polls the other side's
    // progress before it sleeps (0: sleep at once). Set before the threads run.
    void SetSpinBeforeSleep(uint32_t nanoseconds) { m_SpinBeforeSleepNs = nanoseconds; }
    uint32_t GetSpinBeforeSleep() const { return m_SpinBeforeSleepNs; }

    // Writer side.
    void* GetWriteDataPointer(uint32_t size, uint32_t alignment);
    void WriteStreamingData(const void* data, uint32_t size, uint32_t alignment = 1);
    template<class T>
    void WriteValueType(const T& value, uint32_t alignment = alignof(T));
    void CommitWrite();
    // A 32-bit length, then per chunk of at most chunkSize bytes the bytes
    // (span rounded up to alignment, padding zeroed) and the marker 1234,
    // committing after each chunk and at the end.
    void WriteBlock(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader side.
    const void* GetReadDataPointer(uint32_t size, uint32_t alignment);
    bool ReadStreamingData(void* data, uint32_t size, uint32_t alignment = 1);
    template<class T>
    T ReadValueType(uint32_t alignment = alignof(T));
    void ReleaseRead();
    // The mirror of WriteBlock; a null destination skips the bytes. The
    // length word and markers are not checked.
    void ReadBlock(void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Seconds each side spent blocked so far (each read by its own side).
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }

private:
    bool WaitForWritable(uint64_t& start, uint64_t& end);
    bool WaitForReadable(uint64_t& start, uint64_t& end);
    bool WaitForSpace(bool writer, uint64_t& start, uint64_t& end);
    bool SpinUntilChanged(const StreamPosition& other, uint32_t lap, uint32_t position, uint64_t spinStart);
    bool GrowForWrite(uint64_t start, uint64_t end);
    uint32_t ComputeLimit(bool writer, uint32_t ownLap, uint32_t otherPosition, uint32_t otherLap) const;
    void Publish(StreamPosition& own);
    void WakeSide(std::atomic<int32_t>& waiting, Semaphore* semaphore);
    void ResetState();
    bool PlaceInMemory(Mode mode, uint32_t size, void* memory, bool resetRecords);

    static uint64_t AlignUp(uint64_t value, uint32_t alignment)
    {
        const uint64_t mask = alignment ? alignment - 1 : 0;
        return (value + mask) & ~mask;
    }

    Mode m_Mode = kModeReadOnly;
    bool m_OwnsData = false;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    uint32_t m_GrowStep = kDefaultGrowStep;
    uint32_t m_SpinBeforeSleepNs = kDefaultSpinBeforeSleepNs;
    StreamPosition* m_Read;
    StreamPosition* m_Write;
    Mutex* m_Mutex = nullptr;
    Semaphore* m_WriterSemaphore = nullptr;
    Semaphore* m_ReaderSemaphore = nullptr;
    // Each side stores into its own record for every value it moves: a cache
    // line apart from each other and from the fields both sides read, so
    // that neither side's stores keep evicting what the other is using.
    static constexpr size_t kCacheLinePad = 64;
    char m_PadBeforeReadRecord[kCacheLinePad];
    StreamPosition m_ReadRecord = {};
    double m_ReaderWaitTime = 0.0;
    char m_PadBeforeWriteRecord[kCacheLinePad];
    StreamPosition m_WriteRecord = {};
    double m_WriterWaitTime = 0.0;
    char m_PadBeforeWaitingFlags[kCacheLinePad];
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
};

inline void* StreamRingBuffer::GetWriteDataPointer(uint32_t size, uint32_t alignment)
{
    uint64_t start = AlignUp(m_Write->position, alignment);
    uint64_t end = start + size;
    if (end > m_Write->limit && !WaitForWritable(start, end))
        return nullptr;
    m_Write->position = static_cast<uint32_t>(end);
    return m_Data + start;
}

inline const void* StreamRingBuffer::GetReadDataPointer(uint32_t size, uint32_t alignment)
{
    uint64_t start = AlignUp(m_Read->position, alignment);
    uint64_t end = start + size;
    if (end > m_Read->limit && !WaitForReadable(start, end))
        return nullptr;
    m_Read->position = static_cast<uint32_t>(end);
    return m_Data + start;
}

inline void StreamRingBuffer::WriteStreamingData(const void* data, uint32_t size, uint32_t alignment)
{
    if (void* target = GetWriteDataPointer(size, alignment))
        std::memcpy(target, data, size);
}

inline bool StreamRingBuffer::ReadStreamingData(void* data, uint32_t size, uint32_t alignment)
{
    const void* source = GetReadDataPointer(size, alignment);
    if (!source)
        return false;
    std::memcpy(data, source, size);
    return true;
}

template<class T>
void StreamRingBuffer::WriteValueType(const T& value, uint32_t alignment)
{
    WriteStreamingData(&value, sizeof(T), alignment);
}

template<class T>
T StreamRingBuffer::ReadValueType(uint32_t alignment)
{
    T value{};
    ReadStreamingData(&value, sizeof(T), alignment);
    return value;
}
