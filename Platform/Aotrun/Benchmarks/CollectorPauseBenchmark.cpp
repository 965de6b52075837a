// Collection pauses with 10k, 100k and 1M live managed objects: the
// collector stopping the world against bdwgc's incremental, generational
// mode. The mode is fixed when the collector starts, so the program runs
// itself once per mode and reports both side by side.
//
// Each run builds N live objects (linked nodes, so marking follows every
// one), then measures, over three repetitions:
// - the full collection (aotrun_gc_collect) pause (their median);
// - the pauses a frame sees while the game allocates garbage: the 99.9th and
//   99.99th percentiles of the single allocations among 4 * N (at least 400k)
//   small objects a repetition, collections included, taken over all three
//   repetitions' allocations together (a percentile of one repetition's
//   tail flips between a collection and none), and the slowest of them (one
//   sample a repetition, noise on a shared machine: listed, not compared);
// - the time those allocations take in all.
#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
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

constexpr int kRepetitions = 3;
// Many rounds of few repetitions: the two modes' children then run close
// together in time, and the ratio's median has enough rounds to settle.
// Rounds go on past the first 15 while a ratio is unsteady (its percentile
// rows spread widely on a shared machine), up to 45 rounds and three times
// the first rounds' time, as the other programs' rounds do.
constexpr int kPauseRounds = 15;
constexpr int kMaximumPauseRounds = 45;

// Each measure's value in every repetition, in milliseconds (the
// percentiles: one value, over every repetition's allocations).
struct Result
{
    std::vector<double> fullCollection;
    std::vector<double> worstAllocation;
    std::vector<double> allocationP9999;
    std::vector<double> allocationP999;
    std::vector<double> allocationTotal;
};

// The median and the repetitions' coefficient of variation, as the table
// shows them.
BenchmarkReport::Result Summarise(const std::vector<double>& milliseconds)
{
    BenchmarkReport::Result result;
    double mean = 0;
    for (double value : milliseconds)
        mean += value;
    mean /= double(milliseconds.size());
    double variance = 0;
    for (double value : milliseconds)
        variance += (value - mean) * (value - mean);
    variance /= double(milliseconds.size() > 1 ? milliseconds.size() - 1 : 1);
    result.nanoseconds = Median(milliseconds) * 1e6;
    result.cvPercent = mean > 0 ? 100.0 * std::sqrt(variance) / mean : -1;
    return result;
}

Result MeasureLive(int32_t liveCount)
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

    Result result;
    const int32_t garbage = std::max(4 * liveCount, 400000);
    // Every repetition's allocation times, nanoseconds; made (and its pages
    // touched) before any timing.
    std::vector<uint32_t> samples(static_cast<size_t>(garbage) * kRepetitions);
    auto percentile = [&](double fraction) {
        const auto at = samples.begin() + ptrdiff_t(double(samples.size() - 1) * fraction);
        std::nth_element(samples.begin(), at, samples.end());
        return double(*at) / 1e6;
    };
    for (int repetition = 0; repetition < kRepetitions; ++repetition)
    {
        const Clock::time_point start = Clock::now();
        aotrun_gc_collect();
        result.fullCollection.push_back(Milliseconds(Clock::now() - start));

        const Clock::time_point churnStart = Clock::now();
        Ref<Litter> previous;
        uint32_t* const times = samples.data() + size_t(repetition) * size_t(garbage);
        for (int32_t i = 0; i < garbage; ++i)
        {
            const Clock::time_point before = Clock::now();
            Ref<Litter> litter = New<Litter>();
            const auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
            times[i] = uint32_t(std::min<int64_t>(took, UINT32_MAX));
            litter->link = previous; // short-lived chains, dropped every 64
            previous = (i & 63) ? litter : Ref<Litter>();
        }
        result.allocationTotal.push_back(Milliseconds(Clock::now() - churnStart));
        result.worstAllocation.push_back(double(*std::max_element(times, times + garbage)) / 1e6);
    }
    result.allocationP999.push_back(percentile(0.999));
    result.allocationP9999.push_back(percentile(0.9999));
    if (root.Get()->payload != liveCount - 1)
        std::fprintf(stderr, "live set corrupted\n");
    return result;
}

// The measures, in the order a child prints them.
struct Measure
{
    const char* name;
    std::vector<double> Result::*field;
};
const Measure kMeasures[] = {{"FullCollection", &Result::fullCollection},
                             {"AllocationP99.99", &Result::allocationP9999},
                             {"AllocationP99.9", &Result::allocationP999},
                             {"WorstAllocation", &Result::worstAllocation},
                             {"Allocations", &Result::allocationTotal}};

// One mode: for each live count, one line per measure: "N index v1 ... v5".
int RunMode(const char* mode)
{
    aotrun_set_collector_mode(std::strcmp(mode, "incremental") == 0 ? kAotrunCollectorIncremental
                                                                     : kAotrunCollectorStopTheWorld);
    aotrun_init("Aotrun Root Domain");
    for (int32_t liveCount : {10000, 100000, 1000000})
    {
        const Result result = MeasureLive(liveCount);
        for (size_t m = 0; m < std::size(kMeasures); ++m)
        {
            std::printf("%d %zu", liveCount, m);
            for (double value : result.*kMeasures[m].field)
                std::printf(" %.6f", value); // nanoseconds: the percentiles are a few microseconds
            std::printf("\n");
        }
    }
    return 0;
}

// The results of the three live counts in order; fewer when the run failed.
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
    int32_t lastCount = -1;
    for (size_t start = 0; start < output.size();)
    {
        const size_t end = std::min(output.find('\n', start), output.size());
        const std::string text = output.substr(start, end - start); // one line: the scans stop at its end
        const char* line = text.c_str();
        start = end + 1;
        int32_t count = 0;
        size_t measure = 0;
        int used = 0;
        if (std::sscanf(line, "%d %zu%n", &count, &measure, &used) == 2 && measure < std::size(kMeasures))
        {
            if (count != lastCount)
                results.emplace_back(), lastCount = count;
            std::vector<double>& values = results.back().*kMeasures[measure].field;
            double value = 0;
            for (const char* at = line + used; std::sscanf(at, " %lf%n", &value, &used) == 1; at += used)
                values.push_back(value);
        }
    }
    for (const Result& result : results)
        for (const Measure& measure : kMeasures)
        {
            const bool pooled = measure.field == &Result::allocationP999 || measure.field == &Result::allocationP9999;
            if ((result.*measure.field).size() != (pooled ? 1u : size_t(kRepetitions)))
                return {};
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
    // The two modes' children run in rounds, one after the other (which one
    // first alternates), so that a busy spell of the shared machine weighs on
    // both sides of a round's ratio; each child's medians are that round's
    // samples, and the ratios are the median of the rounds'.
    const char* const kCounts[] = {"10k", "100k", "1M"};
    for (size_t i = 0; i < 3; ++i)
    {
        const std::string live = kCounts[i];
        for (const Measure& measure : kMeasures)
        {
            const std::string base = std::string(measure.name) + "/" + live;
            // The slowest allocation is one sample a repetition: shown, not
            // compared.
            if (measure.field != &Result::worstAllocation)
                report.AddComparison(std::string(measure.name) + ", " + live + " live: incremental vs stop-the-world",
                                     base + "/incremental", base + "/stopTheWorld");
        }
    }
    auto allSteady = [&]() {
        for (size_t i = 0; i < 3; ++i)
            for (const Measure& measure : kMeasures)
            {
                const std::string base = std::string(measure.name) + "/" + kCounts[i];
                if (measure.field != &Result::worstAllocation &&
                    !report.RatioIsSteady(base + "/incremental", base + "/stopTheWorld"))
                    return false;
            }
        return true;
    };
    std::map<std::string, BenchmarkReport::Result> rows;
    const Clock::time_point roundsStart = Clock::now();
    double firstRounds = 0;
    int round = 0;
    for (; round < kMaximumPauseRounds; ++round)
    {
        if (round == kPauseRounds)
            firstRounds = Milliseconds(Clock::now() - roundsStart);
        if (round >= kPauseRounds && (allSteady() || Milliseconds(Clock::now() - roundsStart) > 3.0 * firstRounds))
            break;
        std::vector<Result> stopTheWorld, incremental;
        if (round % 2 == 0)
            stopTheWorld = RunChild("/proc/self/exe", "stop-the-world");
        incremental = RunChild("/proc/self/exe", "incremental");
        if (round % 2 == 1)
            stopTheWorld = RunChild("/proc/self/exe", "stop-the-world");
        if (stopTheWorld.size() != 3 || incremental.size() != 3)
        {
            std::fprintf(stderr, "a measuring run failed\n");
            return 1;
        }
        for (size_t i = 0; i < 3; ++i)
        {
            for (const Measure& measure : kMeasures)
            {
                const std::string base = std::string(measure.name) + "/" + kCounts[i];
                for (const auto& [side, result] : {std::pair{"/incremental", &incremental[i]},
                                                   std::pair{"/stopTheWorld", &stopTheWorld[i]}})
                {
                    BenchmarkReport::Result& row = rows[base + side];
                    row.samples.push_back(Summarise(result->*measure.field).nanoseconds);
                    row.rounds.push_back(round);
                    report.AddResult(base + side, row);
                }
            }
        }
    }
    for (auto& [name, row] : rows)
    {
        const BenchmarkReport::Result summary = Summarise(row.samples);
        row.nanoseconds = summary.nanoseconds / 1e6;
        row.cvPercent = summary.cvPercent;
        report.AddResult(name, row);
    }
    report.AddNote("Each mode runs in a child process of its own (the mode is fixed when the collector starts), "
                   + std::to_string(round) + " rounds of one child a mode (which one first alternates; at least " +
                   std::to_string(kPauseRounds) + ", more while a ratio was unsteady); a round's sample is its "
                   "child's median of 3 repetitions (the percentiles: over the 3 repetitions' allocations "
                   "together), a ratio the median of the rounds' ratios.");
    report.AddNote("FullCollection: one aotrun_gc_collect over N live linked objects. AllocationP99.9 and "
                   "AllocationP99.99: the 99.9th and 99.99th percentiles of the single allocations (collections "
                   "included) among 4N (at least 400k) short-lived objects a repetition, the pauses a frame sees now "
                   "and then (over a child's 3 repetitions: the 99.99th is the 120th slowest of 1.2M). Collections rarer than that show in FullCollection "
                   "and in WorstAllocation, the slowest allocation: one sample a repetition, noisy on a shared "
                   "machine, so it is listed but not compared. Allocations: those allocations in all.");
    report.AddNote("The player collects stop-the-world (kAotrunCollectorStopTheWorld): with the live sets a game "
                   "keeps (10k-100k objects) its pauses are the shorter ones and its allocation several times "
                   "faster; incremental mode pays for its dirty-page tracking on every allocation "
                   "and only shortens the worst pause once about a million objects are live.");
    return report.Finish();
}
