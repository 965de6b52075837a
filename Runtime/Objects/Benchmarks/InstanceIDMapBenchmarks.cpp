// The instance-ID map (sparsehash dense_hash_map, Jenkins hash, 131072 buckets
// at start) against the maps a user would pick instead: std::unordered_map
// and absl::flat_hash_map, each with its own default hash and pre-sized for
// the same load. Keys follow the engine's pattern: even IDs, runtime objects
// negative from -12, persistent ones positive from 2. Prints the time per
// operation and the peers' ratios to the dense map (above 1: ours is faster).
#include "Runtime/Objects/InstanceIDMap.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr size_t kPresize = InstanceIDMap::kInitialBucketCount / 2; // elements before the first growth

struct DenseMap
{
    static constexpr const char* kName = "dense_hash_map";
    InstanceIDMap::Map map{kPresize - 1};
    DenseMap()
    {
        map.set_empty_key(InstanceIDMap::kEmptyKey);
        map.set_deleted_key(InstanceIDMap::kDeletedKey);
    }
    void Insert(int32_t key, Object* value) { map.insert(InstanceIDMap::Map::value_type(key, value)); }
    Object* Find(int32_t key) const
    {
        const auto it = map.find(key);
        return it != map.end() ? it->second : nullptr;
    }
    void Erase(int32_t key) { map.erase(key); }
};

struct StdMap
{
    static constexpr const char* kName = "std::unordered_map";
    std::unordered_map<int32_t, Object*> map;
    StdMap() { map.reserve(kPresize); }
    void Insert(int32_t key, Object* value) { map.emplace(key, value); }
    Object* Find(int32_t key) const
    {
        const auto it = map.find(key);
        return it != map.end() ? it->second : nullptr;
    }
    void Erase(int32_t key) { map.erase(key); }
};

struct AbslMap
{
    static constexpr const char* kName = "absl::flat_hash_map";
    absl::flat_hash_map<int32_t, Object*> map;
    AbslMap() { map.reserve(kPresize); }
    void Insert(int32_t key, Object* value) { map.emplace(key, value); }
    Object* Find(int32_t key) const
    {
        const auto it = map.find(key);
        return it != map.end() ? it->second : nullptr;
    }
    void Erase(int32_t key) { map.erase(key); }
};

Object* FakeObject(int32_t key) { return reinterpret_cast<Object*>(static_cast<intptr_t>(key) * 16 + 4096); }

// count IDs: one in four persistent (2, 4, ...), the rest runtime (-12, -14, ...).
std::vector<int32_t> MakeKeys(size_t count)
{
    std::vector<int32_t> keys;
    keys.reserve(count);
    int32_t runtime = -10;
    int32_t persistent = 0;
    for (size_t i = 0; i < count; ++i)
        keys.push_back(i % 4 == 0 ? (persistent += 2) : (runtime -= 2));
    return keys;
}

template<class Map>
void BM_Lookup(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<int32_t> keys = MakeKeys(count);
    Map map;
    for (int32_t key : keys)
        map.Insert(key, FakeObject(key));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(keys[i]));
        i = i + 1 == count ? 0 : i + 1;
    }
}

// Lookups of IDs no object has (references to destroyed objects).
template<class Map>
void BM_LookupMiss(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    std::vector<int32_t> keys = MakeKeys(count);
    Map map;
    for (int32_t key : keys)
        map.Insert(key, FakeObject(key));
    for (int32_t& key : keys)
        key = key > 0 ? key + 1000000 : key - 1000000;
    std::shuffle(keys.begin(), keys.end(), std::mt19937(54321));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.Find(keys[i]));
        i = i + 1 == count ? 0 : i + 1;
    }
}

// Runtime churn: count live objects; each step creates one and destroys the oldest.
template<class Map>
void BM_InsertErase(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    Map map;
    int32_t newest = -10;
    int32_t oldest = -12;
    for (size_t i = 0; i < count; ++i)
    {
        newest -= 2;
        map.Insert(newest, FakeObject(newest));
    }
    for (auto _ : state)
    {
        newest -= 2;
        map.Insert(newest, FakeObject(newest));
        map.Erase(oldest);
        oldest -= 2;
        if (newest < -2000000000) // stay far from overflow in long runs
            state.SkipWithError("ID range exhausted");
    }
}

// Filling a fresh, pre-sized map with count objects (a level load).
template<class Map>
void BM_Fill(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<int32_t> keys = MakeKeys(count);
    for (auto _ : state)
    {
        Map map;
        for (int32_t key : keys)
            map.Insert(key, FakeObject(key));
        benchmark::DoNotOptimize(map.Find(keys.back()));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

// Keeps every benchmark's median time per iteration, keyed by its name (a
// single run's time when run without repetitions).
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(OO_None) {} // plain text: the table is kept in a file

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

const char* const kOperations[] = {"Lookup", "LookupMiss", "InsertErase", "Fill"};
const int kSizes[] = {10000, 60000};

// Medians of five short runs: the machine is shared, single runs are noisy.
benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* benchmark, int size)
{
    return benchmark->Arg(size)->Repetitions(5)->MinTime(0.1)->ReportAggregatesOnly(true);
}

template<class Map>
void RegisterFor()
{
    for (int size : kSizes)
    {
        const std::string suffix = std::string("/") + Map::kName; // the argument adds "/<size>"
        Configure(benchmark::RegisterBenchmark(("Lookup" + suffix).c_str(), &BM_Lookup<Map>), size);
        Configure(benchmark::RegisterBenchmark(("LookupMiss" + suffix).c_str(), &BM_LookupMiss<Map>), size);
        Configure(benchmark::RegisterBenchmark(("InsertErase" + suffix).c_str(), &BM_InsertErase<Map>), size);
        Configure(benchmark::RegisterBenchmark(("Fill" + suffix).c_str(), &BM_Fill<Map>), size)
            ->Unit(benchmark::kMicrosecond);
    }
}

void PrintRatios(const std::map<std::string, double>& times)
{
    std::printf("\nRatio of each peer's time to the dense_hash_map's (above 1: the instance-ID map is faster)\n");
    std::printf("%-12s %7s %20s %20s %20s\n", "operation", "objects", "dense_hash_map time", "std::unordered_map",
                "absl::flat_hash_map");
    for (const char* operation : kOperations)
    {
        for (int size : kSizes)
        {
            const auto name = [&](const char* map) {
                return std::string(operation) + "/" + map + "/" + std::to_string(size);
            };
            const auto dense = times.find(name(DenseMap::kName));
            const auto stdMap = times.find(name(StdMap::kName));
            const auto absl = times.find(name(AbslMap::kName));
            if (dense == times.end() || stdMap == times.end() || absl == times.end() || dense->second <= 0)
                continue;
            const bool perFill = std::string(operation) == "Fill";
            std::printf("%-12s %7d %17.1f %s %20.2f %20.2f\n", operation, size, dense->second, perFill ? "us" : "ns",
                        stdMap->second / dense->second, absl->second / dense->second);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    RegisterFor<DenseMap>();
    RegisterFor<StdMap>();
    RegisterFor<AbslMap>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter.times);
    benchmark::Shutdown();
    return 0;
}
