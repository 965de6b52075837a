#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include "Runtime/Core/Jobs/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

#ifndef KELTO_BENCH_BUILD
#define KELTO_BENCH_BUILD "unknown"
#endif

namespace
{
constexpr const char kDefaultRepetitions[] = "--benchmark_repetitions=9";
constexpr const char kDefaultMinTime[] = "--benchmark_min_time=0.1";
constexpr const char kDefaultInterleaving[] = "--benchmark_enable_random_interleaving=true";
constexpr const char kDefaultAggregates[] = "--benchmark_report_aggregates_only=true";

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

std::string MachineLine()
{
    utsname names{};
    uname(&names);
    char text[512];
    std::snprintf(text, sizeof(text), "machine: %s, %u hardware threads (%d usable), %s %s %s, load average %s",
                  CpuModel().c_str(), std::thread::hardware_concurrency(), static_cast<int>(GetProcessorCount()), names.sysname, names.release,
                  names.machine, LoadAverage().c_str());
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

// Console output as Google Benchmark prints it, plus the medians kept by name.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    explicit RecordingReporter(std::map<std::string, BenchmarkReport::Result>& results)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), m_Results(results)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool cv = run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv";
            if (!single && !median && !cv)
                continue;
            BenchmarkReport::Result& result = m_Results[KeyOf(run)];
            if (cv)
            {
                // A percentage aggregate holds the fraction itself.
                result.cvPercent = run.real_accumulated_time * 100.0;
                continue;
            }
            result.nanoseconds = run.GetAdjustedRealTime() * ToNanoseconds(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            result.itemsPerSecond = items == run.counters.end() ? 0.0 : static_cast<double>(items->second.value);
            const auto bytes = run.counters.find("bytes_per_second");
            result.bytesPerSecond = bytes == run.counters.end() ? 0.0 : static_cast<double>(bytes->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, BenchmarkReport::Result>& m_Results;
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
};

BenchmarkReport::BenchmarkReport(const char* program, const char* title) : m_Impl(new Impl)
{
    m_Impl->program = program;
    m_Impl->title = title;
}

BenchmarkReport::~BenchmarkReport() { delete m_Impl; }

bool BenchmarkReport::Initialize(int* argc, char** argv)
{
    bool repetitions = false, minTime = false, interleaving = false, aggregates = false;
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
        repetitions = repetitions || StartsWith(argument, "--benchmark_repetitions");
        minTime = minTime || StartsWith(argument, "--benchmark_min_time");
        interleaving = interleaving || StartsWith(argument, "--benchmark_enable_random_interleaving");
        aggregates = aggregates || StartsWith(argument, "--benchmark_report_aggregates_only");
        kept.push_back(argv[i]);
    }
    // Google Benchmark keeps pointers into argv: the added defaults live in
    // this object, which outlives Run.
    m_Impl->arguments.reserve(4);
    if (!repetitions)
        m_Impl->arguments.push_back(kDefaultRepetitions);
    if (!minTime)
        m_Impl->arguments.push_back(kDefaultMinTime);
    if (!interleaving)
        m_Impl->arguments.push_back(kDefaultInterleaving);
    if (!aggregates)
        m_Impl->arguments.push_back(kDefaultAggregates);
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

void BenchmarkReport::RunBenchmarks()
{
    RecordingReporter reporter(m_Impl->results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
            std::fprintf(out, "%s\t%.6g\t%.6g\t%.6g\t%.4g\n", name.c_str(), result.nanoseconds, result.itemsPerSecond,
                         result.bytesPerSecond, result.cvPercent);
        return std::fclose(out) == 0 ? 0 : 1;
    }

    std::ostringstream table;
    table << "# " << m_Impl->program << ": " << m_Impl->title << "\n";
    table << m_Impl->machine << "\n" << m_Impl->startDate << "\n";
    table << "build: " << KELTO_BENCH_BUILD << ", GCC " << __VERSION__ << "\n";
    table << "method: median of the repetitions' real time per iteration (cv: their spread); "
             "ratios are ours / peer, below 1 ours is faster\n\n";

    size_t width = 9;
    for (const auto& entry : m_Impl->results)
        width = std::max(width, entry.first.size());
    char line[1024];
    std::snprintf(line, sizeof(line), "%-*s %14s %14s %7s\n", int(width), "benchmark", "median", "rate", "cv");
    table << line;
    for (const auto& [name, result] : m_Impl->results)
    {
        char cv[16] = "-";
        if (result.cvPercent >= 0)
            std::snprintf(cv, sizeof(cv), "%.1f%%", result.cvPercent);
        const std::string rate = result.itemsPerSecond > 0   ? FormatRate(result.itemsPerSecond, "items")
                                 : result.bytesPerSecond > 0 ? FormatRate(result.bytesPerSecond, "B")
                                                             : "-";
        std::snprintf(line, sizeof(line), "%-*s %14s %14s %7s\n", int(width), name.c_str(),
                      FormatTime(result.nanoseconds).c_str(), rate.c_str(), cv);
        table << line;
    }

    if (!m_Impl->comparisons.empty())
    {
        size_t labelWidth = 10;
        for (const Comparison& comparison : m_Impl->comparisons)
            labelWidth = std::max(labelWidth, comparison.label.size());
        std::snprintf(line, sizeof(line), "\n%-*s %14s %14s %8s  %s\n", int(labelWidth), "comparison", "ours", "peer",
                      "ours/peer", "goal");
        table << line;
        for (const Comparison& comparison : m_Impl->comparisons)
        {
            const Result* ours = Find(comparison.ours);
            const Result* peer = Find(comparison.peer);
            if (!ours || !peer || peer->nanoseconds <= 0)
            {
                std::snprintf(line, sizeof(line), "%-*s %14s %14s %8s\n", int(labelWidth), comparison.label.c_str(),
                              ours ? FormatTime(ours->nanoseconds).c_str() : "-",
                              peer ? FormatTime(peer->nanoseconds).c_str() : "-", "-");
                table << line;
                continue;
            }
            const double ratio = ours->nanoseconds / peer->nanoseconds;
            char goal[48] = "";
            if (comparison.goal > 0)
                std::snprintf(goal, sizeof(goal), "<= %.2f %s", comparison.goal,
                              ratio <= comparison.goal ? "met" : "NOT met");
            std::snprintf(line, sizeof(line), "%-*s %14s %14s %8.2fx  %s\n", int(labelWidth), comparison.label.c_str(),
                          FormatTime(ours->nanoseconds).c_str(), FormatTime(peer->nanoseconds).c_str(), ratio, goal);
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
