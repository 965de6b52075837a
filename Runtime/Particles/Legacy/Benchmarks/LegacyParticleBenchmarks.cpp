// The legacy particles' per-frame paths at the emitter limit (16,250
// particles) against what a user would write instead: the animator against a
// plain loop doing the same arithmetic (same draws, keys and bounds), quad
// building against a memcpy of the same number of vertex bytes, and the
// back-to-front sort against std::stable_sort of the particle records by the
// same depth. The program ends with a table of time ratios (ours / peer).
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleQuads.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr size_t kCount = kMaxLegacyParticles;
constexpr float kDt = 0.02f;

// The fixed seed gives each benchmark the same particles within one run. The order of the draws
// inside one Vector3f call is up to the compiler, so the set can differ between builds but not
// between the two sides of a comparison.
std::vector<Particle> MakeParticles()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Particle> particles(kCount);
    for (Particle& p : particles)
    {
        p.position = Vector3f(unit(rng) * 20 - 10, unit(rng) * 20 - 10, unit(rng) * 20 - 10);
        p.velocity = Vector3f(unit(rng) * 2 - 1, unit(rng) * 2 - 1, unit(rng) * 2 - 1);
        p.size = 0.1f + unit(rng);
        p.rotation = unit(rng) * 6;
        p.angularVelocity = unit(rng);
        // Long lives: nothing dies while the benchmark runs.
        p.startEnergy = 1e6f + unit(rng) * 1e6f;
        // Between 20 % and 100 % of life is left, so 4 * energy / startEnergy runs from 0.8 to 4
        // and the colour blend meets all four key segments.
        p.energy = p.startEnergy * (0.2f + 0.8f * unit(rng));
        p.color = Color32(255, 255, 255, 255);
    }
    return particles;
}

const Color32 kKeys[5] = {{255, 255, 255, 10}, {255, 200, 180, 180}, {255, 255, 255, 255}, {90, 255, 180, 180},
                          {255, 255, 255, 10}};
const Vector3f kForce(0, -9.81f, 0), kRandomForce(1, 2, 3), kAxis(0, 0.5f, 0);
// Both are rates per second: one 0.02 s step keeps 0.9^0.02 = 0.9979 of the velocity and scales
// the size by 1.1^0.02 = 1.0019.
constexpr float kDamping = 0.9f, kGrow = 0.1f;

// Calls Simulate directly, so UpdateAnimator's autodestruct and size work is not timed. The
// particles carry on from iteration to iteration; only the bounds start afresh, as lo and hi do in
// the plain loop.
void AnimatorOurs(benchmark::State& state)
{
    ParticleAnimator animator(kMemBaseObject, kRegisterLater);
    std::copy(std::begin(kKeys), std::end(kKeys), animator.m_ColorAnimation);
    animator.m_Force = kForce;
    animator.m_RndForce = kRandomForce;
    animator.m_WorldRotationAxis = kAxis;
    animator.m_SizeGrow = kGrow;
    animator.SetDamping(kDamping);
    ParticleArray particles(kMemParticles);
    const std::vector<Particle> start = MakeParticles();
    particles.assign(start.data(), start.data() + start.size());
    ParticleUpdateContext context;
    context.worldSpace = true;
    for (auto _ : state)
    {
        context.ResetBounds();
        animator.Simulate(particles, context, kDt);
        benchmark::DoNotOptimize(context.boundsMax);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

// Follows the order of Simulate: age, colour, three draws, velocity, turn, move, growth, bounds,
// rotation. An operation changed there has to change here too, or the ratio stops comparing like
// with like.
void AnimatorPlain(benchmark::State& state)
{
    std::vector<Particle> particles = MakeParticles();
    Rand random(2);
    for (auto _ : state)
    {
        const Vector3f forceStep = kForce * kDt, randomStep = kRandomForce * kDt, axisStep = kAxis * kDt;
        const float damping = std::pow(kDamping, kDt), grow = std::pow(1.0f + kGrow, kDt);
        Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (Particle& p : particles)
        {
            // There is no removal test here; the loop relies on the long lives from MakeParticles.
            // Even the shortest, 200,000 s, lasts about ten million steps.
            p.energy -= kDt;
            // Colour: the two keys around the life fraction, each channel blended.
            const float t = std::min(4.0f * p.energy / p.startEnergy, 3.99999f);
            // The cap at 3.99999 keeps k at 3 or less; at full energy t would be 4 and kKeys[3 -
            // k] would read before the array.
            const int k = int(t);
            // The weight runs from 0 to 255 within a segment: t = 2.5 gives k = 2 and w = 128, so
            // a channel going from 200 to 100 comes out at 150.
            const int w = int((t - float(k)) * 255.0f + 0.5f);
            const Color32 a = kKeys[4 - k], b = kKeys[3 - k];
            // Signed division rounds toward zero where AnimatedColor's shift rounds down, so a
            // falling channel can end one higher here.
            p.color = Color32(uint8_t(a.r + (int(b.r) - int(a.r)) * w / 256), uint8_t(a.g + (int(b.g) - int(a.g)) * w / 256),
                              uint8_t(a.b + (int(b.b) - int(a.b)) * w / 256), uint8_t(a.a + (int(b.a) - int(a.a)) * w / 256));
            const float rx = random.GetFloat(), ry = random.GetFloat(), rz = random.GetFloat();
            p.velocity = p.velocity * damping + forceStep +
                         Vector3f(randomStep.x * (1 - 2 * rx), randomStep.y * (1 - 2 * ry), randomStep.z * (1 - 2 * rz));
            p.velocity += Cross(axisStep, p.velocity);
            p.position += p.velocity * kDt;
            p.size *= grow;
            lo = Vector3f(std::min(lo.x, p.position.x), std::min(lo.y, p.position.y), std::min(lo.z, p.position.z));
            hi = Vector3f(std::max(hi.x, p.position.x), std::max(hi.y, p.position.y), std::max(hi.z, p.position.z));
            p.rotation += p.angularVelocity * kDt;
        }
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(lo);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

Matrix4x4f ViewMatrix()
{
    Matrix4x4f view;
    // 0.0871557 and 0.9961947 are the sine and cosine of 5 degrees, half the turn, so the view is
    // tilted 10 degrees about x. The farthest corner of the particle box is about 44 units away,
    // inside the far clip of 100 that QuadsOurs sets.
    view.SetTRInverse(Vector3f(0, 5, -30), Quaternionf(0.0871557f, 0, 0, 0.9961947f));
    return view;
}

void QuadsOurs(benchmark::State& state)
{
    const std::vector<Particle> particles = MakeParticles();
    std::vector<ParticleVertex> vertices(kCount * 4);
    // Four by four tiles give the 16 frames that frameCount states. The settings hold only a
    // pointer to them, so frames has to outlive the loop.
    const std::vector<Rectf> frames = ComputeParticleUVFrames(4, 4);
    ParticleQuadSettings settings;
    settings.mode = state.range(0);
    settings.toView = ViewMatrix();
    settings.maxWorldSize = 10;
    settings.farClip = 100;
    settings.uvFrames = frames.data();
    settings.frameCount = 16;
    settings.framePasses = 16;
    for (auto _ : state)
    {
        BuildParticleQuads(particles.data(), kCount, settings, vertices.data());
        benchmark::DoNotOptimize(vertices.data());
        // The vertices are not read back. Passing their address and then clobbering memory makes
        // the writes count as observed, so they cannot be optimised away.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertices.size() * sizeof(ParticleVertex)));
}

void QuadsMemcpy(benchmark::State& state)
{
    std::vector<ParticleVertex> source(kCount * 4), vertices(kCount * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i].position = Vector3f(float(i), 0, 0);
    for (auto _ : state)
    {
        std::memcpy(vertices.data(), source.data(), vertices.size() * sizeof(ParticleVertex));
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(vertices.size() * sizeof(ParticleVertex)));
}

// Both sides start every iteration from the same unsorted copy.
void SortOurs(benchmark::State& state)
{
    const std::vector<Particle> start = MakeParticles();
    const Matrix4x4f view = ViewMatrix();
    ParticleArray particles(kMemParticles);
    std::vector<float> depths;
    std::vector<uint32_t> order;
    std::vector<Particle> staging;
    for (auto _ : state)
    {
        // This copy of 16,250 * 48 = 780,000 bytes is timed here and in SortStd, which pulls the
        // ratio a little toward 1.
        particles.assign(start.data(), start.data() + start.size());
        SortParticlesBackToFront(particles, view, depths, order, staging);
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void SortStd(benchmark::State& state)
{
    const std::vector<Particle> start = MakeParticles();
    const Matrix4x4f view = ViewMatrix();
    std::vector<Particle> particles;
    for (auto _ : state)
    {
        particles = start;
        std::stable_sort(particles.begin(), particles.end(), [&](const Particle& a, const Particle& b) {
            // The depths are worked out anew in each comparison; the smaller view z sorts first,
            // and particles of equal z keep their starting order.
            return view.MultiplyVector3(a.position).z < view.MultiplyVector3(b.position).z;
        });
        benchmark::DoNotOptimize(particles.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("Animator/Ours", AnimatorOurs);
    benchmark::RegisterBenchmark("Animator/Plain", AnimatorPlain);
    // Each Arg is appended to the name, so the comparisons' "Quads/Ours/0" and "Quads/Ours/1" hold
    // only while kParticleBillboard is 0 and kParticleStretched is 1.
    benchmark::RegisterBenchmark("Quads/Ours", QuadsOurs)->Arg(kParticleBillboard)->Arg(kParticleStretched);
    benchmark::RegisterBenchmark("Quads/Memcpy", QuadsMemcpy);
    benchmark::RegisterBenchmark("Sort/Ours", SortOurs);
    benchmark::RegisterBenchmark("Sort/StableSort", SortStd);

    BenchmarkReport report("kelto_bench_legacy_particles",
                           "legacy particles at the emitter limit: animator, quad building and back-to-front sort");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("Animator, 16250 particles: ours / plain loop", "Animator/Ours", "Animator/Plain");
    report.AddComparison("Billboard quads, 16250 particles: ours / memcpy of the bytes", "Quads/Ours/0", "Quads/Memcpy");
    report.AddComparison("Stretched quads, 16250 particles: ours / memcpy of the bytes", "Quads/Ours/1", "Quads/Memcpy");
    report.AddComparison("Back-to-front sort, 16250 particles: ours / std::stable_sort", "Sort/Ours", "Sort/StableSort");
    report.AddNote("Peers: the plain loop does the animator's arithmetic per particle (colour keys, three xorshift "
                   "draws, damping, forces, axis turn, move, growth, bounds); memcpy copies the 2.34 MB the quads "
                   "fill; std::stable_sort orders the 48-byte records by the same view depth, computed in the "
                   "comparison. Both sort sides start each iteration from the same unsorted copy.");
    return report.Run();
}
