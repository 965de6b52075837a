// Small-object allocation through the memory manager (default label, the
// TLSF start-up heap, the per-thread temporary stack, operator new) against
// glibc malloc, jemalloc and mimalloc, on 1, 2 and 8 threads.
//
// jemalloc and mimalloc replace malloc itself when loaded, so each runs in a
// child process of this program started with LD_PRELOAD, where only the
// glibc benchmarks run; the parent gathers everything into one table of
// medians and ratios ours / peer. This is the one benchmark program linked
// with the engine's global operator new replacement.
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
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

// Each benchmark thread holds one of the program's processors (thread i the
// i-th, wrapping), so N threads share them the same way in every round and
// on every side; left free they sometimes ran two to a processor.

// One block allocated and released at once: the allocator's hot path.
template<Kind K>
void BM_Pair(benchmark::State& state)
{
    const ScopedProcessorPin pin(state.thread_index());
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
    const ScopedProcessorPin pin(state.thread_index());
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

const int kThreadCounts[] = {1, 2, 8};
const int kSizes[] = {32, 128};

#define KELTO_MEMORY_BENCHMARK(function, kind, name)                                                              \
    BENCHMARK_TEMPLATE(function, kind)                                                                            \
        ->Name(name)                                                                                              \
        ->Arg(32)                                                                                                 \
        ->Arg(128)                                                                                                \
        ->Threads(1)                                                                                              \
        ->Threads(2)                                                                                              \
        ->Threads(8)                                                                                              \
        ->UseRealTime()

KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::System, "Pair/glibc");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Default, "Pair/LabelDefault");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::New, "Pair/OperatorNew");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Temp, "Pair/TempAlloc");
KELTO_MEMORY_BENCHMARK(BM_Pair, Kind::Heap, "Pair/TlsfHeap");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::System, "Batch64/glibc");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Default, "Batch64/LabelDefault");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::New, "Batch64/OperatorNew");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Temp, "Batch64/TempAlloc");
KELTO_MEMORY_BENCHMARK(BM_Batch, Kind::Heap, "Batch64/TlsfHeap");

// In a child's results "glibc" is the preloaded peer, and the default label
// measured beside it is kept apart as "LabelDefault@<peer>".
std::string RenameChildResult(const std::string& name, void* peer)
{
    const std::string peerName = static_cast<const char*>(peer);
    std::string renamed = name;
    std::string::size_type at = name.find("/glibc/");
    if (at != std::string::npos)
        return renamed.replace(at + 1, 5, peerName);
    at = name.find("/LabelDefault/");
    if (at != std::string::npos)
        return renamed.insert(at + 13, "@" + peerName);
    return "";
}

// Runs the glibc and default-label benchmarks again in a child with library
// preloaded as the process's malloc: the peer and ours then share the same
// moments of a busy machine, repetitions interleaved. Nothing is added when
// the child cannot run.
void RunPeer(BenchmarkReport& report, const char* library, const char* peer, const std::string& extraArguments)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return;
    self[length] = 0;
    char rawPath[] = "/tmp/kelto-bench-memory-XXXXXX";
    const int fd = mkstemp(rawPath);
    if (fd < 0)
        return;
    close(fd);
    const std::string command = "LD_PRELOAD=" + std::string(library) + " '" + self +
                                "' --benchmark_filter='/(glibc|LabelDefault)/' --kelto_raw_out=" + rawPath + extraArguments +
                                " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 ||
        !report.ReadRawResults(rawPath, &RenameChildResult, const_cast<char*>(peer)))
        report.AddNote(std::string("The ") + peer + " child (LD_PRELOAD=" + library + ") did not run.");
    unlink(rawPath);
}
} // namespace

int main(int argc, char** argv)
{
    // Options for the children: the repetition settings asked for here.
    std::string passThrough;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0 ||
            std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            passThrough += std::string(" ") + argv[i];
    }
    BenchmarkReport report("kelto_bench_memory",
                           "small blocks through the memory manager against glibc, jemalloc and mimalloc");
    if (!report.Initialize(&argc, argv))
        return 1;

    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    InitializeMainThreadMemory();
    for (const char* pattern : {"Pair", "Batch64"})
    {
        for (int size : kSizes)
        {
            for (int threads : kThreadCounts)
            {
                const std::string suffix = "/" + std::to_string(size) + "/threads:" + std::to_string(threads);
                const std::string label = std::string(pattern) + " " + std::to_string(size) + " B, " +
                                          std::to_string(threads) + " thread" + (threads > 1 ? "s" : "") + ": ";
                const std::string ours = std::string(pattern) + "/LabelDefault";
                report.AddComparison(label + "Default vs glibc", ours + suffix, std::string(pattern) + "/glibc" + suffix,
                                     1.0);
                report.AddComparison(label + "Default vs mimalloc", ours + "@mimalloc" + suffix,
                                     std::string(pattern) + "/mimalloc" + suffix, 1.5);
                report.AddComparison(label + "Default vs jemalloc", ours + "@jemalloc" + suffix,
                                     std::string(pattern) + "/jemalloc" + suffix);
                report.AddComparison(label + "operator new vs glibc", std::string(pattern) + "/OperatorNew" + suffix,
                                     std::string(pattern) + "/glibc" + suffix);
                report.AddComparison(label + "TempAlloc vs glibc", std::string(pattern) + "/TempAlloc" + suffix,
                                     std::string(pattern) + "/glibc" + suffix);
            }
        }
    }
    // A child knows the comparisons too: their steadiness decides how many
    // rounds it runs (in it, "glibc" is the preloaded peer).
    if (report.IsRawRun())
    {
        const int status = report.Run();
        CleanupMainThreadMemory();
        return status;
    }
    report.AddNote("Pair = allocate and free one block; Batch64 = 64 blocks allocated and touched, then freed newest "
                   "first. With N threads each runs the same loop at once; a time is the wall time divided by the "
                   "iterations of all threads (so N threads that do not contend show 1/N of one thread's time).");
    report.AddNote("glibc = malloc/free of this process; jemalloc and mimalloc = the same benchmark in a child "
                   "process with the library preloaded as malloc, where the default label runs again "
                   "(LabelDefault@peer, the 'ours' of those rows). LabelDefault = MallocWithLabel(kMemDefault) "
                   "(ALLOC_DEFAULT); OperatorNew = global new/delete through label NewDelete (this program links "
                   "the engine's replacement); TempAlloc = the thread's temporary stack; TlsfHeap = label "
                   "StaticString (the start-up heap).");
    report.RunBenchmarks();
    if (report.HasResultContaining("/glibc/"))
    {
        RunPeer(report, "libjemalloc.so.2", "jemalloc", passThrough);
        RunPeer(report, "libmimalloc.so.2", "mimalloc", passThrough);
    }
    const int status = report.Finish();
    CleanupMainThreadMemory();
    return status;
}
