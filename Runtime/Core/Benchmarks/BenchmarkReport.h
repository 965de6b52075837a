#pragma once
// What every benchmark program of `make bench` shares: medians of repeated
// runs, ratios that always read ours / peer, and one results table per
// program (machine, date, build, medians, ratios, notes) printed at the end
// and written to <dir>/<program>.txt when --kelto_results_dir=DIR is given.
//
// Usage: make a BenchmarkReport, register the benchmarks, call Initialize
// with main's arguments, add comparisons and notes, then Run. Unless the
// command line says otherwise every benchmark is repeated 9 times (repetitions
// of different benchmarks interleaved at random, so that a busy machine weighs
// on ours and on the peer alike; with 5 the medians of two runs on a shared
// machine were often more than 10% apart) for at least 0.1 s each; a
// benchmark's own Repetitions/MinTime/Iterations settings win.
//
// Benchmarks are named by their function name, then "/args" and "/threads:N"
// when they have them ("Pair/Default/32/threads:8"); settings such as
// min_time, repeats or real_time are not part of the name.

#include <string>
#include <vector>

namespace benchmark
{
class State;
}

class BenchmarkReport
{
public:
    struct Result
    {
        double nanoseconds = 0; // median real time per iteration
        double itemsPerSecond = 0; // median, 0 when the benchmark sets no item count
        double bytesPerSecond = 0; // median, 0 when the benchmark sets no byte count
        double cvPercent = -1; // coefficient of variation of the repetitions; -1: one run
    };

    // program: the file name of the table ("kelto_bench_memory"); title: one
    // line saying what is measured.
    BenchmarkReport(const char* program, const char* title);
    ~BenchmarkReport();
    BenchmarkReport(const BenchmarkReport&) = delete;
    BenchmarkReport& operator=(const BenchmarkReport&) = delete;

    // Takes this program's options out of argv (--kelto_results_dir=DIR,
    // --kelto_raw_out=FILE), adds the default repetition settings and hands
    // the rest to Google Benchmark. False (after printing why) on an unknown
    // option. Call once, before Run.
    bool Initialize(int* argc, char** argv);

    // A row of the ratio table: median of ours / median of peer (below 1:
    // ours is faster). goal > 0 also prints whether ratio <= goal holds.
    void AddComparison(const std::string& label, const std::string& ours, const std::string& peer,
                       double goal = 0.0);
    // Free text printed under the tables (what the peers are, threads used).
    void AddNote(const std::string& line);
    // A result measured elsewhere (a child process), under name.
    void AddResult(const std::string& name, const Result& result);

    // Runs the selected benchmarks, then prints the table and writes it to
    // the results folder (RunBenchmarks, then Finish). With --kelto_raw_out
    // only the raw medians are written there (one
    // "name<TAB>ns<TAB>items/s<TAB>bytes/s<TAB>cv" line each) for a parent
    // process to read with ReadRawResults. Returns the exit code.
    int Run();
    void RunBenchmarks();
    int Finish();

    // The median of a benchmark that has run (or been added); null if none.
    const Result* Find(const std::string& name) const;
    bool HasResultContaining(const std::string& part) const;
    // Reads a file written through --kelto_raw_out; each name is passed
    // through rename (which may return "" to drop it). False if unreadable.
    bool ReadRawResults(const std::string& path, std::string (*rename)(const std::string&, void*), void* context);

    // Whether this process was started with --kelto_raw_out (a child).
    bool IsRawRun() const;
    // The folder given with --kelto_results_dir ("" when none).
    const std::string& GetResultsFolder() const;

private:
    struct Impl;
    Impl* m_Impl;
};

// Threads a side for the multi-threaded peers: min(4, hardware threads), at least 1.
int BenchmarkThreadsPerSide();
