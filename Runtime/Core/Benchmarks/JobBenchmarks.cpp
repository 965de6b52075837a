// The job scheduler against oneTBB: the cost of one tiny job (submit, run,
// wait) and a parallel-for over a million items. Both sides use the same
// number of threads, min(4, usable cores), the submitting thread included;
// the program ends with a table of ratios (ours / TBB), which also holds the
// ring buffer's comparison with boost (RingBufferBenchmarks.cpp).
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Measures scheduling cost by giving the engine's scheduler and oneTBB the same work: batches of
// 1024 near-empty jobs, and one arithmetic kernel run over a large float array. Each side's thread
// limit lives in a function-local static that its benchmarks touch before their timed loops.
// Batches are submitted and waited for within one iteration, so no work carries over into the
// next. A serial run of the kernel gives a baseline, and main pairs the registered names in the
// report.
constexpr int kJobsPerBatch = 1024;
constexpr size_t kItems = 1 << 20;
// Must divide kItems exactly, or the tail would go unprocessed: 1048576 / 16384 = 64 slices.
constexpr size_t kItemsPerJob = 16384;

// Built on the first call and shared by both engine benchmarks, so starting the scheduler stays
// outside the timed loops. The submitting thread counts as one of the side's threads: with 4 per
// side, the scheduler is given 3.
JobScheduler& Scheduler()
{
    static JobScheduler s_Scheduler(BenchmarkThreadsPerSide() - 1);
    return s_Scheduler;
}

// A global_control limit holds only while its object lives, so the static keeps it in force after
// the first call. Callers ignore the returned reference; the call itself sets the limit.
tbb::global_control& TbbThreads()
{
    static tbb::global_control s_Control(tbb::global_control::max_allowed_parallelism,
                                         static_cast<size_t>(BenchmarkThreadsPerSide()));
    return s_Control;
}

void* EmptyJob(void* data) { return data; }

void BM_Kelto_JobOverhead(benchmark::State& state)
{
    JobScheduler& scheduler = Scheduler();
    for (auto _ : state)
    {
        // The group is opened with the number of jobs that the loop then submits, so the two
        // counts have to stay equal.
        const int group = scheduler.BeginGroup(kJobsPerBatch);
        for (int i = 0; i < kJobsPerBatch; ++i)
            scheduler.SubmitJob(group, &EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
    }
    state.SetItemsProcessed(state.iterations() * kJobsPerBatch);
}

void BM_Tbb_JobOverhead(benchmark::State& state)
{
    TbbThreads();
    for (auto _ : state)
    {
        // A task_group must be waited on before it is destroyed, so wait() ends each iteration.
        tbb::task_group tasks;
        for (int i = 0; i < kJobsPerBatch; ++i)
            tasks.run([] { benchmark::ClobberMemory(); });
        tasks.wait();
    }
    state.SetItemsProcessed(state.iterations() * kJobsPerBatch);
}

struct ForData
{
    std::vector<float> input;
    std::vector<float> output;
    ForData() : input(kItems), output(kItems)
    {
        // Values repeat every 9973 items and run from 0 to 4986, never negative, so the square
        // root in Kernel stays defined.
        for (size_t i = 0; i < kItems; ++i)
            input[i] = static_cast<float>(i % 9973) * 0.5f;
    }
};

inline void Kernel(const float* input, float* output, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        output[i] = std::sqrt(input[i]) * 1.5f + 0.25f;
}

// One job's share of the array. It owns nothing: both pointers refer to the benchmark's ForData,
// which must outlive the job.
struct Slice
{
    const ForData* data;
    ForData* out;
    size_t begin;
    size_t end;
};

void* RunSlice(void* userData)
{
    Slice* slice = static_cast<Slice*>(userData);
    Kernel(slice->data->input.data(), slice->out->output.data(), slice->begin, slice->end);
    return nullptr;
}

void BM_Kelto_ParallelFor1M(benchmark::State& state)
{
    JobScheduler& scheduler = Scheduler();
    ForData data;
    constexpr size_t kSlices = kItems / kItemsPerJob;
    // Jobs receive pointers into this vector, so it must not be resized or destroyed before
    // WaitForGroup returns.
    std::vector<Slice> slices(kSlices);
    // Ranges do not overlap, so jobs write the output without locking: slice 1 covers items 16384
    // to 32767.
    for (size_t s = 0; s < kSlices; ++s)
        slices[s] = {&data, &data, s * kItemsPerJob, (s + 1) * kItemsPerJob};
    for (auto _ : state)
    {
        const int group = scheduler.BeginGroup(static_cast<int>(kSlices));
        for (Slice& slice : slices)
            scheduler.SubmitJob(group, &RunSlice, &slice, nullptr);
        scheduler.WaitForGroup(group);
        benchmark::DoNotOptimize(data.output.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

void BM_Tbb_ParallelFor1M(benchmark::State& state)
{
    TbbThreads();
    ForData data;
    for (auto _ : state)
    {
        // No grain size is given, so TBB chooses how finely to split the range, unlike the fixed
        // 64 slices above.
        tbb::parallel_for(tbb::blocked_range<size_t>(0, kItems), [&](const tbb::blocked_range<size_t>& range) {
            Kernel(data.input.data(), data.output.data(), range.begin(), range.end());
        });
        benchmark::DoNotOptimize(data.output.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

void BM_Serial_For1M(benchmark::State& state)
{
    ForData data;
    for (auto _ : state)
    {
        Kernel(data.input.data(), data.output.data(), 0, kItems);
        benchmark::DoNotOptimize(data.output.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kItems));
}

} // namespace

// Much of the work runs on other threads, so wall-clock time is used; the calling thread's CPU
// time would miss their share.
BENCHMARK(BM_Kelto_JobOverhead)->UseRealTime();
BENCHMARK(BM_Tbb_JobOverhead)->UseRealTime();
BENCHMARK(BM_Kelto_ParallelFor1M)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tbb_ParallelFor1M)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serial_For1M)->UseRealTime()->Unit(benchmark::kMicrosecond);

// RingBufferBenchmarks.cpp
void AddRingBufferComparisons(BenchmarkReport& report);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_jobs", "job scheduler against oneTBB, stream ring buffer against boost");
    if (!report.Initialize(&argc, argv))
        return 1;
    const int threads = BenchmarkThreadsPerSide();
    std::printf("threads per side: %d (the submitting thread and %d workers)\n", threads, threads - 1);
    report.AddComparison("per 1024-job batch", "BM_Kelto_JobOverhead", "BM_Tbb_JobOverhead");
    report.AddComparison("parallel-for over 1M items", "BM_Kelto_ParallelFor1M", "BM_Tbb_ParallelFor1M");
    // Adds its rows to the same report, after the two scheduler rows and before Run.
    AddRingBufferComparisons(report);
    report.AddNote("threads per side: " + std::to_string(threads) + " (min(4, usable cores): the submitting thread and " +
                   std::to_string(threads - 1) + " workers; oneTBB limited to the same through global_control)");
    report.AddNote("Ring buffers: 256 MiB of variable-sized records (4-1284 bytes) from a writer thread to a reader "
                   "thread, with checksums; boost::lockfree::spsc_queue<uint8_t> with bulk push/pop of the same "
                   "length-prefixed records; the reader holds the first of the program's processors, the writer "
                   "the second. BM_HandOverRoundTrip: 20000 round trips of one cache line between those two threads "
                   "(per iteration; divide by 20000), the latency every hand-over pays, which on a shared virtual "
                   "machine follows where the host runs the two processors.");
    return report.Run();
}
