// The instance-ID map (sparsehash dense_hash_map, Jenkins hash, 131072 buckets
// at start) against the maps a user would pick instead: std::unordered_map
// and absl::flat_hash_map, each with its own default hash and pre-sized for
// the same load. Keys follow the engine's pattern: even IDs, runtime objects
// negative from -12, persistent ones positive from 2. Prints the time per
// operation and the ratios ours / peer (below 1: ours is faster).
#include "Runtime/Objects/InstanceIDMap.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// With 131072 initial buckets this is 65536, above the larger entry of kSizes (60000), so filling
// a map to its starting size never makes it grow.
constexpr size_t kPresize = InstanceIDMap::kInitialBucketCount / 2; // elements before the first growth

// The three wrappers offer the same kName, Insert, Find and Erase, so each benchmark template runs
// identical code on every map. Insert keeps the old value when the key is already present, and
// Find gives null for a missing key.
struct DenseMap
{
    static constexpr const char* kName = "dense_hash_map";
    // dense_hash_map doubles its buckets while the expected count is at least half of them: asking
    // for 65536 would give 262144 buckets, while 65535 gives 131072.
    InstanceIDMap::Map map{kPresize - 1};
    DenseMap()
    {
        // The empty key must be set before the first insert or lookup and the deleted key before
        // the first erase; neither value may be stored as a key.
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
    // reserve counts elements, not buckets, so the map picks its own bucket count for that load.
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

// Turns an ID into a pointer value without creating an object: 2 gives 4128, -12 gives 3904. It
// must never be dereferenced. Widening before the multiplication keeps large negative IDs from
// overflowing 32 bits on 64-bit platforms.
Object* FakeObject(int32_t key) { return reinterpret_cast<Object*>(static_cast<intptr_t>(key) * 16 + 4096); }

// count IDs: one in four persistent (2, 4, ...), the rest runtime (-12, -14, ...).
std::vector<int32_t> MakeKeys(size_t count)
{
    std::vector<int32_t> keys;
    keys.reserve(count);
    // Both counters start one step early because they move before use: five keys come out as 2,
    // -12, -14, -16, 4.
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
    // The fixed seed gives every map the same lookup order, and shuffling keeps that order from
    // following insertion.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(12345));
    size_t i = 0;
    for (auto _ : state)
    {
        // Without DoNotOptimize the compiler could drop a lookup whose result is unused.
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
    // The shift leaves the stored range but keeps sign and evenness. At 60000 objects the stored
    // IDs span -90010 to 30000, so no shifted key can hit.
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
    // After the fill, newest is the last ID inserted and oldest the first one still live. With
    // 10000 objects these are -20010 and -12, so the first timed step inserts -20012 and erases
    // -12.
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
        // Construction with its pre-sizing and destruction happen inside the loop, so both are
        // part of the measured time.
        Map map;
        for (int32_t key : keys)
            map.Insert(key, FakeObject(key));
        benchmark::DoNotOptimize(map.Find(keys.back()));
    }
    // Reports throughput per object rather than per map: 10 iterations of 10000 count as 100000
    // items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}

// These names must match the prefixes in RegisterFor, since main rebuilds the benchmark names from
// them.
const char* const kOperations[] = {"Lookup", "LookupMiss", "InsertErase", "Fill"};
const int kSizes[] = {10000, 60000};

template<class Map>
void RegisterFor()
{
    for (int size : kSizes)
    {
        // The library appends the argument, so the full name becomes, for example,
        // "Lookup/dense_hash_map/10000".
        const std::string suffix = std::string("/") + Map::kName; // the argument adds "/<size>"
        benchmark::RegisterBenchmark(("Lookup" + suffix).c_str(), &BM_Lookup<Map>)->Arg(size);
        benchmark::RegisterBenchmark(("LookupMiss" + suffix).c_str(), &BM_LookupMiss<Map>)->Arg(size);
        benchmark::RegisterBenchmark(("InsertErase" + suffix).c_str(), &BM_InsertErase<Map>)->Arg(size);
        benchmark::RegisterBenchmark(("Fill" + suffix).c_str(), &BM_Fill<Map>)->Arg(size)->Unit(benchmark::kMicrosecond);
    }
}
} // namespace

int main(int argc, char** argv)
{
    RegisterFor<DenseMap>();
    RegisterFor<StdMap>();
    RegisterFor<AbslMap>();
    BenchmarkReport report("kelto_bench_objects",
                           "the instance-ID map (dense_hash_map) against std::unordered_map and absl::flat_hash_map");
    if (!report.Initialize(&argc, argv))
        return 1;
    // Four operations, two sizes and two peers make 16 comparisons out of 24 registered
    // benchmarks.
    for (const char* operation : kOperations)
    {
        for (int size : kSizes)
        {
            const auto name = [&](const char* map) {
                // Has to produce exactly the registered name, including the size suffix, for the
                // comparison to refer to that benchmark.
                return std::string(operation) + "/" + map + "/" + std::to_string(size);
            };
            const std::string label = std::string(operation) + ", " + std::to_string(size) + " objects vs ";
            report.AddComparison(label + "std::unordered_map", name(DenseMap::kName), name(StdMap::kName));
            report.AddComparison(label + "absl::flat_hash_map", name(DenseMap::kName), name(AbslMap::kName));
        }
    }
    report.AddNote("Peers allocate from the system heap (std::allocator, no engine operator new); the instance-ID "
                   "map's nodes go through its labelled allocator as in the engine. Lookup/LookupMiss/InsertErase: "
                   "per operation; Fill: one pre-sized map filled with all objects.");
    return report.Run();
}
