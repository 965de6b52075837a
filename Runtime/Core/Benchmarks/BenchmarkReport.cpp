#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include "Runtime/Core/Jobs/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <pthread.h>
#include <sched.h>
#include <sstream>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <regex>
#include <set>
#include <thread>
#include <unistd.h>

#ifndef KELTO_BENCH_BUILD
#define KELTO_BENCH_BUILD "unknown"
#endif

namespace
{
// Many short rounds rather than a few long ones: the two sides of a ratio
// then run closer together in time, so a change of the machine's load falls
// on both, and the median of the per-round ratios has more rounds to settle.
constexpr int kMinimumRounds = 15;
constexpr int kMaximumRounds = 81;
// The median's standard error, as a fraction of it, and half its 95%
// interval, in percent, below which a ratio is steady: two runs then differ
// by more than 10% about once in a hundred. Both, because rounds that fall
// in two clusters (a side's code fast in some and slow in others) give a
// small deviation around the larger cluster while the median can still jump
// to the other, which only the interval's order statistics show.
constexpr double kSteadyStandardError = 0.025;
constexpr double kSteadyIntervalPercent = 5.0;
// The shared machine has spells of some seconds in which memory-bound code
// slows by up to 60% and code in the caches by a fifth, so a ratio of the two
// moves with them although each round pairs its sides. A run shorter than a
// spell can sit wholly in one; the rounds therefore last at least this long,
// and a ratio whose earlier and later rounds differ as two runs must not
// (by more than 10%) is not steady yet.
constexpr double kMinimumSpanSeconds = 15.0;
constexpr double kSteadyHalvesPercent = 10.0;
constexpr const char kDefaultMinTime[] = "--benchmark_min_time=0.05";

double ToNanoseconds(benchmark::TimeUnit unit)
{
    switch (unit)
    {
    case benchmark::kSecond: return 1e9;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kMicrosecond: return 1e3;
    default: return 1.0;
    }
}

std::string KeyOf(const benchmark::BenchmarkReporter::Run& run)
{
    std::string key = run.run_name.function_name;
    if (!run.run_name.args.empty())
        key += "/" + run.run_name.args;
    if (!run.run_name.threads.empty())
        key += "/" + run.run_name.threads;
    return key;
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

std::string ReadFirstLine(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The 1, 5 and 15 minute load averages.
std::string LoadAverage()
{
    std::istringstream fields(ReadFirstLine("/proc/loadavg"));
    std::string one, five, fifteen;
    fields >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string CpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
    {
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    }
    return "unknown processor";
}

// Whether the process runs with a fixed address layout (make bench and
// scripts/bench-pair start the programs so): with a random one, a map's or a
// buffer's place in the caches differs from run to run while staying the
// same for every round of one run, which the rounds cannot show.
bool AddressLayoutFixed()
{
    const int current = personality(0xffffffff);
    return current != -1 && (current & ADDR_NO_RANDOMIZE);
}

std::string MachineLine()
{
    utsname names{};
    uname(&names);
    // The scheduling priority tells whether other work on the same
    // processors could take their time (make bench raises it when allowed).
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, 0);
    char text[512];
    std::snprintf(text, sizeof(text),
                  "machine: %s, %u hardware threads (%d usable), %s %s %s, nice %d, address layout %s, load "
                  "average %s",
                  CpuModel().c_str(), std::thread::hardware_concurrency(), static_cast<int>(GetProcessorCount()),
                  names.sysname, names.release, names.machine, errno ? 0 : niceness,
                  AddressLayoutFixed() ? "fixed" : "random", LoadAverage().c_str());
    return text;
}

std::string DateLine()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof(text), "date: %Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

bool MakeFolders(const std::string& path)
{
    for (size_t at = 1; at <= path.size(); ++at)
    {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string prefix = path.substr(0, at);
        if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string FormatTime(double nanoseconds)
{
    char text[32];
    if (nanoseconds >= 1e9)
        std::snprintf(text, sizeof(text), "%.3f s", nanoseconds / 1e9);
    else if (nanoseconds >= 1e6)
        std::snprintf(text, sizeof(text), "%.3f ms", nanoseconds / 1e6);
    else if (nanoseconds >= 1e3)
        std::snprintf(text, sizeof(text), "%.3f us", nanoseconds / 1e3);
    else
        std::snprintf(text, sizeof(text), "%.2f ns", nanoseconds);
    return text;
}

std::string FormatRate(double perSecond, const char* unit)
{
    char text[48];
    if (perSecond >= 1e9)
        std::snprintf(text, sizeof(text), "%.2f G%s/s", perSecond / 1e9, unit);
    else if (perSecond >= 1e6)
        std::snprintf(text, sizeof(text), "%.2f M%s/s", perSecond / 1e6, unit);
    else if (perSecond >= 1e3)
        std::snprintf(text, sizeof(text), "%.2f k%s/s", perSecond / 1e3, unit);
    else
        std::snprintf(text, sizeof(text), "%.2f %s/s", perSecond, unit);
    return text;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Standard deviation / mean in percent; -1 for fewer than two values.
double CvPercent(const std::vector<double>& values)
{
    if (values.size() < 2)
        return -1.0;
    double sum = 0.0;
    for (double value : values)
        sum += value;
    const double mean = sum / double(values.size());
    double squares = 0.0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    return mean > 0 ? std::sqrt(squares / double(values.size() - 1)) / mean * 100.0 : -1.0;
}

// The median's standard error as a fraction of it, from the median absolute
// deviation (robust to the odd slow round a shared machine gives).
double MedianStandardError(const std::vector<double>& values)
{
    if (values.size() < 3)
        return 1.0;
    const double median = Median(values);
    std::vector<double> deviations;
    for (double value : values)
        deviations.push_back(std::fabs(value - median));
    const double sigma = 1.4826 * Median(deviations);
    return median > 0 ? 1.2533 * sigma / std::sqrt(double(values.size())) / median : 1.0;
}

// Half the width of the median's 95% confidence interval, in percent of the
// median: from the order statistics, so it assumes nothing about the shape
// of the spread (a shared machine gives skewed, bimodal ones). -1 when there
// are too few values for one.
double MedianIntervalPercent(std::vector<double> values)
{
    const int n = int(values.size());
    if (n < 6)
        return -1.0;
    std::sort(values.begin(), values.end());
    const double half = 0.98 * std::sqrt(double(n));
    const int low = std::max(0, int(std::floor(n / 2.0 - half)) - 1);
    const int high = std::min(n - 1, int(std::ceil(1.0 + n / 2.0 + half)) - 1);
    const double median = Median(values);
    return median > 0 ? (values[size_t(high)] - values[size_t(low)]) / 2.0 / median * 100.0 : -1.0;
}

// How far the median of the later half of the values (in round order) lies
// from that of the earlier half, in percent of the earlier; 0 for fewer than
// eight values, too few to tell a drift from the spread.
double HalvesApartPercent(const std::vector<double>& values)
{
    if (values.size() < 8)
        return 0.0;
    const size_t half = values.size() / 2;
    const double earlier = Median(std::vector<double>(values.begin(), values.begin() + half));
    const double later = Median(std::vector<double>(values.end() - half, values.end()));
    return earlier > 0 ? std::fabs(later / earlier - 1.0) * 100.0 : 0.0;
}

std::string EscapeRegex(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        if (std::strchr(".^$|()[]{}*+?\\", c))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// What one benchmark gave in one round.
struct RoundRun
{
    double nanoseconds = 0;
    double itemsPerSecond = 0;
    double bytesPerSecond = 0;
};

// Keeps every repetition's run of one call by name; prints them the way
// Google Benchmark does only while echo is on, and the context only once.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    bool ReportContext(const Context& context) override
    {
        if (m_ContextShown)
            return true;
        m_ContextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
        {
            // A benchmark set to report its aggregates only gives its median.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            if (median && call.count(KeyOf(run)))
                continue;
            shown.push_back(run);
            const std::string key = KeyOf(run);
            if (run.error_occurred)
            {
                errors[key] = run.error_message;
                continue;
            }
            RoundRun result;
            result.nanoseconds = run.GetAdjustedRealTime() * ToNanoseconds(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            result.itemsPerSecond = items == run.counters.end() ? 0.0 : static_cast<double>(items->second.value);
            const auto bytes = run.counters.find("bytes_per_second");
            result.bytesPerSecond = bytes == run.counters.end() ? 0.0 : static_cast<double>(bytes->second.value);
            call[key].push_back(result);
        }
        if (echo && !shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    bool echo = true;
    std::map<std::string, std::vector<RoundRun>> call; // runs of the current call by name
    std::map<std::string, std::string> errors;

private:
    bool m_ContextShown = false;
};

struct Comparison
{
    std::string label;
    std::string ours;
    std::string peer;
    double goal;
};
} // namespace

struct BenchmarkReport::Impl
{
    std::string program;
    std::string title;
    std::string resultsFolder;
    std::string rawOut;
    std::vector<std::string> arguments; // storage for the argv handed to Google Benchmark
    std::map<std::string, Result> results; // by name, which is also the table's order
    std::vector<Comparison> comparisons;
    std::vector<std::string> notes;
    std::string startDate;
    std::string machine;
    int minimumRounds = kMinimumRounds;
    bool roundsAsked = false; // --benchmark_repetitions given
    int roundsRun = 0;
    // Per name: items/s and bytes/s of each round, for the median rates.
    std::map<std::string, std::vector<RoundRun>> rates;
};

BenchmarkReport::BenchmarkReport(const char* program, const char* title) : m_Impl(new Impl)
{
    m_Impl->program = program;
    m_Impl->title = title;
}

BenchmarkReport::~BenchmarkReport() { delete m_Impl; }

bool BenchmarkReport::Initialize(int* argc, char** argv)
{
    bool minTime = false;
    std::vector<char*> kept;
    for (int i = 0; i < *argc; ++i)
    {
        const char* argument = argv[i];
        if (i > 0 && StartsWith(argument, "--kelto_results_dir="))
        {
            m_Impl->resultsFolder = argument + std::strlen("--kelto_results_dir=");
            continue;
        }
        if (i > 0 && StartsWith(argument, "--kelto_raw_out="))
        {
            m_Impl->rawOut = argument + std::strlen("--kelto_raw_out=");
            continue;
        }
        if (i > 0 && StartsWith(argument, "--benchmark_repetitions="))
        {
            // The rounds' minimum: each round runs a benchmark once.
            m_Impl->minimumRounds = std::max(1, std::atoi(argument + std::strlen("--benchmark_repetitions=")));
            m_Impl->roundsAsked = true;
            continue;
        }
        // The rounds order the repetitions; these would reorder or drop them.
        if (i > 0 && (StartsWith(argument, "--benchmark_enable_random_interleaving") ||
                      StartsWith(argument, "--benchmark_report_aggregates_only") ||
                      StartsWith(argument, "--benchmark_display_aggregates_only")))
            continue;
        minTime = minTime || StartsWith(argument, "--benchmark_min_time");
        kept.push_back(argv[i]);
    }
    // Google Benchmark keeps pointers into argv: the added defaults live in
    // this object, which outlives Run.
    m_Impl->arguments.reserve(1);
    if (!minTime)
        m_Impl->arguments.push_back(kDefaultMinTime);
    std::vector<char*> full(kept.begin(), kept.begin() + std::min<size_t>(1, kept.size()));
    for (std::string& added : m_Impl->arguments)
        full.push_back(added.data());
    full.insert(full.end(), kept.begin() + std::min<size_t>(1, kept.size()), kept.end());
    int count = static_cast<int>(full.size());
    full.push_back(nullptr);
    benchmark::Initialize(&count, full.data());
    if (benchmark::ReportUnrecognizedArguments(count, full.data()))
        return false;
    // argv keeps only the program name: every option has been consumed.
    *argc = std::min(*argc, 1);
    m_Impl->startDate = DateLine();
    m_Impl->machine = MachineLine();
    BenchmarkStartProcessors();
    return true;
}

void BenchmarkReport::AddComparison(const std::string& label, const std::string& ours, const std::string& peer,
                                    double goal)
{
    m_Impl->comparisons.push_back({label, ours, peer, goal});
}

void BenchmarkReport::AddNote(const std::string& line) { m_Impl->notes.push_back(line); }

void BenchmarkReport::AddResult(const std::string& name, const Result& result) { m_Impl->results[name] = result; }

const BenchmarkReport::Result* BenchmarkReport::Find(const std::string& name) const
{
    const auto found = m_Impl->results.find(name);
    return found == m_Impl->results.end() ? nullptr : &found->second;
}

bool BenchmarkReport::HasResultContaining(const std::string& part) const
{
    for (const auto& entry : m_Impl->results)
    {
        if (entry.first.find(part) != std::string::npos)
            return true;
    }
    return false;
}

bool BenchmarkReport::IsRawRun() const { return !m_Impl->rawOut.empty(); }
const std::string& BenchmarkReport::GetResultsFolder() const { return m_Impl->resultsFolder; }

bool BenchmarkReport::ReadRawResults(const std::string& path, std::string (*rename)(const std::string&, void*),
                                     void* context)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream fields(line);
        std::string name;
        Result result;
        if (!std::getline(fields, name, '\t') ||
            !(fields >> result.nanoseconds >> result.itemsPerSecond >> result.bytesPerSecond >> result.cvPercent))
            continue;
        // Optional: the samples, comma-separated, each "round:nanoseconds".
        std::string samples;
        if (fields >> samples)
        {
            std::istringstream list(samples);
            std::string sample;
            while (std::getline(list, sample, ','))
            {
                const size_t colon = sample.find(':');
                if (colon == std::string::npos)
                    continue;
                result.rounds.push_back(std::atoi(sample.c_str()));
                result.samples.push_back(std::atof(sample.c_str() + colon + 1));
            }
        }
        const std::string renamed = rename ? rename(name, context) : name;
        if (!renamed.empty())
            AddResult(renamed, result);
    }
    return true;
}

int BenchmarkReport::Run()
{
    RunBenchmarks();
    return Finish();
}

namespace benchmark
{
// Google Benchmark's own flags (exported by the library), set per call so
// that each call runs one repetition of one benchmark, nothing shuffled.
extern bool FLAGS_benchmark_list_tests;
extern int32_t FLAGS_benchmark_repetitions;
extern bool FLAGS_benchmark_enable_random_interleaving;
extern bool FLAGS_benchmark_report_aggregates_only;
extern bool FLAGS_benchmark_display_aggregates_only;
} // namespace benchmark

void BenchmarkReport::RunBenchmarks()
{
    // --benchmark_list_tests only lists, as Google Benchmark does.
    if (benchmark::FLAGS_benchmark_list_tests)
    {
        benchmark::RunSpecifiedBenchmarks();
        return;
    }
    // The selected benchmarks' full names, in registration order.
    std::vector<std::string> names;
    {
        std::ostringstream listed;
        benchmark::ConsoleReporter lister;
        lister.SetOutputStream(&listed);
        lister.SetErrorStream(&listed);
        benchmark::FLAGS_benchmark_list_tests = true;
        benchmark::RunSpecifiedBenchmarks(&lister);
        benchmark::FLAGS_benchmark_list_tests = false;
        std::istringstream lines(listed.str());
        std::string line;
        while (std::getline(lines, line))
        {
            if (!line.empty())
                names.push_back(line);
        }
    }
    if (names.empty())
        return;
    benchmark::FLAGS_benchmark_repetitions = 1;
    benchmark::FLAGS_benchmark_enable_random_interleaving = false;
    benchmark::FLAGS_benchmark_report_aggregates_only = false;
    benchmark::FLAGS_benchmark_display_aggregates_only = false;

    // Report names ("BM_X/8") are known only once a benchmark has run; a
    // full name ("BM_X/8/min_time:0.200/real_time") maps to one.
    std::map<std::string, std::string> keyOfName;
    RecordingReporter reporter;
    std::set<std::string> failed;
    auto runOnce = [&](const std::string& name, int round) {
        if (failed.count(name))
            return;
        reporter.call.clear();
        benchmark::RunSpecifiedBenchmarks(&reporter, "^" + EscapeRegex(name) + "$");
        if (reporter.call.empty())
        {
            failed.insert(name);
            return;
        }
        for (auto& [key, runs] : reporter.call)
        {
            keyOfName[name] = key;
            std::vector<double> times, items, bytes;
            for (const RoundRun& run : runs)
            {
                times.push_back(run.nanoseconds);
                items.push_back(run.itemsPerSecond);
                bytes.push_back(run.bytesPerSecond);
            }
            Result& result = m_Impl->results[key];
            result.samples.push_back(Median(times));
            result.rounds.push_back(round);
            m_Impl->rates[key].push_back({0.0, Median(items), Median(bytes)});
        }
    };

    // A round's order: the two sides of each comparison next to each other,
    // ours first in even rounds and the peer first in odd ones (so neither
    // side always inherits the caches and clock the other left), then
    // whatever no comparison names.
    auto roundOrder = [&](const std::set<std::string>* only, int round) {
        std::vector<std::string> order;
        std::set<std::string> placed;
        auto place = [&](const std::string& key) {
            for (const std::string& name : names)
            {
                const auto known = keyOfName.find(name);
                const bool matches = known != keyOfName.end() ? known->second == key : false;
                if (matches && placed.insert(name).second && (!only || only->count(name)))
                    order.push_back(name);
            }
        };
        for (const Comparison& comparison : m_Impl->comparisons)
        {
            place(round % 2 ? comparison.peer : comparison.ours);
            place(round % 2 ? comparison.ours : comparison.peer);
        }
        for (const std::string& name : names)
        {
            if (placed.insert(name).second && (!only || only->count(name)))
                order.push_back(name);
        }
        return order;
    };

    const auto start = std::chrono::steady_clock::now();
    int round = 0;
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    for (; WantsRoundOfAll(round, m_Impl->minimumRounds, m_Impl->roundsAsked, elapsed()); ++round)
    {
        reporter.echo = round == 0;
        if (round == 1)
            std::printf("rounds (each runs every benchmark once):");
        if (round > 0)
        {
            std::printf(" %d", round + 1);
            std::fflush(stdout);
        }
        // The first round learns the report names, so it runs in listed order.
        for (const std::string& name : round == 0 ? names : roundOrder(nullptr, round))
            runOnce(name, round);
    }
    // More rounds for the comparisons whose ratio is not yet steady, while
    // they cost no more than twice what the program's first rounds did.
    const double firstRounds = elapsed();
    while (round < kMaximumRounds && m_Impl->minimumRounds >= 3)
    {
        std::set<std::string> unsteady;
        for (const Comparison& comparison : m_Impl->comparisons)
        {
            std::vector<double> ratios;
            if (!PairedRatios(comparison.ours, comparison.peer, &ratios) ||
                RatioIsSteady(comparison.ours, comparison.peer))
                continue;
            for (const auto& [name, key] : keyOfName)
            {
                if (key == comparison.ours || key == comparison.peer)
                    unsteady.insert(name);
            }
        }
        if (unsteady.empty() || elapsed() > 3.0 * firstRounds)
            break;
        std::printf(" +%d", round + 1);
        std::fflush(stdout);
        for (const std::string& name : roundOrder(&unsteady, round))
            runOnce(name, round);
        ++round;
    }
    std::printf("\n");
    m_Impl->roundsRun = round;
    for (const auto& [key, message] : reporter.errors)
        m_Impl->notes.push_back("error in " + key + ": " + message);

    for (auto& [key, result] : m_Impl->results)
    {
        const auto rates = m_Impl->rates.find(key);
        if (rates == m_Impl->rates.end())
            continue;
        std::vector<double> items, bytes;
        for (const RoundRun& run : rates->second)
        {
            items.push_back(run.itemsPerSecond);
            bytes.push_back(run.bytesPerSecond);
        }
        result.nanoseconds = Median(result.samples);
        result.itemsPerSecond = Median(items);
        result.bytesPerSecond = Median(bytes);
        result.cvPercent = CvPercent(result.samples);
    }
}

bool BenchmarkReport::PairedRatios(const std::string& ours, const std::string& peer, std::vector<double>* ratios) const
{
    const Result* a = Find(ours);
    const Result* b = Find(peer);
    if (!a || !b || a->samples.empty() || b->samples.empty())
        return false;
    // Samples are scaled to their result's median, so that a result derived
    // from another (per item instead of per iteration) keeps its ratio; while
    // the rounds run, the median is not yet set.
    const double medianA = Median(a->samples), medianB = Median(b->samples);
    if (medianA <= 0 || medianB <= 0)
        return false;
    const double scaleA = a->nanoseconds > 0 ? a->nanoseconds / medianA : 1.0;
    const double scaleB = b->nanoseconds > 0 ? b->nanoseconds / medianB : 1.0;
    std::map<int, double> peerByRound;
    for (size_t i = 0; i < b->samples.size(); ++i)
        peerByRound[b->rounds.empty() ? int(i) : b->rounds[i]] = b->samples[i] * scaleB;
    ratios->clear();
    for (size_t i = 0; i < a->samples.size(); ++i)
    {
        const auto found = peerByRound.find(a->rounds.empty() ? int(i) : a->rounds[i]);
        if (found != peerByRound.end() && found->second > 0)
            ratios->push_back(a->samples[i] * scaleA / found->second);
    }
    return !ratios->empty();
}

bool BenchmarkReport::WantsRoundOfAll(int done, int minimumRounds, bool roundsAsked, double seconds)
{
    if (done < minimumRounds)
        return true;
    return !roundsAsked && done < kMaximumRounds && seconds < kMinimumSpanSeconds;
}

bool BenchmarkReport::RatioIsSteady(const std::string& ours, const std::string& peer) const
{
    std::vector<double> ratios;
    if (!PairedRatios(ours, peer, &ratios))
        return false;
    const double interval = MedianIntervalPercent(ratios);
    return MedianStandardError(ratios) <= kSteadyStandardError && interval >= 0 &&
           interval <= kSteadyIntervalPercent && HalvesApartPercent(ratios) <= kSteadyHalvesPercent;
}

bool BenchmarkReport::Ratio(const std::string& ours, const std::string& peer, double* ratio, double* cvPercent,
                            int* rounds, double* intervalPercent) const
{
    std::vector<double> ratios;
    if (intervalPercent)
        *intervalPercent = -1.0;
    if (PairedRatios(ours, peer, &ratios))
    {
        *ratio = Median(ratios);
        *cvPercent = CvPercent(ratios);
        if (rounds)
            *rounds = int(ratios.size());
        if (intervalPercent)
            *intervalPercent = MedianIntervalPercent(ratios);
        return true;
    }
    const Result* a = Find(ours);
    const Result* b = Find(peer);
    if (!a || !b || b->nanoseconds <= 0)
        return false;
    *ratio = a->nanoseconds / b->nanoseconds;
    *cvPercent = -1.0;
    if (rounds)
        *rounds = 0;
    return true;
}

int BenchmarkReport::Finish()
{
    benchmark::Shutdown();
    if (IsRawRun())
    {
        FILE* out = std::fopen(m_Impl->rawOut.c_str(), "w");
        if (!out)
            return 1;
        for (const auto& [name, result] : m_Impl->results)
        {
            std::fprintf(out, "%s\t%.6g\t%.6g\t%.6g\t%.4g\t", name.c_str(), result.nanoseconds, result.itemsPerSecond,
                         result.bytesPerSecond, result.cvPercent);
            for (size_t i = 0; i < result.samples.size(); ++i)
                std::fprintf(out, "%s%d:%.6g", i ? "," : "", result.rounds.empty() ? int(i) : result.rounds[i],
                             result.samples[i]);
            std::fprintf(out, "\n");
        }
        return std::fclose(out) == 0 ? 0 : 1;
    }

    std::ostringstream table;
    table << "# " << m_Impl->program << ": " << m_Impl->title << "\n";
    // The load at the end too: a run is only as steady as the machine was.
    table << m_Impl->machine << "\n" << m_Impl->startDate << ", finished " << DateLine().substr(6)
          << ", load average " << LoadAverage() << "\n";
    table << "build: " << KELTO_BENCH_BUILD << ", GCC " << __VERSION__ << "\n";
    char line[1024];
    std::snprintf(line, sizeof(line),
                  "method: %d rounds, each running every benchmark once (the two sides of a comparison one after "
                  "the other), more rounds for a ratio still unsteady; median real time per iteration and the cv "
                  "(coefficient of variation) of the repetitions; ours/peer is the median of the per-round ratios, "
                  "its cv their spread, ci95 half the width of its 95%% confidence interval; below 1 ours is "
                  "faster\n\n",
                  m_Impl->roundsRun);
    if (m_Impl->roundsRun == 0)
        std::snprintf(line, sizeof(line),
                      "method: the medians and cv (coefficient of variation) the program measured itself; ours/peer "
                      "is the median of the per-round ratios where the program ran rounds (n), else the ratio of "
                      "the medians; below 1 ours is faster\n\n");
    table << line;

    size_t width = 9;
    for (const auto& entry : m_Impl->results)
        width = std::max(width, entry.first.size());
    std::snprintf(line, sizeof(line), "%-*s %14s %14s %7s %4s\n", int(width), "benchmark", "median", "rate", "cv", "n");
    table << line;
    auto cvText = [](double cvPercent) {
        char text[16] = "-";
        if (cvPercent >= 0)
            std::snprintf(text, sizeof(text), "%.1f%%", cvPercent);
        return std::string(text);
    };
    for (const auto& [name, result] : m_Impl->results)
    {
        const std::string rate = result.itemsPerSecond > 0   ? FormatRate(result.itemsPerSecond, "items")
                                 : result.bytesPerSecond > 0 ? FormatRate(result.bytesPerSecond, "B")
                                                             : "-";
        const std::string count = result.samples.empty() ? "-" : std::to_string(result.samples.size());
        std::snprintf(line, sizeof(line), "%-*s %14s %14s %7s %4s\n", int(width), name.c_str(),
                      FormatTime(result.nanoseconds).c_str(), rate.c_str(), cvText(result.cvPercent).c_str(),
                      count.c_str());
        table << line;
    }

    if (!m_Impl->comparisons.empty())
    {
        size_t labelWidth = 10;
        for (const Comparison& comparison : m_Impl->comparisons)
            labelWidth = std::max(labelWidth, comparison.label.size());
        std::snprintf(line, sizeof(line), "\n%-*s %12s %6s %12s %6s %9s %6s %4s %7s  %s\n", int(labelWidth),
                      "comparison", "ours", "cv", "peer", "cv", "ours/peer", "cv", "n", "ci95", "goal");
        table << line;
        for (const Comparison& comparison : m_Impl->comparisons)
        {
            const Result* ours = Find(comparison.ours);
            const Result* peer = Find(comparison.peer);
            double ratio = 0, ratioCv = -1, interval = -1;
            int rounds = 0;
            if (!ours || !peer || !Ratio(comparison.ours, comparison.peer, &ratio, &ratioCv, &rounds, &interval))
            {
                std::snprintf(line, sizeof(line), "%-*s %12s %6s %12s %6s %9s\n", int(labelWidth),
                              comparison.label.c_str(), ours ? FormatTime(ours->nanoseconds).c_str() : "-", "",
                              peer ? FormatTime(peer->nanoseconds).c_str() : "-", "", "-");
                table << line;
                continue;
            }
            char goal[48] = "";
            if (comparison.goal > 0)
                std::snprintf(goal, sizeof(goal), "<= %.2f %s", comparison.goal,
                              ratio <= comparison.goal ? "met" : "NOT met");
            const std::string count = rounds > 0 ? std::to_string(rounds) : "-";
            const std::string intervalText = interval >= 0 ? "+-" + cvText(interval) : "-";
            std::snprintf(line, sizeof(line), "%-*s %12s %6s %12s %6s %8.3fx %6s %4s %7s  %s\n", int(labelWidth),
                          comparison.label.c_str(), FormatTime(ours->nanoseconds).c_str(),
                          cvText(ours->cvPercent).c_str(), FormatTime(peer->nanoseconds).c_str(),
                          cvText(peer->cvPercent).c_str(), ratio, cvText(ratioCv).c_str(), count.c_str(),
                          intervalText.c_str(), goal);
            table << line;
        }
    }
    if (!m_Impl->notes.empty())
    {
        table << "\n";
        for (const std::string& note : m_Impl->notes)
            table << note << "\n";
    }

    const std::string text = table.str();
    std::printf("\n%s", text.c_str());
    std::fflush(stdout);
    if (m_Impl->resultsFolder.empty())
        return 0;
    if (!MakeFolders(m_Impl->resultsFolder))
    {
        std::fprintf(stderr, "%s: cannot create %s\n", m_Impl->program.c_str(), m_Impl->resultsFolder.c_str());
        return 1;
    }
    const std::string path = m_Impl->resultsFolder + "/" + m_Impl->program + ".txt";
    FILE* out = std::fopen(path.c_str(), "w");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out)
        written = std::fclose(out) == 0 && written;
    if (!written)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", m_Impl->program.c_str(), path.c_str());
        return 1;
    }
    std::printf("results written to %s\n", path.c_str());
    return 0;
}

int BenchmarkThreadsPerSide() { return std::clamp(static_cast<int>(GetProcessorCount()), 1, 4); }

namespace
{
bool SetThreadProcessors(const std::vector<int>& processors)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int processor : processors)
        CPU_SET(processor, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}
} // namespace

const std::vector<int>& BenchmarkStartProcessors()
{
    // Taken once, before any thread is pinned (Initialize asks first).
    static const std::vector<int> s_Processors = [] {
        std::vector<int> processors;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0)
        {
            for (int processor = 0; processor < CPU_SETSIZE; ++processor)
            {
                if (CPU_ISSET(processor, &set))
                    processors.push_back(processor);
            }
        }
        return processors;
    }();
    return s_Processors;
}

ScopedProcessorPin::ScopedProcessorPin(int index)
{
    const std::vector<int>& processors = BenchmarkStartProcessors();
    if (processors.empty() || index < 0)
        return;
    const int processor = processors[size_t(index) % processors.size()];
    if (SetThreadProcessors({processor}))
        m_Processor = processor;
}

ScopedProcessorPin::~ScopedProcessorPin()
{
    if (m_Processor >= 0)
        SetThreadProcessors(BenchmarkStartProcessors());
}
