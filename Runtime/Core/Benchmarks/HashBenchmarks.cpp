// Hash throughput against the standard library's string hash.
#include "Runtime/Core/Utilities/Hash.h"

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace
{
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
    const std::string_view view(buffer.data(), buffer.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::hash<std::string_view>{}(view));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(BM_MurmurHash2)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_MurmurHash64)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_StdHash)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK_MAIN();
