// The frame update and the renderer's quads: one frame of 20 systems of
// 5,000 particles on every core against one thread; the step of 100,000
// particles against a plain structure-of-arrays loop doing the same
// integration; the quads of 5,000 billboards against a memcpy of the same
// bytes.
#include "Runtime/Particles/Benchmarks/UpdateBenchmarks.h"

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemGeometry.h"
#include "Runtime/Particles/Testing/ParticleSystemFixture.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Jobs/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr size_t kSystems = 20;
constexpr size_t kPerSystem = 5000;
constexpr size_t kStepParticles = 100000;
constexpr size_t kQuadParticles = 5000;
constexpr float kFrame = 1.0f / 60.0f;

// Several benchmarks need the engine and a run may select just some of them, so each one calls
// this and the first call does the work.
void StartOnce()
{
    static bool started = false;
    if (!started)
    {
        StartParticlesEngine();
        started = true;
    }
}

// A system that keeps its particles (no emission, lives of a million
// seconds) with the velocity, colour and size modules on.
ParticleSystem& BenchSystem(size_t particles, uint32_t seed)
{
    ParticleSystem& system = MakeTestParticleSystem("bench", seed);
    system.GetEmissionModule().m_Enabled = false;
    // Set before the spawn below, so the limit already has room for the requested number.
    system.GetInitialModule().m_MaxNumParticles = int32_t(particles);
    system.GetInitialModule().m_StartLifetime.SetConstant(1e6f);
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.m_Enabled = true;
    velocity.m_X.SetConstant(1.0f);
    velocity.m_Y.SetConstant(2.0f);
    velocity.m_Z.SetConstant(3.0f);
    system.GetColorModule().m_Enabled = true;
    system.GetSizeModule().m_Enabled = true;
    system.GetSizeModule().m_Curve.SetConstant(0.5f);
    // Comes last, when the modules are configured. With emission off, these are all the particles
    // the system gets.
    SpawnTestParticles(system, particles, 0.0f);
    return system;
}

// Removes the system by destroying its game object, so the reference must not be used afterwards.
void Destroy(ParticleSystem& system)
{
    Kelto::DestroyGameObjectHierarchy(*system.GetGameObjectPtr());
}

void Frames(benchmark::State& state, bool allCores)
{
    StartOnce();
    // Created only for the run on every core; the one-thread run goes through the same code
    // without a scheduler made here.
    if (allCores)
        CreateJobScheduler();
    std::vector<ParticleSystem*> systems;
    for (size_t i = 0; i < kSystems; ++i)
        systems.push_back(&BenchSystem(kPerSystem, uint32_t(i)));
    for (auto _ : state)
    {
        // The two calls together make one frame: the update is begun, then ended before the next
        // pass starts.
        ParticleSystem::BeginUpdateAll(kFrame);
        ParticleSystem::EndUpdateAll();
    }
    // Each pass counts 20 * 5000 = 100,000 particles.
    state.SetItemsProcessed(int64_t(state.iterations() * kSystems * kPerSystem));
    // The frame calls name no system, so any left alive would add its work to the next frame
    // benchmark. The systems go before the scheduler does.
    for (ParticleSystem* system : systems)
        Destroy(*system);
    if (allCores)
        DestroyJobScheduler();
}

void FrameAllCores(benchmark::State& state)
{
    Frames(state, true);
}

void FrameOneThread(benchmark::State& state)
{
    Frames(state, false);
}

void StepOurs(benchmark::State& state)
{
    StartOnce();
    ParticleSystem& system = BenchSystem(kStepParticles, 1);
    for (auto _ : state)
    {
        // Steps this one system directly, without the frame calls, so it compares with a single
        // plain loop.
        ParticleSystem::SimulateStep(system, system.GetSettings(), system.GetState(), system.GetParticles(), 0,
                                     kFrame);
        benchmark::DoNotOptimize(system.GetParticles().position.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kStepParticles));
    Destroy(system);
}

// The same step by hand: the animated velocity set from the constant
// velocity module, ageing with the kill test, integration.
void StepPlain(benchmark::State& state)
{
    std::vector<float> px(kStepParticles), py(kStepParticles), pz(kStepParticles);
    std::vector<float> vx(kStepParticles, 0.5f), vy(kStepParticles, 1.0f), vz(kStepParticles, 5.0f);
    std::vector<float> ax(kStepParticles), ay(kStepParticles), az(kStepParticles);
    std::vector<float> life(kStepParticles, 1e6f);
    for (auto _ : state)
    {
        size_t count = kStepParticles;
        for (size_t i = 0; i < count; ++i)
        {
            // Assigned, not added, so the animated velocity stays the same from pass to pass.
            ax[i] = 1.0f;
            ay[i] = 2.0f;
            az[i] = 3.0f;
        }
        // The index moves on only when the particle survives. After a removal the last particle
        // sits in slot i and has to be tested as well.
        for (size_t i = 0; i < count;)
        {
            life[i] -= kFrame;
            // Lives begin at a million seconds, so the test costs its time for each particle while
            // the count stays at 100,000.
            if (life[i] < 0.0f)
            {
                --count;
                px[i] = px[count];
                life[i] = life[count];
            }
            else
                ++i;
        }
        for (size_t i = 0; i < count; ++i)
        {
            px[i] += (vx[i] + ax[i]) * kFrame;
            py[i] += (vy[i] + ay[i]) * kFrame;
            pz[i] += (vz[i] + az[i]) * kFrame;
        }
        // All three axes are reported, so that the compiler cannot drop the work for one of them.
        benchmark::DoNotOptimize(px.data());
        benchmark::DoNotOptimize(py.data());
        benchmark::DoNotOptimize(pz.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kStepParticles));
}

// Everything the two quad benchmarks share: the system, its colours and sizes, the prepared setup
// and the vertex output.
struct QuadInput
{
    ParticleSystem* system = nullptr;
    ParticleRenderArrays arrays;
    ParticleQuadSetup setup;
    std::vector<ParticleQuadVertex> out;
};

// Builds the input on the first call and returns the same one later; a non-null system marks it as
// built. That system is not destroyed by the benchmarks.
QuadInput& Quads()
{
    static QuadInput input;
    if (!input.system)
    {
        StartOnce();
        input.system = &BenchSystem(kQuadParticles, 3);
        ParticleBuffer& buffer = input.system->GetParticles();
        // The new elements hold no defined values until ComputeRenderArrays is run for the same
        // range just below.
        input.arrays.colors.resize_uninitialized(kQuadParticles);
        input.arrays.sizes.resize_uninitialized(kQuadParticles);
        ParticleSystem::ComputeRenderArrays(*input.system, buffer, input.arrays, 0, kQuadParticles);
        // Has to come before MakeQuadSetup, which is given the renderer found on this object
        // through a dereferenced query.
        Kelto::AddComponent(*input.system->GetGameObjectPtr(), "ParticleSystemRenderer", nullptr);
        Matrix4x4f view;
        view.SetTR(Vector3f(0, 0, -20), Quaternionf(0, 0, 0, 1));
        input.setup = MakeQuadSetup(*input.system->GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>(),
                                    *input.system, view, Matrix4x4f::Identity());
        // Four vertices per particle: 20,000 for 5,000 billboards, which at 1,040,000 bytes makes
        // 52 bytes each.
        input.out.resize(4 * kQuadParticles);
    }
    return input;
}

void QuadsOurs(benchmark::State& state)
{
    QuadInput& input = Quads();
    for (auto _ : state)
    {
        WriteParticleQuads(input.setup, input.system->GetParticles(), input.arrays, 0, kQuadParticles,
                           input.out.data());
        benchmark::DoNotOptimize(input.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kQuadParticles));
}

// The same bytes, already made, copied into the buffer.
void QuadsMemcpy(benchmark::State& state)
{
    QuadInput& input = Quads();
    // Fills the output once before timing, so the copied bytes are real quads even when QuadsOurs
    // has not run.
    WriteParticleQuads(input.setup, input.system->GetParticles(), input.arrays, 0, kQuadParticles,
                       input.out.data());
    // A separate copy is needed because memcpy does not allow source and destination to overlap.
    std::vector<ParticleQuadVertex> made = input.out;
    for (auto _ : state)
    {
        std::memcpy(input.out.data(), made.data(), made.size() * sizeof(ParticleQuadVertex));
        benchmark::DoNotOptimize(input.out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kQuadParticles));
}
} // namespace

void RegisterUpdateBenchmarks()
{
    // Measures wall time: by default the library counts the main thread's CPU time, which would
    // leave out the work done on other threads.
    benchmark::RegisterBenchmark("Frame/AllCores", FrameAllCores)->UseRealTime();
    benchmark::RegisterBenchmark("Frame/OneThread", FrameOneThread)->UseRealTime();
    benchmark::RegisterBenchmark("Step/Ours", StepOurs);
    benchmark::RegisterBenchmark("Step/Plain", StepPlain);
    benchmark::RegisterBenchmark("Quads/Ours", QuadsOurs);
    benchmark::RegisterBenchmark("Quads/Memcpy", QuadsMemcpy);
}

void AddUpdateComparisons(BenchmarkReport& report)
{
    // The names must match those registered above. Here the pair is every core against one thread,
    // so a ratio below 1 means the extra cores help.
    report.AddComparison("One frame, 20 systems of 5000 particles: every core / one thread", "Frame/AllCores",
                         "Frame/OneThread");
    report.AddComparison("Step of 100000 particles (velocity module, ageing, integration) vs plain SoA loop",
                         "Step/Ours", "Step/Plain");
    report.AddComparison("Quads of 5000 billboards vs memcpy of the same 1,040,000 bytes", "Quads/Ours",
                         "Quads/Memcpy");
}
