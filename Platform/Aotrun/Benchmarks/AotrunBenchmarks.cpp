// Managed allocation against mimalloc (and against bdwgc's own allocation
// call, which the runtime's per-thread front end replaces), and invoking
// Update through the runtime against a direct C++ virtual call. Prints the
// ratios at the end.
#include "Platform/Aotrun/Aotrun.h"
#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Managed.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#define GC_THREADS
#define GC_NO_THREAD_REDIRECTS
#include <gc/gc.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace BenchAot
{
// The allocation rows all take their block size from sizeof(Mover), so adding a field here changes
// what each of them measures. NativeMover below repeats the three data fields and the virtual
// Update and has to be kept in step by hand.
class Mover : public System::Object
{
    KELTO_MANAGED_CLASS(Mover, System::Object)
    KELTO_FIELD(public, float, x);
    KELTO_FIELD(public, float, y);
    KELTO_FIELD(public, int32_t, frames);
    KELTO_METHOD(public_virtual, void, Update, ());
};

// Adds no fields: it exists so that Update has an override, which makes the invoke row resolve a
// method declared on Mover to the one of the object's real class.
class FastMover : public Mover
{
    KELTO_MANAGED_CLASS(FastMover, Mover)
    void Update() override;
};

// Kept out of line so that the Update rows pay for a real call; the body is only a float add and
// an increment, so call overhead dominates the time.
__attribute__((noinline)) void Mover::Update()
{
    x += 1.0f;
    ++frames;
}

__attribute__((noinline)) void FastMover::Update()
{
    x += 2.0f;
    ++frames;
}

// The same shape as plain C++ objects, for the direct call.
struct NativeMover
{
    // BM_DirectVirtualUpdate deletes a NativeFastMover through a NativeMover pointer, which is
    // undefined behaviour without a virtual destructor.
    virtual ~NativeMover() = default;
    virtual void Update();
    float x = 0;
    float y = 0;
    int32_t frames = 0;
};

struct NativeFastMover : NativeMover
{
    void Update() override;
};

__attribute__((noinline)) void NativeMover::Update()
{
    x += 1.0f;
    ++frames;
}

__attribute__((noinline)) void NativeFastMover::Update()
{
    x += 2.0f;
    ++frames;
}
} // namespace BenchAot

KELTO_REGISTER_CLASS(BenchAot::Mover, "AotrunBench", "BenchAot", "Mover") {}
KELTO_REGISTER_CLASS(BenchAot::FastMover, "AotrunBench", "BenchAot", "FastMover") {}

namespace
{
using namespace BenchAot;

// sizeof(kText) counts the terminating zero, 24 in all, so both string rows subtract 1 to get the
// 23 characters.
constexpr const char kText[] = "Player position updated"; // 23 characters

void BM_ManagedSmallObject(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Aotrun::New<Mover>());
}

// The runtime's allocation alone (the per-thread front end), no object set-up.
void BM_RuntimeAllocation(benchmark::State& state)
{
    // Fetched once before the loop, so the class lookup stays out of the timed part.
    RtClass* klass = Mover::GetClass();
    for (auto _ : state)
        benchmark::DoNotOptimize(Aotrun::AllocateInstance(klass, sizeof(Mover)));
}

// The same block from bdwgc's allocation call, without the front end.
void BM_GcMallocSmallObject(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GC_MALLOC(sizeof(Mover)));
}

void BM_MimallocSmallObject(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Zeroed memory, because GC_MALLOC also returns cleared blocks; plain mi_malloc would
        // leave that work out of this side of the ratio.
        void* memory = mi_zalloc(sizeof(Mover));
        // Makes the block count as used between allocation and free; otherwise the compiler could
        // drop the pair.
        benchmark::DoNotOptimize(memory);
        mi_free(memory);
    }
}

void BM_ManagedString(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(System::String::New(kText, sizeof(kText) - 1));
}

void BM_MimallocString(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The peer: a UTF-16 copy of the same text in a malloc'd block.
        const size_t units = sizeof(kText) - 1;
        // Room for 23 units and the terminator, 24 * 2 = 48 bytes. No clearing is needed, since
        // the loop and the final store write every unit.
        auto memory = static_cast<char16_t*>(mi_malloc((units + 1) * sizeof(char16_t)));
        for (size_t i = 0; i < units; ++i)
            memory[i] = static_cast<char16_t>(kText[i]);
        memory[units] = 0;
        benchmark::DoNotOptimize(memory);
        mi_free(memory);
    }
}

// Calls a timed iteration: one call is a few nanoseconds, about what the
// benchmark loop itself costs, which would blur the ratio.
constexpr int kCallsPerIteration = 64;

void BM_RuntimeInvokeUpdate(benchmark::State& state)
{
    Mover* mover = Aotrun::New<FastMover>().Get();
    const RtMethod* update = aotrun_class_find_method(Mover::GetClass(), "Update", 0, 0);
    // The lookup on Mover finds the base declaration; this swaps it for the method of the object's
    // own class, FastMover. Both steps run before the loop, so only the invocation is timed.
    update = aotrun_object_get_virtual_method(mover, update);
    // The handle keeps the object reachable for the collector while the loop uses the raw pointer,
    // so it is freed only after the last call.
    const uint32_t handle = aotrun_gchandle_new(mover, true);
    AotrunObject* exception = nullptr;
    for (auto _ : state)
    {
        for (int call = 0; call < kCallsPerIteration; ++call)
        {
            benchmark::DoNotOptimize(aotrun_runtime_invoke(update, mover, nullptr, &exception));
            benchmark::ClobberMemory();
        }
    }
    // Counts calls, not iterations: 1,000 iterations report 64,000 items.
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    aotrun_gchandle_free(handle);
}

void BM_DirectVirtualUpdate(benchmark::State& state)
{
    NativeMover* mover = new NativeFastMover;
    for (auto _ : state)
    {
        for (int call = 0; call < kCallsPerIteration; ++call)
        {
            // Hides where the pointer came from; otherwise the compiler could see the new
            // NativeFastMover above and turn the virtual call into a direct one.
            benchmark::DoNotOptimize(mover);
            mover->Update();
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    delete mover;
}

// The comparisons in main refer to these functions by name as strings, so renaming one means
// changing its string there too.
BENCHMARK(BM_ManagedSmallObject);
BENCHMARK(BM_RuntimeAllocation);
BENCHMARK(BM_GcMallocSmallObject);
BENCHMARK(BM_MimallocSmallObject);
BENCHMARK(BM_ManagedString);
BENCHMARK(BM_MimallocString);
BENCHMARK(BM_RuntimeInvokeUpdate);
BENCHMARK(BM_DirectVirtualUpdate);

} // namespace

int main(int argc, char** argv)
{
    // Runs before any benchmark, since their bodies allocate managed objects and look up classes.
    aotrun_init("Aotrun Root Domain");
    BenchmarkReport report("kelto_bench_aotrun", "managed allocation and invoke against mimalloc and a virtual call");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("small object: managed vs mimalloc", "BM_ManagedSmallObject", "BM_MimallocSmallObject");
    report.AddComparison("small object: GC_MALLOC vs mimalloc", "BM_GcMallocSmallObject", "BM_MimallocSmallObject");
    report.AddComparison("string: managed vs mimalloc", "BM_ManagedString", "BM_MimallocString");
    report.AddComparison("Update: runtime invoke vs virtual call", "BM_RuntimeInvokeUpdate", "BM_DirectVirtualUpdate",
                         2.0);
    report.AddNote("Update rows: " + std::to_string(kCallsPerIteration) +
                   " calls a timed iteration (the times are per iteration, the rates per call).");
    report.AddNote("Managed objects come from the collected heap (bdwgc) and are never freed explicitly; the peer "
                   "allocates and frees the same bytes with mi_zalloc/mi_malloc.");
    return report.Run();
}
