// The player's start on make run's data, as a user starts it: the data
// folder (default resources and the sample scene) is built once with the
// data builder, then kelto-player is run
// headless for one frame and its wall time and peak memory are measured per
// run. A trivial program (/bin/true) started the same way shows how much of
// that is the machine's own cost of starting a process.
#include "BenchProcess.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
std::string s_DataFolder;
using Usage = ProcessRun;
std::vector<Usage> s_Usage[2]; // player, trivial program

void Start(benchmark::State& state, const std::vector<std::string>& command, int which)
{
    for (auto _ : state)
    {
        Usage usage;
        if (!RunProcess(command, &usage))
        {
            state.SkipWithError(("failed: " + command[0]).c_str());
            break;
        }
        s_Usage[which].push_back(usage);
    }
}

void BM_PlayerStartup(benchmark::State& state)
{
    Start(state, {KELTO_PLAYER_PATH, "--data", s_DataFolder, "--headless", "--frames", "1"}, 0);
}

void BM_TrivialProcess(benchmark::State& state) { Start(state, {"/bin/true"}, 1); }

long Median(const std::vector<Usage>& usages, long Usage::*field)
{
    std::vector<long> values;
    for (const Usage& usage : usages)
        values.push_back(usage.*field);
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
} // namespace

BENCHMARK(BM_PlayerStartup)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9);
BENCHMARK(BM_TrivialProcess)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(9);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_startup", "kelto-player's start on the sample data (headless, one frame)");
    if (!report.Initialize(&argc, argv))
        return 1;
    char folder[] = "/tmp/kelto-bench-startup-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    s_DataFolder = std::string(folder) + "/Data";
    std::vector<std::string> build = {KELTO_DATABUILD_PATH, "--out", s_DataFolder};
    for (const char* description : {KELTO_SAMPLE_DESCRIPTIONS})
        build.push_back(description);
    if (!RunProcess(build, nullptr))
    {
        std::fprintf(stderr, "kelto_bench_startup: the data builder failed\n");
        return 1;
    }
    report.AddComparison("player start vs a trivial process start", "BM_PlayerStartup", "BM_TrivialProcess");
    report.RunBenchmarks();
    report.AddNote("Peak memory (maximum resident set, median of the runs): player " +
                   std::to_string(Median(s_Usage[0], &Usage::peakKilobytes)) + " KB, trivial process " +
                   std::to_string(Median(s_Usage[1], &Usage::peakKilobytes)) + " KB.");
    report.AddNote("Processor time (user + system of all threads, median of the runs): player " +
                   std::to_string(Median(s_Usage[0], &Usage::cpuMicroseconds) / 1000) + " ms, trivial process " +
                   std::to_string(Median(s_Usage[1], &Usage::cpuMicroseconds) / 1000) + " ms.");
    report.AddNote("A run: fork, exec kelto-player --data <make run's data> --headless --frames 1, wait for its exit "
                   "(start-up, one frame, shut-down). The ratio is not a goal: it shows the machine's share.");
    const int status = report.Finish();
    RunProcess({"/bin/rm", "-rf", folder}, nullptr);
    return status;
}
