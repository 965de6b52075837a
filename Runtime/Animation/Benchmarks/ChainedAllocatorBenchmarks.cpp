// The chained allocator against std::pmr::monotonic_buffer_resource (same
// upstream block size, no initial buffer): 100,000 allocations of mixed
// sizes and alignments, as a muscle clip or a controller constant makes
// them (each written whole, as its record would be), then one release of
// everything. The sizes come from a fixed
// sequence, so both peers see the same requests.
#include "Runtime/Animation/Memory/ChainedAllocator.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <malloc.h>
#include <memory_resource>
#include <vector>

namespace
{
constexpr size_t kAllocations = 100000;

struct Request
{
    uint32_t size;
    uint32_t alignment;
};

const std::vector<Request>& Requests()
{
    static const std::vector<Request> requests = [] {
        std::vector<Request> list(kAllocations);
        uint32_t state = 12345u;
        const uint32_t alignments[4] = {4, 8, 16, 16};
        for (Request& request : list)
        {
            state = state * 1664525u + 1013904223u;
            // Mostly records and short arrays, now and then a long array.
            const uint32_t kind = state >> 28;
            request.size = kind == 0 ? 2000 + (state >> 16) % 3000 : 8 + (state >> 8) % 240;
            request.alignment = alignments[(state >> 4) & 3];
        }
        return list;
    }();
    return requests;
}

// Callers construct what they allocate: both peers write every byte they get.
void Fill(void* memory, size_t size)
{
    std::memset(memory, 0x5A, size);
    benchmark::DoNotOptimize(memory);
}

void ChainedAllocatorRun(benchmark::State& state)
{
    const std::vector<Request>& requests = Requests();
    for (auto _ : state)
    {
        vorlix::memory::ChainedAllocator arena(4096);
        for (const Request& request : requests)
            Fill(arena.Allocate(request.size, request.alignment), request.size);
        arena.Reset();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kAllocations));
}

void MonotonicBufferRun(benchmark::State& state)
{
    const std::vector<Request>& requests = Requests();
    for (auto _ : state)
    {
        std::pmr::monotonic_buffer_resource arena(4096);
        for (const Request& request : requests)
            Fill(arena.allocate(request.size, request.alignment), request.size);
        arena.release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kAllocations));
}

} // namespace

int main(int argc, char** argv)
{
    // Both sides' blocks come from the system heap. Left to itself, it moves
    // its mmap and trim thresholds after each release, so whether a round
    // reuses its pages or faults 30 MB in afresh depends on what ran before:
    // one side took 6 or 42 ms a round. Fixed thresholds keep every round in
    // the same state: the pages stay with the process, and the rows time the
    // allocators, not the kernel.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    benchmark::RegisterBenchmark("Arena/ChainedAllocator", ChainedAllocatorRun);
    benchmark::RegisterBenchmark("Arena/MonotonicBufferResource", MonotonicBufferRun);

    BenchmarkReport report("kelto_bench_animation", "animation assets: the chained block allocator");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("100,000 mixed allocations (8-248 bytes, 1 in 16 of 2-5 KB; alignment 4, 8, 16), each "
                         "written, then release",
                         "Arena/ChainedAllocator", "Arena/MonotonicBufferResource");
    report.AddNote("Peer: std::pmr::monotonic_buffer_resource with a 4096-byte first block over the default "
                   "resource (it grows its blocks geometrically); ours takes 4096-byte blocks (or the request's "
                   "size) from the labelled allocator. Same request sequence, -O2. The system heap's "
                   "thresholds are fixed (mmap 32 MB, trim 512 MB), so every round reuses the pages the "
                   "last one freed.");
    return report.Run();
}
