// Evaluating 1,000 humanoid blend-tree leaves per frame (sampling the clip,
// EvaluateHumanPreviousX, EvaluateHumanClip) against what a user would write
// instead: a plain loop sampling the same curves (a binary search over each
// streamed curve's keys, the same dense frames and constants) and doing the
// same transform products with GLM. Both sides play the same looping clips
// at the same times; the program checks they agree before timing and ends
// with the time ratio (ours / peer).
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace vorlix;

constexpr int kLeaves = 1000;
constexpr int kClips = 4;
constexpr float kLength = 2.0f; // seconds
constexpr float kStep = 1.0f / 60.0f / kLength; // normalized time per frame

// --- The peer's clip: the same curves, read plainly.
struct PeerKey
{
    // a to d must stay next to each other and in this order, because BuildPeer copies all four
    // coefficients with one 16-byte memcpy.
    float time, a, b, c, d;
};

// Curves are numbered through in three blocks: streamed, then dense, then constant. The streamed
// keys are copies, while dense and constants point into the built clip, which must outlive this
// struct.
struct PeerClip
{
    std::vector<std::vector<PeerKey>> streamed; // keys per streamed curve, ascending
    const float* dense = nullptr;
    uint32_t denseCurves = 0;
    int32_t frames = 0;
    float rate = 0, begin = 0;
    const float* constants = nullptr;
    // Maps a slot of the muscle clip to a curve number. A negative entry means that no curve
    // drives the slot.
    int32_t slot[kClipCurveIndexCount];
    uint32_t curveCount = 0;
    float start = 0, stop = 1;
};

// A translation and rotation without scale. The default is the identity, as GLM's constructor
// takes w first.
struct Rigid
{
    glm::vec3 t{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
};
Rigid Mul(const Rigid& a, const Rigid& b) { return {a.t + a.q * b.t, glm::normalize(a.q * b.q)}; }
Rigid InvMul(const Rigid& a, const Rigid& b)
{
    const glm::quat inverse = glm::conjugate(a.q);
    return {inverse * (b.t - a.t), inverse * b.q};
}

// Samples one curve by its overall number, taking off the size of each block it passes. With 42
// streamed and 52 dense curves, number 100 becomes 58 after the first block and then reads
// constants[6].
float PeerSample(const PeerClip& clip, uint32_t curve, float time)
{
    const uint32_t streamed = uint32_t(clip.streamed.size());
    if (curve < streamed)
    {
        const std::vector<PeerKey>& keys = clip.streamed[curve];
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float t, const PeerKey& k) { return t < k.time; });
        // Before a curve's first key the value is 0.
        if (after == keys.begin())
            return 0.0f;
        const PeerKey& k = *(after - 1);
        const float x = time - k.time;
        return k.d + x * (k.c + x * (k.b + x * k.a));
    }
    curve -= streamed;
    if (curve >= clip.denseCurves)
        return clip.constants[curve - clip.denseCurves];
    const float u = (time - clip.begin) * clip.rate;
    const float n = std::trunc(u);
    const float r = u - n;
    const float last = float(clip.frames - 1);
    // The clamping is done on floats, before the cast, so a negative position can't turn into a
    // huge unsigned index. Past the last frame both indices are equal, and r no longer matters.
    const size_t i0 = size_t(std::fmin(std::fmax(n, 0.0f), last));
    const size_t i1 = size_t(std::fmin(std::fmax(n + 1.0f, 0.0f), last));
    const float v0 = clip.dense[i0 * clip.denseCurves + curve], v1 = clip.dense[i1 * clip.denseCurves + curve];
    return v0 + r * (v1 - v0);
}

// Reads seven slots in a row as translation x, y, z and rotation x, y, z, w. A slot without a
// curve gives 0, except w, which gives 1, so a group with no curves at all is the identity.
Rigid PeerGroup(const PeerClip& clip, int32_t first, float time)
{
    float c[7];
    for (int i = 0; i < 7; ++i)
    {
        const int32_t curve = clip.slot[first + i];
        c[i] = curve < 0 ? (i == 6 ? 1.0f : 0.0f) : PeerSample(clip, uint32_t(curve), time);
    }
    return {glm::vec3(c[0], c[1], c[2]), glm::normalize(glm::quat(c[6], c[3], c[4], c[5]))};
}

// The same assembly from values sampled beforehand, which saves a second search when the whole
// clip has already been read at that time.
Rigid PeerGroup(const PeerClip& clip, int32_t first, const float* values)
{
    float c[7];
    for (int i = 0; i < 7; ++i)
    {
        const int32_t curve = clip.slot[first + i];
        c[i] = curve < 0 ? (i == 6 ? 1.0f : 0.0f) : values[curve];
    }
    return {glm::vec3(c[0], c[1], c[2]), glm::normalize(glm::quat(c[6], c[3], c[4], c[5]))};
}

struct PeerPose
{
    Rigid root;
    Rigid goals[GoalCount];
    float muscles[MuscleCount];
    float fingers[2][HandMuscleCount];
};

struct PeerOutput
{
    Rigid dx, motion, prevRoot, prevLeft, prevRight, target;
};

// One leaf of a looping clip with motion curves, target index 0.
void PeerEvaluate(const PeerClip& clip, const Rigid& start, const Rigid& stop, float previous, float current,
                  float targetTime, std::vector<float>& values, PeerOutput& out, PeerPose& pose)
{
    float whole;
    // Leaf times keep growing past 1, so the fraction is the place in the cycle: going from 0.996
    // to 1.004 gives fp = 0.996 and fc = 0.004. A target of exactly 1.0 would become 0, the start
    // of the clip, which is why it is handled apart further down.
    const float fp = std::modf(previous, &whole), fc = std::modf(current, &whole), ft = std::modf(targetTime, &whole);
    const float length = clip.stop - clip.start;
    // Turns cycle fractions into clip seconds. For a 2 s clip starting at 0, a fraction of 0.25 is
    // 0.5 s.
    const float tp = clip.start + length * fp, tc = clip.start + length * fc, tt = clip.start + length * ft;

    // The previous values are sampled afresh at tp and not remembered from the last frame, so a
    // leaf needs no state other than its time.
    out.prevRoot = PeerGroup(clip, kRootXSlot, tp);
    out.prevLeft = PeerGroup(clip, kGoalXSlot, tp);
    out.prevRight = PeerGroup(clip, kGoalXSlot + 7, tp);
    // All the curves are read once at the current time, and the steps below pick from values. It
    // must have room for curveCount floats.
    for (uint32_t i = 0; i < clip.curveCount; ++i)
        values[i] = PeerSample(clip, i, tc);

    pose.root = PeerGroup(clip, kRootXSlot, values.data());
    for (int g = 0; g < GoalCount; ++g)
        pose.goals[g] = PeerGroup(clip, kGoalXSlot + 7 * g, values.data());
    for (int m = 0; m < MuscleCount; ++m)
        pose.muscles[m] = clip.slot[kMuscleSlot + m] < 0 ? 0.0f : values[clip.slot[kMuscleSlot + m]];
    for (int h = 0; h < 2; ++h)
        for (int m = 0; m < HandMuscleCount; ++m)
        {
            const int32_t curve = clip.slot[(h == 0 ? kLeftHandMuscleSlot : kRightHandMuscleSlot) + m];
            pose.fingers[h][m] = curve < 0 ? 0.0f : values[curve];
        }

    // A is the motion at the previous time and B the motion at the current one; the results below
    // are expressed relative to one of them.
    const Rigid A = PeerGroup(clip, kMotionXSlot, tp);
    const Rigid B = PeerGroup(clip, kMotionXSlot, values.data());
    // The controller's default target, 1.0 exactly, is the stored end.
    const Rigid Mt = targetTime == 1.0f ? stop : PeerGroup(clip, kMotionXSlot, tt);
    Rigid D;
    // A change of at most half a cycle counts as movement within the clip. Equal times give the
    // exact identity, free of rounding noise.
    if (std::fabs(fc - fp) <= 0.5f)
        D = fc == fp ? Rigid{} : InvMul(A, B);
    else if (fc < fp)
        D = InvMul(A, Mul(stop, InvMul(start, B)));
    else
        D = InvMul(A, Mul(start, InvMul(stop, B)));
    // Dividing by w and setting it to 1 makes w positive, so of the two equal forms q and -q one
    // is chosen: (0, 0.6, 0, -0.8) becomes (0, -0.6, 0, 0.8). A w of exactly 0 is replaced by a
    // tiny number to keep the division finite.
    const float w = D.q.w == 0.0f ? 0.000001f : D.q.w;
    D.q = glm::normalize(glm::quat(1.0f, D.q.x / w, D.q.y / w, D.q.z / w));
    out.dx = D;
    out.motion = B;
    // The feet are stored relative to the root, so they go through the previous root to end up
    // relative to the previous motion.
    const Rigid prevRoot = InvMul(A, out.prevRoot);
    out.prevLeft = Mul(prevRoot, out.prevLeft);
    out.prevRight = Mul(prevRoot, out.prevRight);
    out.target = InvMul(B, Mt);
    // The root must be rewritten first, because the goals below are multiplied by the new root and
    // so also end up relative to the current motion.
    pose.root = InvMul(B, pose.root);
    for (Rigid& goal : pose.goals)
        goal = Mul(pose.root, goal);
}

// --- The shared scene: four walk-like clips, 1,000 leaves at spread times.
xform Wave(float t, float phase, float scale)
{
    // z rises with time to 1.8 at the end of the 2 s clip, so start and stop differ and a mistake
    // in the loop step would change the result.
    return xform(float4(scale * std::sin(t + phase), 1.0f + 0.05f * std::sin(2 * t + phase), 0.9f * t, 0),
                 QuatNormalize(float4(0.1f * std::sin(t + phase), 0.2f * t, 0.05f * std::cos(3 * t), 1.0f)), float4(1));
}

// Holds the built clips and the peer's view of them, along with the start times that both sides
// copy.
struct Scene
{
    testing::CountingAllocator allocator;
    ClipMuscleConstant* constants[kClips];
    PeerClip peers[kClips];
    Rigid starts[kClips], stops[kClips];
    float startTimes[kLeaves];
    // The largest curve count among the clips. One values buffer of at least this size then serves
    // all the leaves, whichever clip they play.
    uint32_t maxCurves = 0;

    Scene()
    {
        for (int c = 0; c < kClips; ++c)
        {
            builder::MuscleClipBuilder b(0.0f, kLength, 30.0f);
            const float phase = 0.7f * float(c);
            const auto track = [&](float scale) {
                // 61 samples over 2 s are 1/30 s apart, both ends included.
                return builder::SampleTransformTrack([=](float t) { return Wave(t, phase, scale); }, 0, kLength, 61);
            };
            b.SetTransformTrack(kMotionXSlot, track(0.1f), builder::CurveEncoding::Streamed);
            b.SetTransformTrack(kRootXSlot, track(0.2f), builder::CurveEncoding::Streamed);
            // The goals get growing scales of 0.3, 0.4, 0.5 and 0.6, so exchanged goals would
            // show. A goal takes seven slots.
            for (int g = 0; g < GoalCount; ++g)
                b.SetTransformTrack(kGoalXSlot + 7 * g, track(0.3f + 0.1f * float(g)), builder::CurveEncoding::Streamed);
            std::vector<float> times, values;
            for (int k = 0; k <= 20; ++k)
                times.push_back(kLength * float(k) / 20.0f);
            for (int m = 0; m < MuscleCount; ++m)
            {
                values.clear();
                // Speed and phase vary with the muscle number, so neighbouring muscles carry
                // different curves.
                for (float t : times)
                    values.push_back(0.5f * std::sin(t * float(1 + m % 5) + phase + float(m)));
                b.SetSlotCurve(kMuscleSlot + m, builder::SmoothCurve(times, values), builder::CurveEncoding::Dense);
            }
            // One loop fills both hands by counting on from the left hand's first slot, which
            // needs the right hand's slots to follow directly.
            for (int m = 0; m < 2 * HandMuscleCount; ++m)
                b.SetSlotConstant(kLeftHandMuscleSlot + m, 0.01f * float(m));
            b.Settings().m_LoopTime = true;
            constants[c] = b.Build(allocator);
            // The peer is made from the finished clip and not from the source tracks, so both
            // sides evaluate the same stored coefficients and frames.
            BuildPeer(*constants[c], peers[c]);
            starts[c] = ToRigid(constants[c]->m_MotionStartX);
            stops[c] = ToRigid(constants[c]->m_MotionStopX);
            maxCurves = std::max(maxCurves, ClipCurveCount(*constants[c]));
        }
        std::mt19937 random(123);
        // Random start times put the leaves at different places in the cycle, so their loop points
        // fall in different frames.
        for (float& t : startTimes)
            t = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }

    static Rigid ToRigid(const xform& x)
    {
        return {glm::vec3(x.t.x(), x.t.y(), x.t.z()), glm::quat(x.q.w(), x.q.x(), x.q.y(), x.q.z())};
    }

    // Turns the stream, which is ordered by time across all the curves, into one key list per
    // curve. A stream frame is a time, a key count and then five words per key: the curve number
    // and four coefficients.
    static void BuildPeer(const ClipMuscleConstant& constant, PeerClip& peer)
    {
        const Clip& clip = *constant.m_Clip;
        peer.streamed.assign(clip.m_StreamedClip.curveCount, {});
        const uint32_t* words = clip.m_StreamedClip.data.Get();
        for (uint32_t p = 0; p + 2 <= clip.m_StreamedClip.dataSize;)
        {
            float time;
            // The words are unsigned integers holding float bits; memcpy reads them as floats
            // without breaking the aliasing rules.
            std::memcpy(&time, &words[p], 4);
            const uint32_t keys = words[p + 1];
            for (uint32_t k = 0; k < keys; ++k)
            {
                const uint32_t* key = words + p + 2 + 5 * k;
                PeerKey peerKey;
                peerKey.time = time;
                std::memcpy(&peerKey.a, key + 1, 16);
                // Keys are appended in stream order, and PeerSample's binary search relies on that
                // order being ascending in time.
                peer.streamed[key[0]].push_back(peerKey);
            }
            // Skips two header words and five per key, so a frame with 3 keys takes 17 words.
            p += 2 + 5 * keys;
        }
        peer.dense = clip.m_DenseClip.m_SampleArray.Get();
        peer.denseCurves = clip.m_DenseClip.m_CurveCount;
        peer.frames = clip.m_DenseClip.m_FrameCount;
        peer.rate = clip.m_DenseClip.m_SampleRate;
        peer.begin = clip.m_DenseClip.m_BeginTime;
        peer.constants = clip.m_ConstantClip.data.Get();
        std::copy(std::begin(constant.m_IndexArray), std::end(constant.m_IndexArray), peer.slot);
        peer.curveCount = ClipCurveCount(constant);
        peer.start = constant.m_StartTime;
        peer.stop = constant.m_StopTime;
    }
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

// Per-leaf state of our side.
struct OurLeaves
{
    // Raw pointers owned by this struct, one per leaf; the destructor hands them back to the
    // scene's allocator.
    std::vector<ClipMemory*> memories;
    // Braces around a count make kLeaves elements here, because an int isn't turned into a
    // MotionOutput. A vector of float would instead get a single element, so values and times are
    // sized with parentheses.
    std::vector<MotionOutput> outputs{kLeaves};
    std::vector<HumanPose> poses{kLeaves};
    std::vector<float> values;
    std::vector<float> times;

    explicit OurLeaves(Scene& scene) : values(scene.maxCurves + 1), times(scene.startTimes, scene.startTimes + kLeaves)
    {
        for (int i = 0; i < kLeaves; ++i)
        {
            // Leaf i plays clip i % 4, so leaf 6 plays clip 2. Frame repeats this mapping, and the
            // two must agree because a memory is created for one clip.
            const ClipMuscleConstant& c = *scene.constants[i % kClips];
            memories.push_back(CreateClipMemory(*c.m_Clip, int32_t(ClipCurveCount(c)), scene.allocator));
        }
    }
    ~OurLeaves()
    {
        for (ClipMemory* memory : memories)
            DestroyClipMemory(memory, GetScene().allocator);
    }

    // Advances each leaf by one step. The previous motion is evaluated first, then the clip is
    // sampled at the new time, then the pose is built from the samples.
    void Frame(Scene& scene, float ahead)
    {
        for (int i = 0; i < kLeaves; ++i)
        {
            const ClipMuscleConstant& c = *scene.constants[i % kClips];
            ClipMuscleInput input;
            input.m_PreviousTime = times[i];
            input.m_Time = times[i] + kStep;
            // An ahead of 0 selects the target time of exactly 1.0, which stays put. Otherwise the
            // target moves along with the current time and may go beyond 1.
            input.m_TargetTime = ahead == 0.0f ? 1.0f : input.m_Time + ahead;
            EvaluateHumanPreviousX(c, input, outputs[i], *memories[i]);
            float normalized;
            const float time = ComputeClipTime(true, false, input.m_Time, c.m_StartTime, c.m_StopTime, 0.0f, normalized);
            // values is shared by all the leaves and overwritten here, so EvaluateHumanClip has to
            // use it before the next leaf is sampled.
            SampleClip(*c.m_Clip, time, *memories[i], values.data());
            EvaluateHumanClip(c, input, values.data(), outputs[i], poses[i], *memories[i]);
            // The time is stored unwrapped, so that at the loop point the next previous time is
            // still the one before the current time.
            times[i] = input.m_Time;
        }
    }
};

// The peer's counterpart, with the same start times, clip mapping and step. It offers the same
// constructor, Frame and outputs as OurLeaves, which is what the HumanLeaves template needs.
struct PeerLeaves
{
    std::vector<PeerOutput> outputs{kLeaves};
    std::vector<PeerPose> poses{kLeaves};
    std::vector<float> values;
    std::vector<float> times;

    explicit PeerLeaves(Scene& scene) : values(scene.maxCurves), times(scene.startTimes, scene.startTimes + kLeaves) {}

    void Frame(Scene& scene, float ahead)
    {
        for (int i = 0; i < kLeaves; ++i)
        {
            const int c = i % kClips;
            const float current = times[i] + kStep;
            PeerEvaluate(scene.peers[c], scene.starts[c], scene.stops[c], times[i], current, ahead == 0.0f ? 1.0f : current + ahead, values,
                         outputs[i], poses[i]);
            times[i] = current;
        }
    }
};

// Compares positions by distance and rotations by the smaller of |a - b| and |a + b|, because q
// and -q mean the same rotation. Scale isn't compared, as Rigid has none.
bool Near(const xform& ours, const Rigid& peer, float epsilon)
{
    const float dq = std::min(glm::length(glm::vec4(ours.q.x() - peer.q.x, ours.q.y() - peer.q.y, ours.q.z() - peer.q.z, ours.q.w() - peer.q.w)),
                              glm::length(glm::vec4(ours.q.x() + peer.q.x, ours.q.y() + peer.q.y, ours.q.z() + peer.q.z, ours.q.w() + peer.q.w)));
    return glm::length(glm::vec3(ours.t.x(), ours.t.y(), ours.t.z()) - peer.t) <= epsilon && dq <= epsilon;
}

// Both sides must compute the same thing before their times mean anything.
bool Agree()
{
    Scene& scene = GetScene();
    OurLeaves ours(scene);
    PeerLeaves peer(scene);
    // 150 frames of 1/120 cycle are 1.25 cycles, so each leaf passes its loop point at least once,
    // wherever it started.
    for (int frame = 0; frame < 150; ++frame)
    {
        // The first 75 frames check a target that moves ahead, and the rest check the fixed target
        // at the end of the clip.
        const float ahead = frame < 75 ? 0.3f : 0.0f;
        ours.Frame(scene, ahead);
        peer.Frame(scene, ahead);
        for (int i = 0; i < kLeaves; ++i)
        {
            const MotionOutput& o = ours.outputs[i];
            const PeerOutput& p = peer.outputs[i];
            const bool same = Near(o.m_DX, p.dx, 1e-4f) && Near(o.m_MotionX, p.motion, 1e-4f) &&
                              Near(o.m_TargetX, p.target, 1e-4f) && Near(o.m_PrevLeftFootX, p.prevLeft, 1e-4f) &&
                              Near(o.m_PrevRightFootX, p.prevRight, 1e-4f) && Near(ours.poses[i].m_RootX, peer.poses[i].root, 1e-4f) &&
                              Near(ours.poses[i].m_GoalArray[3].m_X, peer.poses[i].goals[3], 1e-4f) &&
                              std::fabs(ours.poses[i].m_DoFArray[17] - peer.poses[i].muscles[17]) <= 1e-5f;
            if (!same)
            {
                std::fprintf(stderr, "leaf %d differs from the peer at frame %d\n", i, frame);
                return false;
            }
        }
    }
    return true;
}

// range(0): the target's distance ahead of the current time, in thousandths
// of a cycle; 0 for the controller's default target time 1.0.
template<class Leaves>
void HumanLeaves(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Fresh leaves per run, built before the timed loop, so both sides start from the scene's
    // start times.
    Leaves leaves(scene);
    // Benchmark arguments are integers, so 300 stands for 0.3 of a cycle.
    const float ahead = float(state.range(0)) / 1000.0f;
    for (auto _ : state)
    {
        leaves.Frame(scene, ahead);
        benchmark::DoNotOptimize(leaves.outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLeaves);
}
} // namespace

int main(int argc, char** argv)
{
    // A mismatch ends the program with exit code 1 before any benchmark is registered.
    if (!Agree())
        return 1;
    for (int ahead : {0, 300})
    {
        // The argument becomes part of the name, as in HumanLeaves/Vorlix/300, and the comparisons
        // below use that full form.
        benchmark::RegisterBenchmark("HumanLeaves/Vorlix", HumanLeaves<OurLeaves>)->Arg(ahead);
        benchmark::RegisterBenchmark("HumanLeaves/Glm", HumanLeaves<PeerLeaves>)->Arg(ahead);
    }

    BenchmarkReport report("kelto_bench_animation_clip", "animation runtime: humanoid clip leaves");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("1000 humanoid leaves, default target (end of clip)", "HumanLeaves/Vorlix/0",
                         "HumanLeaves/Glm/0");
    report.AddComparison("1000 humanoid leaves, target 0.3 cycle ahead", "HumanLeaves/Vorlix/300",
                         "HumanLeaves/Glm/300");
    report.AddNote("Four looping 2 s humanoid clips (motion, root and goals streamed with 61 keys, 52 muscles dense "
                   "at 30 Hz, 40 finger muscles constant), each leaf its own clip memory, one frame of 1/60 s per "
                   "iteration, target index 0 at the controller's default time 1.0 or 0.3 cycle ahead; ours reads the previous motion and a target ahead without moving the stream (a target ahead still walks the stream's frames up to it). Peer: the same curves as plain per-curve key arrays "
                   "(std::upper_bound), the same dense frames and constants, and the same transform products with "
                   "GLM 0.9.9 (GLM_FORCE_INLINE) quaternions. Outputs checked equal (1e-4) before timing; -O2, "
                   "-ffp-contract=off on both sides.");
    return report.Run();
}
