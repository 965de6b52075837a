// Collection pauses with 10k, 100k and 1M live managed objects: the
// collector stopping the world against bdwgc's incremental, generational
// mode. The mode is fixed when the collector starts, so the program runs
// itself once per mode and reports both side by side.
//
// Each run builds N live objects (linked nodes, so marking follows every
// one), then measures, as medians of five repetitions:
// - the full collection (aotrun_gc_collect) pause;
// - the pauses a frame sees while the game allocates garbage: the 99.99th
//   percentile and the slowest of the single allocations among 4 * N (at
//   least 400k) small objects, collections included (one slowest sample is
//   noise on a shared machine; the percentile is the figure to compare);
// - the time those allocations take in all.
#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace BenchPause
{
using namespace Aotrun;

class Node : public System::Object
{
    KELTO_MANAGED_CLASS(Node, System::Object)
    KELTO_FIELD(public, Ref<Node>, next);
    KELTO_FIELD(public, int32_t, payload);
};

class Litter : public System::Object
{
    KELTO_MANAGED_CLASS(Litter, System::Object)
    KELTO_FIELD(public, Ref<System::Object>, link);
    KELTO_FIELD(public, float, x);
};
} // namespace BenchPause

KELTO_REGISTER_CLASS(BenchPause::Node, "AotrunBench", "BenchPause", "Node") {}
KELTO_REGISTER_CLASS(BenchPause::Litter, "AotrunBench", "BenchPause", "Litter") {}

namespace
{
using namespace BenchPause;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Result
{
    double fullCollection;
    double worstAllocation;
    double allocationP9999;
    double allocationTotal;
};

Result Measure(int32_t liveCount)
{
    // The live set: one chain reachable from a handle.
    Handle<Node> root;
    {
        Ref<Node> head;
        for (int32_t i = 0; i < liveCount; ++i)
        {
            Ref<Node> node = New<Node>();
            node->payload = i;
            node->next = head;
            head = node;
        }
        root = Handle<Node>(head);
    }
    aotrun_gc_collect();

    std::vector<double> full;
    std::vector<double> worst;
    std::vector<double> p9999;
    std::vector<double> total;
    const int32_t garbage = std::max(4 * liveCount, 400000);
    std::vector<Clock::duration> samples(static_cast<size_t>(garbage)); // made before any timing
    for (int repetition = 0; repetition < 5; ++repetition)
    {
        const Clock::time_point start = Clock::now();
        aotrun_gc_collect();
        full.push_back(Milliseconds(Clock::now() - start));

        const Clock::time_point churnStart = Clock::now();
        Ref<Litter> previous;
        for (int32_t i = 0; i < garbage; ++i)
        {
            const Clock::time_point before = Clock::now();
            Ref<Litter> litter = New<Litter>();
            samples[size_t(i)] = Clock::now() - before;
            litter->link = previous; // short-lived chains, dropped every 64
            previous = (i & 63) ? litter : Ref<Litter>();
        }
        total.push_back(Milliseconds(Clock::now() - churnStart));
        const auto percentile = samples.begin() + ptrdiff_t(double(samples.size() - 1) * 0.9999);
        std::nth_element(samples.begin(), percentile, samples.end());
        p9999.push_back(Milliseconds(*percentile));
        worst.push_back(Milliseconds(*std::max_element(percentile, samples.end())));
    }
    if (root.Get()->payload != liveCount - 1)
        std::fprintf(stderr, "live set corrupted\n");
    return Result{Median(full), Median(worst), Median(p9999), Median(total)};
}

// One mode: prints "N full worst total" lines.
int RunMode(const char* mode)
{
    aotrun_set_collector_mode(std::strcmp(mode, "incremental") == 0 ? kAotrunCollectorIncremental
                                                                     : kAotrunCollectorStopTheWorld);
    aotrun_init("Aotrun Root Domain");
    for (int32_t liveCount : {10000, 100000, 1000000})
    {
        const Result result = Measure(liveCount);
        std::printf("%d %.3f %.3f %.4f %.1f\n", liveCount, result.fullCollection, result.worstAllocation,
                    result.allocationP9999, result.allocationTotal);
    }
    return 0;
}

std::vector<Result> RunChild(const char* self, const char* mode)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string modeArgument = std::string("--mode=") + mode;
    char* arguments[] = {const_cast<char*>(self), modeArgument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof(buffer))) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    std::vector<Result> results;
    int32_t count = 0;
    Result result{};
    for (const char* line = output.c_str(); *line;)
    {
        if (std::sscanf(line, "%d %lf %lf %lf %lf", &count, &result.fullCollection, &result.worstAllocation,
                        &result.allocationP9999, &result.allocationTotal) == 5)
            results.push_back(result);
        const char* end = std::strchr(line, '\n');
        line = end ? end + 1 : line + std::strlen(line);
    }
    return results;
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--mode=", 7) == 0)
            return RunMode(argv[i] + 7);

    BenchmarkReport report("kelto_bench_aotrun_pause",
                           "collection pauses: stop-the-world against bdwgc's incremental, generational mode");
    if (!report.Initialize(&argc, argv))
        return 1;
    const std::vector<Result> stopTheWorld = RunChild("/proc/self/exe", "stop-the-world");
    const std::vector<Result> incremental = RunChild("/proc/self/exe", "incremental");
    if (stopTheWorld.size() != 3 || incremental.size() != 3)
    {
        std::fprintf(stderr, "a measuring run failed\n");
        return 1;
    }
    const char* const kCounts[] = {"10k", "100k", "1M"};
    auto add = [&](const std::string& name, double milliseconds) {
        BenchmarkReport::Result result;
        result.nanoseconds = milliseconds * 1e6;
        report.AddResult(name, result);
    };
    for (size_t i = 0; i < 3; ++i)
    {
        const std::string live = kCounts[i];
        const struct
        {
            const char* measure;
            double Result::*field;
        } kMeasures[] = {{"FullCollection", &Result::fullCollection},
                         {"AllocationP99.99", &Result::allocationP9999},
                         {"WorstAllocation", &Result::worstAllocation},
                         {"Allocations", &Result::allocationTotal}};
        for (const auto& measure : kMeasures)
        {
            const std::string base = std::string(measure.measure) + "/" + live;
            add(base + "/incremental", incremental[i].*measure.field);
            add(base + "/stopTheWorld", stopTheWorld[i].*measure.field);
            report.AddComparison(std::string(measure.measure) + ", " + live + " live: incremental vs stop-the-world",
                                 base + "/incremental", base + "/stopTheWorld");
        }
    }
    report.AddNote("Each mode runs in a child process of its own (the mode is fixed when the collector starts); "
                   "medians of 5 repetitions.");
    report.AddNote("FullCollection: one aotrun_gc_collect over N live linked objects. AllocationP99.99: the 99.99th "
                   "percentile of the single allocations (collections included) among 4N (at least 400k) "
                   "short-lived objects, the pause a frame sees now and then; collections rarer than that show in "
                   "WorstAllocation, the slowest of them (one sample, noisy on a shared machine), and in "
                   "FullCollection. Allocations: those allocations in all.");
    report.AddNote("The player collects stop-the-world (kAotrunCollectorStopTheWorld): with the live sets a game "
                   "keeps (10k-100k objects) its pauses are the shorter ones and its allocation several times "
                   "faster; incremental mode pays for its dirty-page tracking on every allocation "
                   "and only shortens the worst pause once about a million objects are live.");
    return report.Finish();
}
