// Two hot paths of the human evaluation against what a user would write
// instead: a weighted sum of eight human poses followed by a mirror, against
// the same arithmetic as a plain scalar loop over the same floats; and the
// muscle-to-rotation conversion of 10,000 nodes, against a GLM loop doing
// the same limit mapping, tangents and quaternion products. Each pair works
// on the same inputs; the program ends with a table of time ratios
// (ours / peer).
#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"
#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"
#include "Runtime/Animation/Vorlix/Testing/CountingAllocator.h"
#include "Runtime/Core/Benchmarks/BenchmarkReport.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace vorlix;

constexpr int kPoses = 8;
constexpr uint32_t kNodes = 10000;

// The peer's pose: the same values as plain floats.
struct PlainXform
{
    // Rotations are stored x, y, z, w, the lane order ToPlain copies. The fourth lanes of
    // translation and scale are dropped.
    float t[3], q[4], s[3];
};
// Holds what the scalar loop blends. In fingers, index 0 is the left hand and index 1 the right.
struct PlainPose
{
    PlainXform root;
    PlainXform goals[GoalCount];
    float muscles[MuscleCount];
    float fingers[2][HandMuscleCount];
};

PlainXform ToPlain(const xform& x)
{
    return {{x.t.x(), x.t.y(), x.t.z()}, {x.q.x(), x.q.y(), x.q.z(), x.q.w()}, {x.s.x(), x.s.y(), x.s.z()}};
}

// Scales q to length 1 in place. q must not be all zeros, because the reciprocal of the length
// would then be infinite.
void NormalizeQ(float* q)
{
    const float inverse = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i)
        q[i] *= inverse;
}

// q ⊗ b for b a unit axis quaternion (0, 1, 0, 0) or (0, 0, 1, 0).
void MulAxis(float* q, int axis)
{
    // The old values are copied first because each result lane is built from a different old lane.
    // Axis 1 selects (0, 1, 0, 0), and any other value selects (0, 0, 1, 0).
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    if (axis == 1)
        q[0] = -z, q[1] = w, q[2] = x, q[3] = -y;
    else
        q[0] = y, q[1] = -x, q[2] = w, q[3] = -z;
}

// Blends into dst and then mirrors dst in place. dst must not be one of the poses, since it is
// cleared before they are read.
void PlainBlendAndMirror(PlainPose& dst, const PlainPose* const* poses, const float* weights, int count)
{
    // Root and goals go through the same arithmetic, so they are gathered in one list. The four
    // goals are written out by hand and must match GoalCount, as must the sources list below.
    PlainXform* targets[1 + GoalCount] = {&dst.root, &dst.goals[0], &dst.goals[1], &dst.goals[2], &dst.goals[3]};
    for (PlainXform* x : targets)
        *x = PlainXform{};
    std::fill(std::begin(dst.muscles), std::end(dst.muscles), 0.0f);
    std::fill(&dst.fingers[0][0], &dst.fingers[0][0] + 2 * HandMuscleCount, 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const PlainPose& p = *poses[i];
        const float w = weights[i];
        sum += w;
        for (int m = 0; m < MuscleCount; ++m)
            dst.muscles[m] += w * p.muscles[m];
        for (int h = 0; h < 2; ++h)
            for (int m = 0; m < HandMuscleCount; ++m)
                dst.fingers[h][m] += w * p.fingers[h][m];
        const PlainXform* sources[1 + GoalCount] = {&p.root, &p.goals[0], &p.goals[1], &p.goals[2], &p.goals[3]};
        for (int k = 0; k < 1 + GoalCount; ++k)
        {
            PlainXform& d = *targets[k];
            const PlainXform& s = *sources[k];
            const float dot = d.q[0] * s.q[0] + d.q[1] * s.q[1] + d.q[2] * s.q[2] + d.q[3] * s.q[3];
            // q and -q are the same rotation, so a pose whose quaternion points away from the
            // running sum is added negated; otherwise the two would cancel. The first pose meets a
            // sum of zero, gets a dot of 0 and keeps its sign.
            const float sw = dot < 0.0f ? -w : w;
            for (int c = 0; c < 3; ++c)
            {
                d.t[c] += w * s.t[c];
                d.s[c] += w * s.s[c];
            }
            for (int c = 0; c < 4; ++c)
                d.q[c] += sw * s.q[c];
        }
    }
    // Weight missing from 1 is given to the identity rotation by raising w: a sum of 0.75 adds
    // 0.25. A sum of 1 or more adds nothing. Translations, scales and muscles get no such share.
    const float topUp = std::clamp(1.0f - sum, 0.0f, 1.0f);
    for (PlainXform* x : targets)
    {
        x->q[3] += topUp;
        NormalizeQ(x->q);
    }

    // The mirror.
    static const float kSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    // The first 18 muscles stay in their places and at most change sign. The other 34 change
    // places and keep their sign.
    for (int m = 0; m < 18; ++m)
        dst.muscles[m] *= kSigns[m];
    // Muscles 34 to 42 trade places with 43 to 51, nine each, and the next line does the same for
    // 18 to 25 and 26 to 33, eight each.
    std::swap_ranges(dst.muscles + 34, dst.muscles + 43, dst.muscles + 43);
    std::swap_ranges(dst.muscles + 18, dst.muscles + 26, dst.muscles + 26);
    // The goals trade places before the loop below, which then reflects them where they ended up.
    std::swap(dst.goals[0], dst.goals[1]);
    std::swap(dst.goals[2], dst.goals[3]);
    for (int g = 0; g < GoalCount; ++g)
    {
        PlainXform& x = dst.goals[g];
        x.t[0] = -x.t[0];
        // Reflection across the plane x = 0 negates the x of a position and the y and z of a
        // quaternion.
        x.q[1] = -x.q[1], x.q[2] = -x.q[2];
        // A further half turn in the goal's own frame, about y for goals 0 and 1 and about z for
        // goals 2 and 3.
        MulAxis(x.q, g < 2 ? 1 : 2);
        NormalizeQ(x.q);
    }
    // The root is reflected like the goals but gets no half turn.
    dst.root.t[0] = -dst.root.t[0];
    dst.root.q[1] = -dst.root.q[1], dst.root.q[2] = -dst.root.q[2];
    std::swap(dst.fingers[0], dst.fingers[1]);
}

// Holds the same random poses, axes and muscle values in two layouts, the library's records and
// plain or GLM structs, so that both sides of a pair compute from equal numbers.
struct Inputs
{
    testing::CountingAllocator allocator;
    std::vector<HumanPose> poses;
    std::vector<PlainPose> plainPoses;
    float weights[kPoses];

    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    std::vector<float4> muscles;
    struct GlmAxes
    {
        glm::quat pre, post;
        float sign[3], min[3], max[3];
    };
    std::vector<GlmAxes> glmAxes;

    Inputs()
    {
        std::mt19937 engine(97);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Draws a random unit quaternion. The order in which the four arguments are drawn is left
        // to the compiler, but the peer's data is copied from the result, so both sides still
        // match.
        const auto rotation = [&] {
            return QuatNormalize(float4(unit(engine), unit(engine), unit(engine), unit(engine)));
        };
        for (int i = 0; i < kPoses; ++i)
        {
            HumanPose pose;
            pose.m_RootX = xform(float4(unit(engine), unit(engine), unit(engine), 0), rotation(), float4(1.0f));
            for (HumanGoal& goal : pose.m_GoalArray)
                goal.m_X = xform(float4(unit(engine), unit(engine), unit(engine), 0), rotation(), float4(1.0f));
            for (float& m : pose.m_DoFArray)
                m = unit(engine);
            for (float& m : pose.m_LeftHandPose.m_DoFArray)
                m = unit(engine);
            for (float& m : pose.m_RightHandPose.m_DoFArray)
                m = unit(engine);
            poses.push_back(pose);
            PlainPose plain;
            plain.root = ToPlain(pose.m_RootX);
            for (int g = 0; g < GoalCount; ++g)
                plain.goals[g] = ToPlain(pose.m_GoalArray[g].m_X);
            std::copy(std::begin(pose.m_DoFArray), std::end(pose.m_DoFArray), plain.muscles);
            std::copy(std::begin(pose.m_LeftHandPose.m_DoFArray), std::end(pose.m_LeftHandPose.m_DoFArray), plain.fingers[0]);
            std::copy(std::begin(pose.m_RightHandPose.m_DoFArray), std::end(pose.m_RightHandPose.m_DoFArray), plain.fingers[1]);
            plainPoses.push_back(plain);
            // Eight weights of 0.125 are exact in binary and sum to exactly 1, so the identity
            // top-up adds 0 in this benchmark.
            weights[i] = 1.0f / kPoses;
        }

        std::vector<builder::NodeDesc> nodes;
        std::vector<Axes> axes;
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            // The nodes form one chain in which a node's parent is the one before it, starting
            // with -1 for the root. The last value is the index of the Axes pushed in this same
            // pass.
            nodes.push_back({int32_t(i) - 1, i, int32_t(i)});
            Axes a;
            a.m_PreQ = rotation();
            a.m_PostQ = rotation();
            // The GLM side uses just the sign of these random numbers, turning -0.3 into -1 and
            // 0.3 into 1.
            a.m_Sgn = float4(unit(engine), unit(engine), unit(engine), 1.0f);
            // Minimum below zero and maximum above zero in each of the three lanes, so the GLM
            // loop takes its scaling branches and not those for zero or reversed limits.
            a.m_Limit.m_Min = float4(-1.2f, -0.8f, -1.4f, 0.0f);
            a.m_Limit.m_Max = float4(0.9f, 1.1f, 0.6f, 0.0f);
            // The same type for all the nodes, as the GLM loop has one formula and no choice by
            // type.
            a.m_Type = 1;
            axes.push_back(a);
            muscles.push_back(float4(unit(engine), unit(engine), unit(engine), 0.0f));
            GlmAxes g;
            // GLM's constructor takes w first, so the lanes are reordered here.
            g.pre = glm::quat(a.m_PreQ.w(), a.m_PreQ.x(), a.m_PreQ.y(), a.m_PreQ.z());
            g.post = glm::quat(a.m_PostQ.w(), a.m_PostQ.x(), a.m_PostQ.y(), a.m_PostQ.z());
            for (int lane = 0; lane < 3; ++lane)
            {
                g.sign[lane] = std::signbit(a.m_Sgn[lane]) ? -1.0f : 1.0f;
                g.min[lane] = a.m_Limit.m_Min[lane];
                g.max[lane] = a.m_Limit.m_Max[lane];
            }
            glmAxes.push_back(g);
        }
        skeleton = builder::BuildSkeleton(nodes, axes, allocator);
        local = CreateSkeletonPose(*skeleton, allocator);
    }
};

Inputs& GetInputs()
{
    static Inputs s_Inputs;
    return s_Inputs;
}

void BlendMirrorVorlix(benchmark::State& state)
{
    Inputs& in = GetInputs();
    const HumanPose* poses[kPoses];
    for (int i = 0; i < kPoses; ++i)
        poses[i] = &in.poses[size_t(i)];
    HumanPose dst;
    for (auto _ : state)
    {
        HumanPoseBlend(dst, poses, in.weights, kPoses);
        HumanPoseMirror(dst);
        benchmark::DoNotOptimize(&dst);
        benchmark::ClobberMemory();
    }
}

void BlendMirrorScalar(benchmark::State& state)
{
    Inputs& in = GetInputs();
    const PlainPose* poses[kPoses];
    for (int i = 0; i < kPoses; ++i)
        poses[i] = &in.plainPoses[size_t(i)];
    PlainPose dst;
    for (auto _ : state)
    {
        // The function clears dst first, so the mirrored result of the last iteration doesn't
        // enter the next.
        PlainBlendAndMirror(dst, poses, in.weights, kPoses);
        benchmark::DoNotOptimize(&dst);
        benchmark::ClobberMemory();
    }
}

void MuscleToRotationVorlix(benchmark::State& state)
{
    Inputs& in = GetInputs();
    for (auto _ : state)
    {
        // The muscle values don't change between iterations, so the same work is repeated into the
        // same pose.
        for (uint32_t i = 0; i < kNodes; ++i)
            SkeletonSetDoF(*in.skeleton, *in.local, in.muscles[i], int32_t(i));
        benchmark::DoNotOptimize(in.local->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}

void MuscleToRotationGlm(benchmark::State& state)
{
    Inputs& in = GetInputs();
    std::vector<glm::quat> out(kNodes);
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            const Inputs::GlmAxes& a = in.glmAxes[i];
            const float4 m = in.muscles[i];
            float t[3];
            for (int lane = 0; lane < 3; ++lane)
            {
                const float muscle = m[lane];
                float angle;
                // Maps the muscle range -1 to 0 onto min to 0, and 0 to 1 onto 0 to max. A muscle
                // of -0.5 with min -1.2 gives -0.6, and 0.5 with max 0.9 gives 0.45. A limit of 0
                // holds the angle at 0, and a limit with the opposite sign passes the muscle value
                // through as the angle.
                if (muscle < 0.0f)
                    angle = a.min[lane] < 0.0f ? -muscle * a.min[lane] : (a.min[lane] > 0.0f ? muscle : 0.0f);
                else
                    angle = a.max[lane] > 0.0f ? muscle * a.max[lane] : (a.max[lane] < 0.0f ? muscle : 0.0f);
                // The tangent grows without bound at a quarter turn, so the half angle is held to
                // about that range.
                const float h = std::clamp(angle * 0.5f, -1.5707954f, 1.5707973f);
                const float h2 = h * h;
                // A ratio of two polynomials stands in for tan(h). For h = 0.3 it gives about
                // 0.30934, the same as tan(0.3) to that precision. The axis sign is applied to the
                // tangent.
                t[lane] = (h - 0.0957823f * h2 * h) / (1.0f - 0.42911619f * h2 + 0.0097099366f * h2 * h2) * a.sign[lane];
            }
            // This is the product of (1, 0, t1, t2) and (1, t0, 0, 0), w first, written out: a
            // turn about x followed by one about y and z. Using tangents leaves w at 1, and the
            // normalization puts back the missing cosine factor.
            const glm::quat qa = glm::normalize(glm::quat(1.0f, t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1]));
            // For a unit quaternion the conjugate is the inverse, so post is undone before qa and
            // pre are applied.
            out[i] = glm::normalize(a.pre * qa * glm::conjugate(a.post));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("BlendMirror/Vorlix", BlendMirrorVorlix);
    benchmark::RegisterBenchmark("BlendMirror/Scalar", BlendMirrorScalar);
    benchmark::RegisterBenchmark("MuscleToRotation/Vorlix", MuscleToRotationVorlix);
    benchmark::RegisterBenchmark("MuscleToRotation/Glm", MuscleToRotationGlm);

    // The names in the comparisons below must be spelled as they were registered above.
    BenchmarkReport report("kelto_bench_animation_human",
                           "animation runtime: human pose blending and muscle-to-rotation conversion");
    if (!report.Initialize(&argc, argv))
        return 1;
    report.AddComparison("Weighted sum of 8 human poses, then a mirror", "BlendMirror/Vorlix", "BlendMirror/Scalar");
    report.AddComparison("Muscle to rotation, 10000 nodes (type 1 axes)", "MuscleToRotation/Vorlix",
                         "MuscleToRotation/Glm");
    report.AddNote("Peers: the same weighted sum (sign-aligned rotations, identity top-up, 1/sqrt normalisation) and "
                   "mirror as plain scalar float loops over a struct of the same values; GLM 0.9.9 "
                   "(GLM_FORCE_INLINE) quaternions for pre ⊗ normalize(qa) ⊗ conj(post) after the same limit "
                   "mapping and rational tangent. Same inputs, -O2, -ffp-contract=off on both sides.");
    return report.Run();
}
