// Hash throughput against the standard library's string hash.
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Utilities/Hash.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace
{
// Times two Murmur hashes and std::hash over the same generated bytes at three buffer sizes. Each
// benchmark builds its buffer before the timed loop, hashes it once per iteration and reports
// bytes processed. The registrations append the size to the benchmark name, and main uses those
// full names to pair each engine hash with std::hash in the report.
std::vector<char> MakeBuffer(size_t size)
{
    std::vector<char> buffer(size);
    for (size_t i = 0; i < size; ++i)
        buffer[i] = static_cast<char>(i * 131 + 7);
    return buffer;
}

void BM_MurmurHash2(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    // DoNotOptimize consumes the hash; without it the compiler could drop a call whose result goes
    // unused.
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2(buffer.data(), static_cast<int32_t>(buffer.size()), 0x9747b28c));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_MurmurHash64(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash64(buffer.data(), static_cast<int32_t>(buffer.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_StdHash(benchmark::State& state)
{
    const auto buffer = MakeBuffer(static_cast<size_t>(state.range(0)));
    // The explicit length makes the view cover zero bytes in the pattern and needs no terminator.
    const std::string_view view(buffer.data(), buffer.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::hash<std::string_view>{}(view));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

// Arg(16) yields the name "BM_MurmurHash2/16", so these sizes must match the strings listed in
// main.
BENCHMARK(BM_MurmurHash2)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MurmurHash64)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdHash)->Arg(16)->Arg(256)->Arg(4096);

int main(int argc, char** argv)
{
    BenchmarkReport report("kelto_bench_core", "MurmurHash2A and MurmurHash64A against std::hash<std::string_view>");
    if (!report.Initialize(&argc, argv))
        return 1;
    for (const char* bytes : {"16", "256", "4096"})
    {
        report.AddComparison(std::string("MurmurHash2, ") + bytes + " bytes", std::string("BM_MurmurHash2/") + bytes,
                             std::string("BM_StdHash/") + bytes);
        report.AddComparison(std::string("MurmurHash64, ") + bytes + " bytes", std::string("BM_MurmurHash64/") + bytes,
                             std::string("BM_StdHash/") + bytes);
    }
    report.AddNote("The peer is libstdc++'s std::hash of a string_view (a 64-bit Murmur-style hash); the engine's "
                   "hashes have fixed, specified results.");
    return report.Run();
}
