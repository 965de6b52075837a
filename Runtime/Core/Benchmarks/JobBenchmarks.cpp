// The job scheduler against oneTBB: the cost of one tiny job (submit, run,
// wait) and a parallel-for over a million items. Both sides use the same
// number of threads; the program ends with a table of ratios (ours / TBB).
#include "Runtime/Core/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Threads on each side, the submitting thread included. Kept below the
// machine's count so that a shared machine gives steadier numbers.
constexpr int kThreads = 4;
constexpr int kJobsPerBatch = 1024;
constexpr size_t kItems = 1 << 20;
constexpr size_t kItemsPerJob = 16384;

JobScheduler& Scheduler()
{
    static JobScheduler s_Scheduler(kThreads - 1);
    return s_Scheduler;
}

tbb::global_control& TbbThreads()
{
    static tbb::global_control s_Control(tbb::global_control::max_allowed_parallelism, kThreads);
    return s_Control;
}

void* EmptyJob(void* data) { return data; }

void BM_Kelto_JobOverhead(benchmark::State& state)
{
    JobScheduler& scheduler = Scheduler();
    for (auto _ : state)
    {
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
        for (size_t i = 0; i < kItems; ++i)
            input[i] = static_cast<float>(i % 9973) * 0.5f;
    }
};

inline void Kernel(const float* input, float* output, size_t begin, size_t end)
{
    for (size_t i = begin; i < end; ++i)
        output[i] = std::sqrt(input[i]) * 1.5f + 0.25f;
}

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
    std::vector<Slice> slices(kSlices);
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

// Keeps each run's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* what, const std::string& ours, const std::string& theirs, double perUnit,
                    const char* unit)
    {
        const auto a = m_Times.find(ours);
        const auto b = m_Times.find(theirs);
        if (a == m_Times.end() || b == m_Times.end())
            return;
        std::printf("%-28s kelto %10.2f %s   tbb %10.2f %s   ratio kelto/tbb %.2f\n", what, a->second / perUnit, unit,
                    b->second / perUnit, unit, a->second / b->second);
    }

private:
    std::map<std::string, double> m_Times;
};
} // namespace

BENCHMARK(BM_Kelto_JobOverhead)->UseRealTime();
BENCHMARK(BM_Tbb_JobOverhead)->UseRealTime();
BENCHMARK(BM_Kelto_ParallelFor1M)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tbb_ParallelFor1M)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serial_For1M)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("threads per side: %d (the submitting thread and %d workers)\n", kThreads, kThreads - 1);
    // Colours only on a terminal: the results are also kept as a text file.
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("per job (1024-job batches)", "BM_Kelto_JobOverhead/real_time", "BM_Tbb_JobOverhead/real_time",
                        kJobsPerBatch, "ns");
    reporter.PrintRatio("parallel-for over 1M items", "BM_Kelto_ParallelFor1M/real_time",
                        "BM_Tbb_ParallelFor1M/real_time", 1.0, "us");
    benchmark::Shutdown();
    return 0;
}
