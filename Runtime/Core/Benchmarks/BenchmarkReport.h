#pragma once
// What every benchmark program of `make bench` shares: repetitions of ours and
// the peer interleaved, medians with their spread, ratios that always read
// ours / peer (the median of the per-repetition ratios), and one results table
// per program (machine, date, build, medians, ratios, notes) printed at the end
// and written to <dir>/<program>.txt when --kelto_results_dir=DIR is given.
//
// Usage: make a BenchmarkReport, register the benchmarks, call Initialize
// with main's arguments, add comparisons and notes, then Run.
//
// Repetitions run in rounds: each round runs every selected benchmark once
// (the two sides of each comparison next to each other, ours first in even
// rounds and the peer first in odd ones), so a busy moment of the shared
// machine weighs on both sides of a ratio alike and the ratio of one round
// cancels it. At least 15 rounds (or --benchmark_repetitions=N) of at least
// 0.05 s a benchmark, and without N rounds for at least 15 s (the shared
// machine has spells of some seconds that slow memory-bound code far more
// than code in the caches; a shorter run could sit in one); then rounds of
// the comparisons whose ratio is still unsteady (the median's standard error
// above 2.5%, half its 95% interval above 5%, or the medians of its earlier
// and later rounds more than 10% apart) are added, up to 81 rounds and three
// times the time of the first ones. A benchmark's own MinTime/Iterations
// settings win; one that sets its own Repetitions runs them all in each round
// and counts as their median.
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
        // Real time per iteration of each repetition and the round it ran in
        // (empty rounds: one round per sample, in order); ratios pair rounds.
        std::vector<double> samples;
        std::vector<int> rounds;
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

    // A row of the ratio table: the median over the rounds of ours / peer
    // (below 1: ours is faster), with its spread; the ratio of the medians
    // when either side has no samples. goal > 0 also prints whether
    // ratio <= goal holds. Comparisons added before Run steer the rounds.
    void AddComparison(const std::string& label, const std::string& ours, const std::string& peer,
                       double goal = 0.0);
    // Free text printed under the tables (what the peers are, threads used).
    void AddNote(const std::string& line);
    // A result measured elsewhere (a child process), under name.
    void AddResult(const std::string& name, const Result& result);

    // Runs the selected benchmarks, then prints the table and writes it to
    // the results folder (RunBenchmarks, then Finish). With --kelto_raw_out
    // only the raw medians are written there (one
    // "name<TAB>ns<TAB>items/s<TAB>bytes/s<TAB>cv<TAB>samples" line each,
    // samples comma-separated) for a parent
    // process to read with ReadRawResults. Returns the exit code.
    int Run();
    void RunBenchmarks();
    int Finish();

    // The median of a benchmark that has run (or been added); null if none.
    const Result* Find(const std::string& name) const;
    bool HasResultContaining(const std::string& part) const;
    // The median of the per-round ratios ours / peer and their coefficient of
    // variation in percent (-1 when fewer than two rounds pair), and half the
    // width of the median's 95% confidence interval in percent of it (-1
    // when too few rounds pair); false when a side is missing.
    bool Ratio(const std::string& ours, const std::string& peer, double* ratio, double* cvPercent,
               int* rounds = nullptr, double* intervalPercent = nullptr) const;
    // Whether the ratio has settled as far as the rounds loop asks (the
    // median's standard error at most 2.5%, half its 95% interval at most 5%
    // and, from eight rounds, the medians of the earlier and the later half
    // of the rounds at most 10% apart); programs that run their own rounds
    // use it to decide on more. False when the sides do not pair.
    bool RatioIsSteady(const std::string& ours, const std::string& peer) const;
    // Whether another round of every benchmark runs after `done` rounds that
    // took `seconds`: up to the minimum count, then, unless the count was
    // asked for (--benchmark_repetitions), while they have lasted under 15 s
    // (and fewer than 81 rounds ran).
    static bool WantsRoundOfAll(int done, int minimumRounds, bool roundsAsked, double seconds);
    // Reads a file written through --kelto_raw_out; each name is passed
    // through rename (which may return "" to drop it). False if unreadable.
    bool ReadRawResults(const std::string& path, std::string (*rename)(const std::string&, void*), void* context);

    // Whether this process was started with --kelto_raw_out (a child).
    bool IsRawRun() const;
    // The folder given with --kelto_results_dir ("" when none).
    const std::string& GetResultsFolder() const;

private:
    bool PairedRatios(const std::string& ours, const std::string& peer, std::vector<double>* ratios) const;

    struct Impl;
    Impl* m_Impl;
};

// Threads a side for the multi-threaded peers: min(4, hardware threads), at least 1.
int BenchmarkThreadsPerSide();

// Holds the calling thread on one of the processors the program started on
// (index wraps around them), so that threads handing work to each other sit
// on distinct processors in every round instead of sharing one whenever the
// scheduler leaves them together; the destructor gives the thread all of
// them back. Both sides of a comparison pin their threads the same way.
class ScopedProcessorPin
{
public:
    explicit ScopedProcessorPin(int index);
    ~ScopedProcessorPin();
    ScopedProcessorPin(const ScopedProcessorPin&) = delete;
    ScopedProcessorPin& operator=(const ScopedProcessorPin&) = delete;

    // The processor held (-1 when the thread could not be pinned).
    int GetProcessor() const { return m_Processor; }

private:
    int m_Processor = -1;
};

// The processors the program started on, in ascending order.
const std::vector<int>& BenchmarkStartProcessors();
