// Ring-buffer throughput: a writer thread moves 256 MiB of variable-sized
// records to a reader thread, which copies them out and checks a checksum;
// the same records through boost's lock-free single-producer queue. The two
// threads are held on two distinct processors of the program's.
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>
#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint64_t kBytesPerRun = 1ull << 28;
constexpr uint32_t kPoolWords = 1 << 17; // 1 MiB of payload to copy from

struct Payload
{
    std::vector<uint64_t> pool;
    Payload() : pool(kPoolWords)
    {
        uint64_t seed = 88172645463325252ull;
        for (uint64_t& word : pool)
        {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            word = seed;
        }
    }
};

const uint64_t* GetPool()
{
    static const Payload s_Payload;
    return s_Payload.pool.data();
}

uint32_t RecordWords(uint64_t record) { return 1 + static_cast<uint32_t>((record * 2654435761u) >> 7) % 160; }

// What both sides count, so that a lost or reordered record shows.
struct Tally
{
    uint64_t checksum = 0;
    uint64_t records = 0;
};

// The writer's loop, shared by both sides: Put(words, source) sends one
// record, Put(0, anything) the end.
template<class Put>
Tally WriteRecords(Put&& put)
{
    const uint64_t* pool = GetPool();
    Tally tally;
    uint64_t moved = 0;
    uint32_t at = 0;
    while (moved < kBytesPerRun)
    {
        const uint32_t words = RecordWords(tally.records);
        if (at + words > kPoolWords)
            at = 0;
        put(words, pool + at);
        tally.checksum += pool[at];
        at += words;
        moved += 4 + words * 8;
        ++tally.records;
    }
    put(0, pool);
    return tally;
}

struct RingSide
{
    StreamRingBuffer* ring;
    Tally tally;
};

// The reader holds the first of the program's processors and the writer the
// second, on both sides: left to the scheduler, the two spinning threads
// shared one processor in some rounds and not in others.
constexpr int kReaderProcessor = 0;
constexpr int kWriterProcessor = 1;

void* RingWriter(void* data)
{
    const ScopedProcessorPin pin(kWriterProcessor);
    RingSide* side = static_cast<RingSide*>(data);
    StreamRingBuffer& ring = *side->ring;
    side->tally = WriteRecords([&](uint32_t words, const uint64_t* source) {
        ring.WriteValueType<uint32_t>(words);
        if (words != 0)
            std::memcpy(ring.GetWriteDataPointer(words * 8, 16), source, words * 8u);
        ring.CommitWrite();
    });
    return nullptr;
}

Tally RingReader(StreamRingBuffer& ring)
{
    std::vector<uint64_t> scratch(256);
    Tally tally;
    for (;;)
    {
        const uint32_t words = ring.ReadValueType<uint32_t>();
        if (words == 0)
            break;
        std::memcpy(scratch.data(), ring.GetReadDataPointer(words * 8, 16), words * 8u);
        tally.checksum += scratch[0];
        ring.ReleaseRead();
        ++tally.records;
    }
    ring.ReleaseRead();
    return tally;
}

void RunRing(benchmark::State& state, StreamRingBuffer& ring)
{
    RingSide written{&ring, {}};
    Thread writer;
    writer.Run(&RingWriter, &written);
    const Tally read = RingReader(ring);
    writer.WaitForExit();
    if (read.checksum != written.tally.checksum || read.records != written.tally.records)
        state.SkipWithError("checksum mismatch");
}

void SetThroughput(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerRun));
}

void BM_RingBuffer_Threaded(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    const ScopedProcessorPin pin(kReaderProcessor);
    for (auto _ : state)
    {
        StreamRingBuffer ring;
        ring.Create(StreamRingBuffer::kModeThreaded, size);
        RunRing(state, ring);
    }
    SetThroughput(state);
}

void BM_RingBuffer_Spinning(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> memory(size + StreamRingBuffer::kInMemoryHeaderSize);
    const ScopedProcessorPin pin(kReaderProcessor);
    for (auto _ : state)
    {
        StreamRingBuffer ring;
        ring.CreateInMemory(StreamRingBuffer::kModeSpinning, static_cast<uint32_t>(memory.size()), memory.data());
        RunRing(state, ring);
    }
    SetThroughput(state);
}

// The peer: the same length-prefixed records as bytes through a lock-free
// single-producer single-consumer queue, moved with its bulk push and pop,
// each side spinning while the queue is full or empty.
using ByteQueue = boost::lockfree::spsc_queue<uint8_t>;

void PushAll(ByteQueue& queue, const uint8_t* bytes, size_t count)
{
    while (count != 0)
    {
        const size_t pushed = queue.push(bytes, count);
        bytes += pushed;
        count -= pushed;
    }
}

void PopAll(ByteQueue& queue, uint8_t* bytes, size_t count)
{
    while (count != 0)
    {
        const size_t popped = queue.pop(bytes, count);
        bytes += popped;
        count -= popped;
    }
}

struct QueueSide
{
    ByteQueue* queue;
    Tally tally;
};

void* QueueWriter(void* data)
{
    const ScopedProcessorPin pin(kWriterProcessor);
    QueueSide* side = static_cast<QueueSide*>(data);
    side->tally = WriteRecords([&](uint32_t words, const uint64_t* source) {
        PushAll(*side->queue, reinterpret_cast<const uint8_t*>(&words), 4);
        PushAll(*side->queue, reinterpret_cast<const uint8_t*>(source), words * 8u);
    });
    return nullptr;
}

void BM_BoostSpscQueue(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<uint64_t> scratch(256);
    const ScopedProcessorPin pin(kReaderProcessor);
    for (auto _ : state)
    {
        ByteQueue queue(size);
        QueueSide written{&queue, {}};
        Thread writer;
        writer.Run(&QueueWriter, &written);
        Tally read;
        for (;;)
        {
            uint32_t words = 0;
            PopAll(queue, reinterpret_cast<uint8_t*>(&words), 4);
            if (words == 0)
                break;
            PopAll(queue, reinterpret_cast<uint8_t*>(scratch.data()), words * 8u);
            read.checksum += scratch[0];
            ++read.records;
        }
        writer.WaitForExit();
        if (read.checksum != written.tally.checksum || read.records != written.tally.records)
            state.SkipWithError("checksum mismatch");
    }
    SetThroughput(state);
}
// Not compared: one cache line passed back and forth between the two pinned
// threads, the cost every hand-over above pays. On a shared virtual machine
// it follows where the host runs the two processors, so the table shows what
// this run had.
void BM_HandOverRoundTrip(benchmark::State& state)
{
    constexpr int kRoundTrips = 20000;
    alignas(64) std::atomic<int> turn{0};
    const ScopedProcessorPin pin(kReaderProcessor);
    for (auto _ : state)
    {
        turn.store(0, std::memory_order_relaxed);
        std::thread partner([&] {
            const ScopedProcessorPin partnerPin(kWriterProcessor);
            for (int i = 0; i < kRoundTrips; ++i)
            {
                while (turn.load(std::memory_order_acquire) != 2 * i + 1)
                {
                }
                turn.store(2 * i + 2, std::memory_order_release);
            }
        });
        for (int i = 0; i < kRoundTrips; ++i)
        {
            turn.store(2 * i + 1, std::memory_order_release);
            while (turn.load(std::memory_order_acquire) != 2 * i + 2)
            {
            }
        }
        partner.join();
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
} // namespace

// 64 KiB and the graphics client's 8 MiB.
BENCHMARK(BM_RingBuffer_Threaded)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBuffer_Spinning)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostSpscQueue)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond);

void AddRingBufferComparisons(BenchmarkReport& report)
{
    for (const char* size : {"65536", "8388608"})
    {
        report.AddComparison(std::string("ring buffer (threaded), ") + size + " B vs spsc_queue",
                             "BM_RingBuffer_Threaded/" + std::string(size), "BM_BoostSpscQueue/" + std::string(size));
        report.AddComparison(std::string("ring buffer (spinning), ") + size + " B vs spsc_queue",
                             "BM_RingBuffer_Spinning/" + std::string(size), "BM_BoostSpscQueue/" + std::string(size));
    }
}
