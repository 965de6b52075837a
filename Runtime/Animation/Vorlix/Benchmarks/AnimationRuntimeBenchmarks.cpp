// The animation runtime's two hot loops side by side with what a user would
// write instead: streamed clip sampling at 60 Hz against a loop that
// binary-searches each curve's keys, and a whole-pose local to global
// conversion against the same composition written with GLM. Each pair works
// on the same inputs; the program ends with a table of time ratios
// (ours / peer).
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace vorlix;

constexpr int kCurves = 200;
constexpr float kClipLength = 10.0f;
constexpr int kFrames = 600; // 10 s at 60 Hz
constexpr uint32_t kNodes = 10000;

// The same key times are held twice, once as a bare float array for the binary search and once
// inside the keys with their coefficients. Both vectors are filled in step, so an index found in
// times is also the index of its cubic in keys.
struct Curve
{
    std::vector<float> times;
    std::vector<builder::CubicKey> keys;
};

struct Inputs
{
    testing::CountingAllocator allocator;
    std::vector<Curve> curves;
    Clip* clip = nullptr;
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    // Parent index per node for the GLM loop, with -1 for the root. The entries match the parents
    // given to BuildSkeleton, so both sides walk the same tree.
    std::vector<int32_t> parents;
    struct GlmXform
    {
        glm::vec3 t;
        glm::quat q;
        glm::vec3 s;
    };
    std::vector<GlmXform> glmLocal;

    Inputs()
    {
        // One engine with a fixed seed feeds all the draws below, so adding or moving a draw
        // changes the data that follows it.
        std::mt19937 engine(96);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), step(0.1f, 0.5f);
        builder::ClipBuilder clipBuilder;
        for (int c = 0; c < kCurves; ++c)
        {
            Curve curve;
            // Keys start at 0 and are 0.1 to 0.5 s apart, about 0.3 s on average, which gives
            // roughly 33 keys over the 10 s clip.
            for (float t = 0.0f; t < kClipLength; t += step(engine))
            {
                curve.times.push_back(t);
                curve.keys.push_back({t, unit(engine), unit(engine), unit(engine), unit(engine)});
            }
            clipBuilder.AddStreamedCurve(curve.keys);
            curves.push_back(std::move(curve));
        }
        clip = clipBuilder.Build(allocator);

        std::vector<builder::NodeDesc> nodes{{-1, 0}};
        parents.push_back(-1);
        for (uint32_t i = 1; i < kNodes; ++i)
        {
            // A parent lies before its node, at most 50 places back: node 1 can pick only node 0,
            // node 120 picks from 70 to 119. This order lets one forward pass finish a parent
            // before its children.
            const int32_t parent = std::uniform_int_distribution<int32_t>(std::max(0, int32_t(i) - 50), int32_t(i) - 1)(engine);
            nodes.push_back({parent, i});
            parents.push_back(parent);
        }
        skeleton = builder::BuildSkeleton(nodes, {}, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
        std::uniform_real_distribution<float> scale(0.9f, 1.1f);
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            const glm::quat q = glm::normalize(glm::quat(unit(engine), unit(engine), unit(engine), unit(engine)));
            // Scales near 1 matter because a node's global scale is a product along its parent
            // chain. The average step back is about 25 nodes, so the last nodes sit some 400
            // levels deep, where larger factors would soon overflow or vanish.
            const glm::vec3 t(unit(engine), unit(engine), unit(engine)), s(scale(engine), scale(engine), scale(engine));
            // The quaternion goes into float4 as x, y, z, w, while the glm::quat constructor takes
            // w first. Both poses are filled from the same q, t and s, so they hold equal values.
            local->m_X[i] = xform(float4(t.x, t.y, t.z, 0), float4(q.x, q.y, q.z, q.w), float4(s.x, s.y, s.z, 1));
            glmLocal.push_back({t, q, s});
        }
    }
};

// The inputs are built on the first call and shared afterwards. The benchmarks call this before
// their timing loop, so the building isn't measured.
Inputs& GetInputs()
{
    static Inputs s_Inputs;
    return s_Inputs;
}

// One play-through of the clip at 60 Hz.
void SampleStreamedVorlix(benchmark::State& state)
{
    Inputs& in = GetInputs();
    // The memory is made once and kept across iterations, so its allocation stays out of the
    // timing. When a new iteration starts, the sampled time jumps back from about 9.98 s to 0.
    ClipMemory* memory = CreateClipMemory(*in.clip, kCurves, in.allocator);
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // The time is computed from the frame number, not summed up, so rounding doesn't build
            // up. The last frame is 599/60, just inside the clip.
            SampleClip(*in.clip, float(frame) / 60.0f, *memory, out.data());
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    DestroyClipMemory(memory, in.allocator);
    state.SetItemsProcessed(state.iterations() * kFrames * kCurves);
}

void SampleBinarySearch(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<float> out(kCurves);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const float t = float(frame) / 60.0f;
            for (int c = 0; c < kCurves; ++c)
            {
                const Curve& curve = in.curves[size_t(c)];
                // upper_bound finds the first key after t, so the key before it owns the segment.
                // With keys at 0, 0.3 and 0.7 and t = 0.3 it returns 0.7, and the cubic of 0.3 is
                // evaluated at x = 0.
                const auto after = std::upper_bound(curve.times.begin(), curve.times.end(), t);
                float value = 0.0f;
                if (after != curve.times.begin())
                {
                    const builder::CubicKey& k = curve.keys[size_t(after - curve.times.begin() - 1)];
                    const float x = t - k.time;
                    value = k.d + x * (k.c + x * (k.b + x * k.a));
                }
                out[size_t(c)] = value;
            }
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kCurves);
}

void LocalToGlobalVorlix(benchmark::State& state)
{
    Inputs& in = GetInputs();
    SkeletonPose* global = CreateSkeletonPose(*in.skeleton, in.allocator);
    for (auto _ : state)
    {
        SkeletonPoseComputeGlobal(*in.skeleton, *in.local, *global);
        benchmark::DoNotOptimize(global->m_X.Get());
        benchmark::ClobberMemory();
    }
    DestroySkeletonPose(global, in.allocator);
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void LocalToGlobalGlm(benchmark::State& state)
{
    const Inputs& in = GetInputs();
    std::vector<Inputs::GlmXform> global(kNodes);
    for (auto _ : state)
    {
        global[0] = in.glmLocal[0];
        for (uint32_t i = 1; i < kNodes; ++i)
        {
            // Holding a reference into global is fine while writing global[i], since the vector
            // has its full size from the start and a parent's index is below i.
            const Inputs::GlmXform& p = global[size_t(in.parents[i])];
            const Inputs::GlmXform& l = in.glmLocal[i];
            // The child's translation is scaled, then rotated, then moved by the parent.
            // Normalizing at each step keeps rounding errors from growing along deep chains.
            global[i] = {p.t + p.q * (p.s * l.t), glm::normalize(p.q * l.q), p.s * l.s};
        }
        benchmark::DoNotOptimize(global.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("SampleStreamed/Vorlix", SampleStreamedVorlix);
    benchmark::RegisterBenchmark("SampleStreamed/BinarySearch", SampleBinarySearch);
    benchmark::RegisterBenchmark("LocalToGlobal/Vorlix", LocalToGlobalVorlix);
    benchmark::RegisterBenchmark("LocalToGlobal/Glm", LocalToGlobalGlm);

    BenchmarkReport report("kelto_bench_animation_runtime",
                           "animation runtime: streamed clip sampling and local to global poses");
    // A false result ends the program with exit code 1 before the comparisons are added.
    if (!report.Initialize(&argc, argv))
        return 1;
    // The two names must be spelled as in RegisterBenchmark above, since the strings are the link
    // between a comparison and its runs.
    report.AddComparison("200 streamed curves, 600 frames at 60 Hz (about 30 keys a curve)", "SampleStreamed/Vorlix",
                         "SampleStreamed/BinarySearch");
    report.AddComparison("Local to global, 10000 nodes (parents up to 50 before)", "LocalToGlobal/Vorlix",
                         "LocalToGlobal/Glm");
    report.AddNote("Peers: per frame, std::upper_bound over each curve's key times and the same cubic, into the "
                   "same output; GLM 0.9.9 (GLM_FORCE_INLINE) vec3/quat transforms composed by the same rule "
                   "(t + q·(s⊙t'), normalize(q·q'), s⊙s') with glm::normalize. Same inputs, -O2, "
                   "-ffp-contract=off on both sides.");
    return report.Run();
}
