// Ring-buffer throughput: a writer thread moves a gigabyte of variable-sized
// records to a reader thread, which copies them out and checks a checksum.
#include "Runtime/Core/Jobs/StreamRingBuffer.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint64_t kBytesPerRun = 1ull << 30;
constexpr uint32_t kPoolWords = 1 << 17; // 1 MiB of payload to copy from

struct Side
{
    StreamRingBuffer* ring;
    const uint64_t* pool;
    uint64_t checksum = 0;
    uint64_t records = 0;
};

uint32_t RecordWords(uint64_t record) { return 1 + static_cast<uint32_t>((record * 2654435761u) >> 7) % 160; }

void* Writer(void* data)
{
    Side* side = static_cast<Side*>(data);
    StreamRingBuffer& ring = *side->ring;
    uint64_t moved = 0;
    uint32_t at = 0;
    while (moved < kBytesPerRun)
    {
        const uint32_t words = RecordWords(side->records);
        ring.WriteValueType<uint32_t>(words);
        uint64_t* target = static_cast<uint64_t*>(ring.GetWriteDataPointer(words * 8, 16));
        if (at + words > kPoolWords)
            at = 0;
        std::memcpy(target, side->pool + at, words * 8u);
        side->checksum += side->pool[at];
        at += words;
        ring.CommitWrite();
        moved += 4 + words * 8;
        ++side->records;
    }
    ring.WriteValueType<uint32_t>(0);
    ring.CommitWrite();
    return nullptr;
}

void Reader(Side& side, std::vector<uint64_t>& scratch)
{
    StreamRingBuffer& ring = *side.ring;
    for (;;)
    {
        const uint32_t words = ring.ReadValueType<uint32_t>();
        if (words == 0)
            break;
        const void* source = ring.GetReadDataPointer(words * 8, 16);
        std::memcpy(scratch.data(), source, words * 8u);
        side.checksum += scratch[0];
        ring.ReleaseRead();
        ++side.records;
    }
    ring.ReleaseRead();
}

void RunTransfer(benchmark::State& state, StreamRingBuffer& ring)
{
    std::vector<uint64_t> pool(kPoolWords);
    uint64_t seed = 88172645463325252ull;
    for (uint64_t& word : pool)
    {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        word = seed;
    }
    std::vector<uint64_t> scratch(256);
    Side written{&ring, pool.data()};
    Side read{&ring, pool.data()};
    Thread writer;
    writer.Run(&Writer, &written);
    Reader(read, scratch);
    writer.WaitForExit();
    if (read.checksum != written.checksum || read.records != written.records)
        state.SkipWithError("checksum mismatch");
}

void BM_RingBuffer_Threaded(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        StreamRingBuffer ring;
        ring.Create(StreamRingBuffer::kModeThreaded, size);
        RunTransfer(state, ring);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerRun));
    state.counters["GB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBytesPerRun) / 1e9,
                                                benchmark::Counter::kIsRate);
}

void BM_RingBuffer_Spinning(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> memory(size + StreamRingBuffer::kInMemoryHeaderSize);
    for (auto _ : state)
    {
        StreamRingBuffer ring;
        ring.CreateInMemory(StreamRingBuffer::kModeSpinning, static_cast<uint32_t>(memory.size()), memory.data());
        RunTransfer(state, ring);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerRun));
    state.counters["GB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kBytesPerRun) / 1e9,
                                                benchmark::Counter::kIsRate);
}
} // namespace

// 64 KiB and the graphics client's 8 MiB.
BENCHMARK(BM_RingBuffer_Threaded)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RingBuffer_Spinning)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);
