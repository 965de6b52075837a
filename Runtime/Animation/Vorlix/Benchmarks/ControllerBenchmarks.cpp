// A frame of 500 generic Animators (two layers, each a 1D blend tree of three
// clips of 60 dense float curves) through the whole controller path (state
// machines, blend trees, clip sampling, leaf and layer blending, the avatar
// passes) on every core and on one thread, against a plain loop that samples
// and blends the same clips directly (1D weights, dense frames, weighted
// sums, the override layer's lerp). The program checks both agree before
// timing; ratios are ours / peer.
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Testing/AnimatorHarness.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace vorlix;

constexpr int kAnimators = 500;
constexpr int kCurves = 60;
constexpr int kClips = 3;
constexpr float kDeltaTime = 1.0f / 60.0f;
// These IDs are used both for the parameter list and for the blend tree roots, which is how a
// layer's tree finds its parameter.
const uint32_t kSpeed = NameID("Speed");
const uint32_t kAim = NameID("Aim");

// The clips and the value list both get their IDs from here, so curve c of a clip and entry c of
// the values share an ID.
uint32_t CurveID(int c) { return NameID("Curve " + std::to_string(c)); }

// Clips, controller and value list that both sides read. They are built once, and the Animators
// and the plain loop take their data from this one instance.
struct Scene
{
    Scene()
    {
        for (int k = 0; k < kClips; ++k)
        {
            builder::MuscleClipBuilder clip(0.0f, 1.0f, 30.0f);
            clip.Settings().m_LoopTime = true;
            for (int c = 0; c < kCurves; ++c)
            {
                std::vector<float> times, values;
                for (int s = 0; s <= 8; ++s)
                {
                    times.push_back(float(s) / 8.0f);
                    // The clip and curve numbers shift the phase, so a mixed-up clip or curve
                    // shows up as a difference in Agree. The ends don't meet: curve 0 of clip 0
                    // runs from 0 to sin(5.6), about -0.63, so the loop point is a real jump.
                    values.push_back(std::sin(float(s) * 0.7f + float(c) * 0.3f + float(k)));
                }
                // Dense encoding puts all the curves into one frame table, which is what lets
                // PeerAnimators read the samples with a plain stride of kCurves.
                clip.AddGenericCurve(CurveID(c), builder::SmoothCurve(times, values), builder::CurveEncoding::Dense);
            }
            clips.push_back(clip.Build(allocator));
        }
        builder::ControllerDesc desc;
        desc.parameters = {{kSpeed, ValueType::Float}, {kAim, ValueType::Float}};
        for (uint32_t layer = 0; layer < 2; ++layer)
        {
            builder::BlendTreeNodeDesc root;
            root.parameterX = layer == 0 ? kSpeed : kAim;
            // Children are positions in the node list given to the motion set below, where the
            // root is node 0 and the leaves are 1 to 3. The thresholds follow the same order and
            // are the ones written into Weights1D.
            root.children = {1, 2, 3};
            root.thresholds = {0.0f, 1.0f, 2.0f};
            builder::StateDesc state;
            state.motionSets = {builder::MotionSetDesc{{root, builder::BlendTreeNodeDesc::Leaf(1),
                                                        builder::BlendTreeNodeDesc::Leaf(2),
                                                        builder::BlendTreeNodeDesc::Leaf(3)},
                                                       0}};
            // One machine is pushed per layer in step with the layers, so the layer number is also
            // its machine's position in the list.
            builder::StateMachineDesc machine;
            machine.states = {state};
            desc.stateMachines.push_back(machine);
            // The second layer's weight of 0.5 is repeated as a constant in PeerAnimators::Frame;
            // change both together or Agree fails.
            desc.layers.push_back(builder::LayerDesc{layer, 0, kLayerOverride, layer == 0 ? 1.0f : 0.5f});
        }
        controller = builder::BuildController(desc, allocator);
        // Pushed in curve order, so output c belongs to curve c. Agree depends on this when it
        // compares the outputs by index.
        for (int c = 0; c < kCurves; ++c)
            values.push_back({CurveID(c), ValueType::Float});
    }
    // Controller and clips go back to the allocator that made them. The body runs before the
    // members are destroyed, so the allocator still exists here.
    ~Scene()
    {
        DestroyControllerConstant(controller, allocator);
        for (ClipMuscleConstant* clip : clips)
            DestroyClipMuscleConstant(clip, allocator);
    }

    // Spreads the parameter evenly over 0 up to just below 2: Animator 0 gets 0, 125 gets 0.5 and
    // 499 gets 1.996.
    static float Speed(int i) { return 2.0f * float(i) / float(kAnimators); }
    // 7 and 500 share no factor, so this gives the same set of values as Speed in another order.
    // Animator 100 gets 0.8 here and 0.4 from Speed, so its two layers mix with different weights.
    static float Aim(int i) { return float((i * 7) % kAnimators) * 2.0f / float(kAnimators); }

    testing::CountingAllocator allocator;
    std::vector<ClipMuscleConstant*> clips;
    ControllerConstant* controller = nullptr;
    std::vector<builder::ValueDesc> values;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Owns the Animators in all and keeps plain pointers to them for the frame call. Because they live
// behind unique_ptr, growing all doesn't move them and the pointers stay valid.
struct OurAnimators
{
    explicit OurAnimators(Scene& scene)
    {
        // The copy is needed because a vector of non-const pointers doesn't convert to a vector of
        // const pointers.
        const std::vector<const ClipMuscleConstant*> clips(scene.clips.begin(), scene.clips.end());
        for (int i = 0; i < kAnimators; ++i)
        {
            all.push_back(std::make_unique<testing::GenericAnimator>(*scene.controller, clips, scene.values,
                                                                     scene.allocator));
            // Slots 0 and 1 follow the order of desc.parameters: speed first, then aim.
            all.back()->Parameters().m_FloatValues[0] = Scene::Speed(i);
            all.back()->Parameters().m_FloatValues[1] = Scene::Aim(i);
            pointers.push_back(all.back().get());
        }
    }
    void Frame(JobScheduler& scheduler) { testing::RunAnimatorFrame(scheduler, pointers, kDeltaTime); }

    std::vector<std::unique_ptr<testing::GenericAnimator>> all;
    std::vector<testing::GenericAnimator*> pointers;
};

// --- The peer: the same dense frames read and mixed plainly.
struct PeerClip
{
    // Points into the scene's dense clip and isn't owned here. Samples lie frame after frame, with
    // kCurves floats in a frame.
    const float* frames;
    int32_t frameCount;
    float rate;
};

// Writes three weights that sum to 1 for thresholds 0, 1 and 2. For x = 0.25 they are 0.75, 0.25,
// 0; for x = 1.5 they are 0, 0.5, 0.5. Values outside 0 to 2 are clamped to the nearest end.
void Weights1D(float x, float* w)
{
    x = std::clamp(x, 0.0f, 2.0f);
    w[0] = x <= 1.0f ? 1.0f - x : 0.0f;
    w[1] = x <= 1.0f ? x : 2.0f - x;
    w[2] = x <= 1.0f ? 0.0f : x - 1.0f;
}

struct PeerAnimators
{
    explicit PeerAnimators(Scene& scene)
    {
        for (ClipMuscleConstant* clip : scene.clips)
        {
            const DenseClip& dense = clip->m_Clip->m_DenseClip;
            peers.push_back({dense.m_SampleArray.Get(), dense.m_FrameCount, dense.m_SampleRate});
        }
        times.assign(kAnimators, 0.0f);
        outputs.assign(size_t(kAnimators) * kCurves, 0.0f);
    }

    // Computes one layer for one Animator: the weighted sum of the clips at the given clip time,
    // written to kCurves floats at out.
    void Layer(float parameter, float time, float* out) const
    {
        float w[3];
        Weights1D(parameter, w);
        std::fill(out, out + kCurves, 0.0f);
        for (int k = 0; k < kClips; ++k)
        {
            // At least one of the three weights is zero, so no more than two clips are read.
            if (!(w[k] > 0.0f))
                continue;
            const PeerClip& clip = peers[size_t(k)];
            const float frame = time * clip.rate;
            // At 0.51 s and 30 Hz the position is 15.3, so frames 15 and 16 are mixed with r =
            // 0.3. At the last frame both indices become the same, and r then has no effect.
            const int32_t i0 = std::min(int32_t(frame), clip.frameCount - 1);
            const int32_t i1 = std::min(i0 + 1, clip.frameCount - 1);
            const float r = frame - float(i0);
            const float* a = clip.frames + size_t(i0) * kCurves;
            const float* b = clip.frames + size_t(i1) * kCurves;
            for (int c = 0; c < kCurves; ++c)
                out[c] += w[k] * (a[c] + r * (b[c] - a[c]));
        }
    }

    void Frame()
    {
        float base[kCurves], top[kCurves];
        for (int i = 0; i < kAnimators; ++i)
        {
            float& t = times[size_t(i)];
            // Time moves before the sampling, so the first frame reads 1/60 s and not 0.
            t += kDeltaTime; // every clip lasts 1 s
            // The stored time keeps growing and only its fraction is used, which is the looping:
            // 1.25 s samples the clip at 0.25 s.
            const float clipTime = t - std::floor(t);
            Layer(Scene::Speed(i), clipTime, base);
            Layer(Scene::Aim(i), clipTime, top);
            float* out = outputs.data() + size_t(i) * kCurves;
            // The override layer at weight 0.5 is a lerp from the base: 0.2 below and 0.6 above
            // give 0.4.
            for (int c = 0; c < kCurves; ++c)
                out[c] = base[c] + 0.5f * (top[c] - base[c]);
        }
    }

    std::vector<PeerClip> peers;
    std::vector<float> times;
    std::vector<float> outputs;
};

// Each Animator's records, measured while the check runs.
size_t g_RecordAllocations = 0;
size_t g_RecordBytes = 0;

bool Agree()
{
    Scene& scene = GetScene();
    // Taken before the Animators exist, so the scene's own clips and controller drop out of the
    // difference below.
    const size_t allocations = scene.allocator.LiveAllocations();
    const size_t bytes = scene.allocator.LiveBytes();
    OurAnimators ours(scene);
    // The growth covers all 500 Animators, and integer division gives the average per Animator,
    // rounded down. It has to be read while ours is alive, since live counts are compared.
    g_RecordAllocations = (scene.allocator.LiveAllocations() - allocations) / kAnimators;
    g_RecordBytes = (scene.allocator.LiveBytes() - bytes) / kAnimators;
    PeerAnimators peer(scene);
    JobScheduler scheduler(0);
    // 90 frames are 1.5 s of play, so the 1 s clips pass their loop point once during the check.
    for (int frame = 0; frame < 90; ++frame)
    {
        ours.Frame(scheduler);
        peer.Frame();
        for (int i = 0; i < kAnimators; ++i)
            for (int c = 0; c < kCurves; ++c)
            {
                const float a = ours.all[size_t(i)]->Output().m_FloatValues[c];
                const float b = peer.outputs[size_t(i) * kCurves + size_t(c)];
                // The limit is an absolute difference. The first value beyond it is printed and
                // ends the check, and main then returns 1.
                if (std::fabs(a - b) > 1e-4f)
                {
                    std::fprintf(stderr, "Animator %d curve %d differs at frame %d: %g vs %g\n", i, c, frame, a, b);
                    return false;
                }
            }
    }
    return true;
}

// The processors this process may use (taskset pins make bench to two), not
// the machine's: more workers than cores would time the scheduler's luck.
int AllCoreWorkers() { return std::max(1, int(GetProcessorCount()) - 1); }

// range(0): worker threads besides the calling one.
void ControllerFrame(benchmark::State& state)
{
    // The Animators and the scheduler are created before the loop, so neither their setup nor the
    // start of the workers is timed. The Animators play on from one iteration to the next.
    Scene& scene = GetScene();
    OurAnimators ours(scene);
    JobScheduler scheduler(int(state.range(0)));
    for (auto _ : state)
    {
        ours.Frame(scheduler);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}

void PlainFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    PeerAnimators peer(scene);
    for (auto _ : state)
    {
        peer.Frame();
        benchmark::DoNotOptimize(peer.outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
} // namespace

int main(int argc, char** argv)
{
    // Besides guarding the timing, this call fills the two record counters that the note below
    // prints.
    if (!Agree())
        return 1;
    const int workers = AllCoreWorkers();
    // Real time is used because work is spread over threads, and the main thread's CPU time would
    // leave out what the workers do. Since AllCoreWorkers returns at least 1, the two arguments
    // always differ.
    benchmark::RegisterBenchmark("ControllerFrame", ControllerFrame)->Arg(0)->Arg(workers)->UseRealTime();
    benchmark::RegisterBenchmark("PlainFrame", PlainFrame)->UseRealTime();

    BenchmarkReport report("kelto_bench_animation_controller", "animation runtime: a frame of 500 Animators");
    if (!report.Initialize(&argc, argv))
        return 1;
    // The library puts the argument after the benchmark's name, so seven workers give
    // ControllerFrame/7.
    const std::string all = "ControllerFrame/" + std::to_string(workers);
    report.AddComparison("500 Animators, all cores vs one thread", all, "ControllerFrame/0");
    report.AddComparison("500 Animators, one thread vs the plain loop", "ControllerFrame/0", "PlainFrame");
    report.AddComparison("500 Animators, all cores vs the plain loop", all, "PlainFrame");
    report.AddNote("Each Animator: two override layers (the second at weight 0.5), each one state with a 1D blend "
                   "tree of the same three 1 s looping clips of 60 dense float curves at 30 Hz, blend parameters "
                   "spread so most Animators mix two clips per layer; one frame of 1/60 s per iteration through the "
                   "Animator's whole sequence (state machines, blend trees, sampling, leaf and layer blends, masks, "
                   "the passes) as job passes on the engine's job scheduler (claimed runs of 4 Animators; the passes, "
                   "which have no pose to build here, on the calling thread) with " +
                   std::to_string(workers) +
                   " workers (all cores) or none. Peer: a plain loop that computes the same 1D weights, samples "
                   "the same dense frames and mixes them with weighted sums and the layer lerp, one thread. Outputs "
                   "checked equal (1e-4) over 90 frames before timing. Each Animator's records take " +
                   std::to_string(g_RecordAllocations) + " block(s) of " + std::to_string(g_RecordBytes) +
                   " bytes in all from the scene's allocator.");
    return report.Run();
}
