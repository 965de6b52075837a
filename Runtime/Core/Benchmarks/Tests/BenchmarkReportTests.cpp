// The shared benchmark report: the order of the rounds and how long they
// go on, ratios as the median of the per-round ratios, when a ratio is
// steady (not while it drifts over the rounds), the raw files
// children hand back, and the processor pins of threads that hand over.
// Nothing here depends on how long anything takes.
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> s_Calls;

void Note(benchmark::State& state, const char* name)
{
    // Google Benchmark calls a benchmark several times while it sizes the
    // iterations: one entry per call of the harness.
    if (s_Calls.empty() || s_Calls.back() != name)
        s_Calls.push_back(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(name);
}

BenchmarkReport::Result WithSamples(std::vector<double> samples, std::vector<int> rounds = {})
{
    BenchmarkReport::Result result;
    result.samples = std::move(samples);
    result.rounds = std::move(rounds);
    std::vector<double> sorted = result.samples;
    std::sort(sorted.begin(), sorted.end());
    result.nanoseconds = sorted[sorted.size() / 2];
    return result;
}

// Each round runs the two sides of a comparison one right after the other,
// ours first in even rounds and the peer first in odd ones, then what no
// comparison names; the first round runs in registration order (it learns
// the names). Every benchmark gets one sample a round, also one that reports
// only its aggregates.
TEST(BenchmarkReport, RoundsRunTheSidesTogetherInAlternateOrder)
{
    benchmark::RegisterBenchmark("Order/Ours", [](benchmark::State& state) { Note(state, "ours"); });
    benchmark::RegisterBenchmark("Order/Other", [](benchmark::State& state) { Note(state, "other"); });
    benchmark::RegisterBenchmark("Order/Peer", [](benchmark::State& state) { Note(state, "peer"); });
    // Its own repetitions, aggregates only: counted as their median each round.
    benchmark::RegisterBenchmark("Order/Aggregated", [](benchmark::State& state) { Note(state, "aggregated"); })
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    BenchmarkReport report("kelto_bench_report_test", "rounds");
    std::string program = "test", filter = "--benchmark_filter=^Order/", rounds = "--benchmark_repetitions=2",
                time = "--benchmark_min_time=0.001", shuffled = "--benchmark_enable_random_interleaving=true";
    char* argv[] = {program.data(), filter.data(), rounds.data(), time.data(), shuffled.data(), nullptr};
    int argc = 5;
    ASSERT_TRUE(report.Initialize(&argc, argv));
    EXPECT_EQ(argc, 1);
    report.AddComparison("ours vs peer", "Order/Ours", "Order/Peer");
    report.RunBenchmarks();
    // Two rounds: fewer than three add no rounds for unsteady ratios, which
    // would depend on timing.
    const std::vector<std::string> expected = {"ours", "other", "peer",  "aggregated",
                                               "peer", "ours",  "other", "aggregated"};
    EXPECT_EQ(s_Calls, expected) << "two rounds, random interleaving refused";
    for (const char* name : {"Order/Ours", "Order/Other", "Order/Peer", "Order/Aggregated"})
    {
        const BenchmarkReport::Result* result = report.Find(name);
        ASSERT_NE(result, nullptr) << name;
        EXPECT_EQ(result->samples.size(), 2u) << name;
        EXPECT_EQ(result->rounds, (std::vector<int>{0, 1})) << name;
        EXPECT_GT(result->nanoseconds, 0.0) << name;
    }
    double ratio = 0, cv = 0;
    int paired = 0;
    EXPECT_TRUE(report.Ratio("Order/Ours", "Order/Peer", &ratio, &cv, &paired));
    EXPECT_EQ(paired, 2);
    EXPECT_EQ(report.Finish(), 0);
}

TEST(BenchmarkReport, RatiosPairTheRounds)
{
    struct Case
    {
        const char* what;
        BenchmarkReport::Result ours, peer;
        double ratio;
        int paired;
    };
    BenchmarkReport::Result perItem = WithSamples({10, 40, 30});
    perItem.nanoseconds = 30.0 / 4; // a row derived per item, four items an iteration
    // While the rounds run, a result has samples and no median yet.
    BenchmarkReport::Result running = WithSamples({10, 40, 30});
    running.nanoseconds = 0;
    BenchmarkReport::Result noSamples;
    noSamples.nanoseconds = 15;
    const Case cases[] = {
        // Per round 2, 1, 3: the median is 2, where the medians' ratio is 30 / 10.
        {"per-round ratios", WithSamples({10, 40, 30}), WithSamples({5, 40, 10}), 2.0, 3},
        {"only the rounds both ran pair", WithSamples({10, 40, 30}, {0, 1, 2}), WithSamples({40, 10, 99}, {1, 2, 3}),
         2.0, 2},
        {"a derived row keeps its scale", perItem, WithSamples({5, 40, 10}), 0.5, 3},
        {"before the medians are set", running, WithSamples({5, 40, 10}), 2.0, 3},
        {"no samples: the medians' ratio", WithSamples({10, 40, 30}), noSamples, 2.0, 0},
    };
    for (const Case& c : cases)
    {
        BenchmarkReport report("kelto_bench_report_test", "ratios");
        report.AddResult("ours", c.ours);
        report.AddResult("peer", c.peer);
        double ratio = 0, cv = 0;
        int paired = -1;
        ASSERT_TRUE(report.Ratio("ours", "peer", &ratio, &cv, &paired)) << c.what;
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.what;
        EXPECT_EQ(paired, c.paired) << c.what;
        EXPECT_EQ(cv < 0, c.paired < 2) << c.what;
        EXPECT_FALSE(report.Ratio("ours", "missing", &ratio, &cv)) << c.what;
    }
}

// The ratio's 95% interval comes from the order statistics of the rounds'
// ratios: one wild round does not widen it, a spread does, and too few
// rounds give none. Steady also asks the earlier and later halves of the
// rounds to agree: the same forty ratios rising or falling by a quarter over
// the rounds keep the interval under 5% while the halves' medians lie 12-13%
// apart, as two runs made in two spells of the machine would; shuffled, the
// halves agree.
TEST(BenchmarkReport, RatioIntervalFollowsTheRounds)
{
    struct Case
    {
        const char* what;
        std::vector<double> ratios;
        double interval; // percent; -1: none
        bool steady; // whether the rounds loop would stop adding rounds
    };
    std::vector<double> rising;
    for (int i = 0; i < 40; ++i)
        rising.push_back(0.88 + 0.24 * i / 39.0);
    const std::vector<double> falling(rising.rbegin(), rising.rend());
    std::vector<double> shuffled;
    for (int i = 0; i < 40; ++i)
        shuffled.push_back(rising[size_t(i * 17 % 40)]); // 17 and 40 coprime: each value once
    // The 13th to the 28th smallest of forty: 15 steps of 0.24 / 39 about a median of 1.
    const double driftInterval = 15 * 0.24 / 39 / 2 * 100;
    const Case cases[] = {
        {"too few rounds", {1, 1, 1, 1, 1}, -1, false},
        {"steady rounds", std::vector<double>(15, 2.0), 0, true},
        // 15 rounds: the interval runs from the 3rd to the 13th smallest.
        {"one wild round", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50}, 0, true},
        {"an even spread", {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7}, 50, false},
        // No deviation around the larger cluster, yet the median could jump
        // to the other: only the interval shows it.
        {"two clusters", {1, 1, 1, 1, 1, 1, 1, 1, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3, 1.3}, 15, false},
        {"rising over the rounds", rising, driftInterval, false},
        {"falling over the rounds", falling, driftInterval, false},
        {"the same ratios shuffled", shuffled, driftInterval, true},
    };
    for (const Case& c : cases)
    {
        BenchmarkReport report("kelto_bench_report_test", "interval");
        report.AddResult("ours", WithSamples(c.ratios));
        report.AddResult("peer", WithSamples(std::vector<double>(c.ratios.size(), 1.0)));
        double ratio = 0, cv = 0, interval = 0;
        int paired = 0;
        ASSERT_TRUE(report.Ratio("ours", "peer", &ratio, &cv, &paired, &interval)) << c.what;
        EXPECT_NEAR(interval, c.interval, 1e-9) << c.what;
        EXPECT_EQ(report.RatioIsSteady("ours", "peer"), c.steady) << c.what;
    }
    BenchmarkReport empty("kelto_bench_report_test", "no sides");
    EXPECT_FALSE(empty.RatioIsSteady("ours", "peer"));
}

// Rounds of every benchmark go on to the minimum count however long they
// take, then, unless a count was asked for, until they have lasted 15 s, and
// never past 81.
TEST(BenchmarkReport, RoundsOfEveryBenchmarkLastTheirMinimumTime)
{
    struct Case
    {
        const char* what;
        int done, minimum;
        bool asked;
        double seconds;
        bool more;
    };
    const Case cases[] = {
        {"the first round", 0, 15, false, 0.0, true},
        {"under the count, long past 15 s", 14, 15, false, 100.0, true},
        {"the count reached in 3 s", 15, 15, false, 3.0, true},
        {"the count reached after 15 s", 15, 15, false, 15.5, false},
        {"81 short rounds", 81, 15, false, 3.0, false},
        {"an asked count reached early", 2, 2, true, 0.1, false},
        {"under an asked count", 1, 2, true, 100.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BenchmarkReport::WantsRoundOfAll(c.done, c.minimum, c.asked, c.seconds), c.more) << c.what;
}

// A pinned thread runs on the indexed processor of those the program
// started on (wrapping past the last) and gets all of them back after.
TEST(BenchmarkReport, PinsHoldOneStartProcessorAndGiveThemBack)
{
    const std::vector<int> start = BenchmarkStartProcessors();
    ASSERT_FALSE(start.empty());
    auto processorsOfThisThread = [] {
        std::vector<int> processors;
        cpu_set_t set;
        CPU_ZERO(&set);
        pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
        for (int processor = 0; processor < CPU_SETSIZE; ++processor)
            if (CPU_ISSET(processor, &set))
                processors.push_back(processor);
        return processors;
    };
    for (int index : {0, 1, int(start.size()), int(start.size()) + 1})
    {
        std::thread([&] {
            {
                const ScopedProcessorPin pin(index);
                EXPECT_EQ(pin.GetProcessor(), start[size_t(index) % start.size()]) << index;
                EXPECT_EQ(processorsOfThisThread(), std::vector<int>{pin.GetProcessor()}) << index;
                EXPECT_EQ(sched_getcpu(), pin.GetProcessor()) << index;
            }
            EXPECT_EQ(processorsOfThisThread(), start) << index;
        }).join();
    }
    EXPECT_EQ(ScopedProcessorPin(-1).GetProcessor(), -1);
}

// A child's raw file: samples (round:ns) are optional, so older files read.
TEST(BenchmarkReport, RawFilesCarryTheSamples)
{
    char path[] = "/tmp/kelto-bench-report-test-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    FILE* file = std::fopen(path, "w");
    ASSERT_NE(file, nullptr);
    std::fputs("A/1\t20\t0\t0\t5\t0:10,1:20,3:30\nB/1\t7\t1e6\t0\t-1\nbroken line\n", file);
    std::fclose(file);
    BenchmarkReport report("kelto_bench_report_test", "raw");
    ASSERT_TRUE(report.ReadRawResults(
        path, [](const std::string& name, void*) { return name == "B/1" ? std::string("B@child") : name; }, nullptr));
    std::remove(path);
    const BenchmarkReport::Result* a = report.Find("A/1");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nanoseconds, 20);
    EXPECT_EQ(a->cvPercent, 5);
    EXPECT_EQ(a->samples, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(a->rounds, (std::vector<int>{0, 1, 3}));
    const BenchmarkReport::Result* b = report.Find("B@child");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->itemsPerSecond, 1e6);
    EXPECT_TRUE(b->samples.empty());
    EXPECT_EQ(report.Find("broken line"), nullptr);
    EXPECT_FALSE(report.ReadRawResults("/nonexistent/raw.txt", nullptr, nullptr));
}
} // namespace
