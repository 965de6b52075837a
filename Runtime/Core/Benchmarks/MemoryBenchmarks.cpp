// Small-object allocation through the memory manager (default label, the
// TLSF start-up heap, the per-thread temporary stack, operator new) against
// glibc malloc, jemalloc and mimalloc, on 1 and 8 threads.
//
// jemalloc and mimalloc replace malloc itself when loaded, so each runs in a
// child process of this program started with LD_PRELOAD, where only the
// system-malloc benchmarks run; the parent gathers everything into one table
// of throughputs and ratios to glibc.
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace
{
enum class Kind
{
    System,
    Default,
    Heap,
    Temp,
    New,
};

template<Kind K>
void* Allocate(size_t size)
{
    if constexpr (K == Kind::System)
        return std::malloc(size);
    else if constexpr (K == Kind::Default)
        return MallocWithLabel(size, 16, kMemDefault, 0, __FILE__, __LINE__);
    else if constexpr (K == Kind::Heap)
        return MallocWithLabel(size, 16, kMemStaticString, 0, __FILE__, __LINE__);
    else if constexpr (K == Kind::Temp)
        return MallocWithLabel(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    else
        return ::operator new(size);
}

template<Kind K>
void Free(void* pointer)
{
    if constexpr (K == Kind::System)
        std::free(pointer);
    else if constexpr (K == Kind::Default)
        FreeWithLabel(pointer, kMemDefault);
    else if constexpr (K == Kind::Heap)
        FreeWithLabel(pointer, kMemStaticString);
    else if constexpr (K == Kind::Temp)
        FreeTempMemory(pointer);
    else
        ::operator delete(pointer);
}

// Benchmark threads other than the main one get a temporary stack as engine
// threads do.
struct EngineThreadScope
{
    EngineThreadScope() : worker(!Thread::CurrentThreadIsMainThread())
    {
        if (worker)
            GetMemoryManager().ThreadInitialize(0);
    }
    ~EngineThreadScope()
    {
        if (worker)
            GetMemoryManager().ThreadCleanup();
    }
    bool worker;
};

// One block allocated and released at once: the allocator's hot path.
template<Kind K>
void BM_Pair(benchmark::State& state)
{
    EngineThreadScope scope;
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* pointer = Allocate<K>(size);
        benchmark::DoNotOptimize(pointer);
        Free<K>(pointer);
    }
    state.SetItemsProcessed(state.iterations());
}

// 64 blocks allocated, touched, then released newest first.
template<Kind K>
void BM_Batch(benchmark::State& state)
{
    EngineThreadScope scope;
    constexpr int kBatch = 64;
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = Allocate<K>(size);
            *static_cast<char*>(blocks[i]) = static_cast<char>(i);
        }
        benchmark::ClobberMemory();
        for (int i = kBatch - 1; i >= 0; --i)
            Free<K>(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

#define KELTO_MEMORY_BENCHMARK(function, kind, name)                                                         \
    BENCHMARK_TEMPLATE(function, kind)->Name(name)->Arg(32)->Arg(128)->Threads(1)->Threads(8)->UseRealTime()

KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::System, "Pair/SystemMalloc");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Default, "Pair/LabelDefault");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Heap, "Pair/TlsfHeap");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Temp, "Pair/TempAlloc");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::New, "Pair/OperatorNew");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::System, "Batch64/SystemMalloc");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Default, "Batch64/LabelDefault");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Heap, "Batch64/TlsfHeap");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Temp, "Batch64/TempAlloc");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::New, "Batch64/OperatorNew");

// benchmark name ("Pair/TempAlloc/32/real_time/threads:8") -> items per second
using Results = std::map<std::string, double>;

class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    explicit RecordingReporter(Results& results) : m_Results(results) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            auto counter = run.counters.find("items_per_second");
            if (counter != run.counters.end() && !run.error_occurred)
                m_Results[run.benchmark_name()] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    Results& m_Results;
};

// Runs the system-malloc benchmarks in a child with library preloaded and
// reads its CSV output. Nothing is added when the child cannot run.
void RunPeer(const char* library, const std::string& peerName, const std::string& extraArguments, Results& results)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return;
    self[length] = 0;
    const std::string command = "LD_PRELOAD=" + std::string(library) + " '" + self + "' --kelto_peer --benchmark_filter=SystemMalloc"
                                " --benchmark_format=csv" + extraArguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe))
    {
        // "name",iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
        if (line[0] != '"')
            continue;
        const char* nameEnd = std::strchr(line + 1, '"');
        if (!nameEnd)
            continue;
        std::string name(static_cast<const char*>(line + 1), nameEnd);
        const char* field = nameEnd + 1;
        for (int column = 1; column < 7 && field; ++column)
        {
            field = std::strchr(field, ',');
            if (field)
                ++field;
        }
        if (!field)
            continue;
        const std::string::size_type at = name.find("SystemMalloc");
        name.replace(at, std::strlen("SystemMalloc"), peerName);
        results[name] = std::atof(field);
    }
    pclose(pipe);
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
    return "unknown";
}

void PrintSummary(const Results& results, FILE* out)
{
    const char* const columns[] = {"SystemMalloc", "jemalloc", "mimalloc", "LabelDefault", "TlsfHeap", "TempAlloc",
                                   "OperatorNew"};
    std::fprintf(out, "Memory allocation benchmark (kelto_bench_memory)\n");
    std::fprintf(out, "machine: %s, %u hardware threads\n", CpuModel().c_str(), std::thread::hardware_concurrency());
    std::fprintf(out, "SystemMalloc = glibc malloc/free; jemalloc and mimalloc preloaded as malloc in a child process.\n");
    std::fprintf(out, "LabelDefault = MallocWithLabel(kMemDefault) (ALLOC_DEFAULT); TlsfHeap = label StaticString\n");
    std::fprintf(out, "(the TLSF start-up heap, one lock); TempAlloc = the thread's temporary stack; OperatorNew =\n");
    std::fprintf(out, "global new/delete through label NewDelete.\n");
    std::fprintf(out, "Pair = allocate and free one block; Batch64 = 64 blocks allocated, then freed newest first.\n");
    std::fprintf(out, "Cells: ns per allocate+free per thread (wall time x threads / operations), (ratio to glibc;\n");
    std::fprintf(out, "below 1 is faster).\n\n");
    std::fprintf(out, "%-22s", "pattern/size/threads");
    for (const char* column : columns)
        std::fprintf(out, " %19s", column);
    std::fprintf(out, "\n");
    for (const char* pattern : {"Pair", "Batch64"})
    {
        for (int size : {32, 128})
        {
            for (int threads : {1, 8})
            {
                const std::string suffix =
                    "/" + std::to_string(size) + "/real_time/threads:" + std::to_string(threads);
                auto find = [&](const char* column) {
                    auto entry = results.find(std::string(pattern) + "/" + column + suffix);
                    return entry == results.end() ? 0.0 : entry->second;
                };
                const double glibc = find("SystemMalloc");
                char row[64];
                std::snprintf(row, sizeof(row), "%s/%d/%d", pattern, size, threads);
                std::fprintf(out, "%-22s", row);
                for (const char* column : columns)
                {
                    const double rate = find(column);
                    if (rate <= 0)
                    {
                        std::fprintf(out, " %19s", "-");
                        continue;
                    }
                    const double nanoseconds = 1e9 * threads / rate;
                    std::fprintf(out, " %9.1f (%6.2fx)", nanoseconds, glibc > 0 ? glibc / rate : 0.0);
                }
                std::fprintf(out, "\n");
            }
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    bool peer = false;
    std::string summaryPath;
    std::string passThrough;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--kelto_peer") == 0)
        {
            peer = true;
            continue;
        }
        if (std::strncmp(argv[i], "--kelto_summary=", 16) == 0)
        {
            summaryPath = argv[i] + 16;
            continue;
        }
        if (i > 0 && std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            passThrough += std::string(" ") + argv[i];
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    if (peer)
    {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }

    Results results;
    RecordingReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    RunPeer("libjemalloc.so.2", "jemalloc", passThrough, results);
    RunPeer("libmimalloc.so.2", "mimalloc", passThrough, results);

    std::printf("\n");
    PrintSummary(results, stdout);
    if (!summaryPath.empty())
    {
        if (FILE* file = std::fopen(summaryPath.c_str(), "w"))
        {
            PrintSummary(results, file);
            std::fclose(file);
        }
    }
    CleanupMainThreadMemory();
    return 0;
}
