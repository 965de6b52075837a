// The animator against simple peers.
// Passes: both update passes over 200 animators (150 generic two-state
// controllers moving a bone and a float, 50 humanoids walking with root
// motion and an IK layer) on a worker for every usable core but the calling
// thread's (as the engine makes its scheduler), against the same passes on
// the calling thread alone (a scheduler without workers).
// Skinning: the skinning job body for 10,000 bones (bone matrix from the
// pose with its rotation normalised, then root × bone × bind pose) against
// a GLM loop doing the same per bone.
#include "Runtime/Animation/AnimationClassList.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Binding/AnimationBindingCache.h"
#include "Runtime/Animation/Memory/VorlixAllocator.h"
#include "Runtime/Animation/Testing/AnimationTestSupport.h"
#include "Runtime/Animation/Testing/AnimatorTestAssets.h"

#include "Runtime/Animation/Vorlix/Builder/RecordBuilder.h"
#include "Runtime/Animation/Vorlix/Module/VorlixAnimation.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Benchmarks/BenchmarkReport.h"
#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Jobs/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kAnimators = 200;
// Has to stay at or below 32,768, because the scene stores bone numbers as int16_t.
constexpr int kBones = 10000;

// Builds the scene on the first call and hands back the same animators afterwards, so both pass
// benchmarks work on one population and the second one continues from the state the first left
// behind.
std::vector<Animator*>& Animators()
{
    static std::vector<Animator*> animators = [] {
        // Returns at once if a cache already exists, so calling it here does no harm after a
        // start-up that made one.
        CreateAnimationBindingCache();
        StartAnimationEngine(&RegisterAnimatedValueProbe);
        SetIsPlaying(true);
        AnimatorController& generic = NewTwoStateTestController(AnimatedValueProbe::kClassID);
        AnimatorController& walker = NewWalkTestController(1.5f, AnimatedValueProbe::kClassID, 2, {1});
        Avatar& humanoid = NewHumanoidTestAvatar();
        std::vector<Animator*> made;
        for (int i = 0; i < kAnimators; ++i)
        {
            Kelto::GameObject& root = *Kelto::CreateGameObject("Member", {"Transform", "Animator", "AnimatedValueProbe"});
            Kelto::GameObject& bone = *Kelto::CreateGameObject("Bone", {"Transform"});
            bone.GetTransform()->SetParent(root.GetTransform(), Transform::kKeepLocalValues);
            Animator& animator = *root.QueryComponent<Animator>();
            // Picks i = 3, 7, ... 199: 50 of the 200 are humanoid, spread evenly among the 150
            // generic ones instead of sitting in one block.
            const bool human = i % 4 == 3;
            if (human)
                animator.SetAvatar(&humanoid);
            // The generic members keep no avatar; the two controllers are shared by their whole
            // group.
            animator.SetRuntimeAnimatorController(human ? &walker : &generic);
            made.push_back(&animator);
        }
        return made;
    }();
    return animators;
}

// Times both update passes with a scheduler of the given worker count. Zero workers leaves the
// work to the calling thread, which is how the single-threaded peer is made from the same code.
void RunPasses(benchmark::State& state, int workers)
{
    // Fetched outside the timed loop, so the cost of building the scene on the first call isn't
    // measured.
    std::vector<Animator*>& animators = Animators();
    // The scheduler's worker count is given at creation, so the existing one has to go before one
    // of the wanted size is made.
    DestroyJobScheduler();
    CreateJobScheduler(workers);
    for (auto _ : state)
    {
        // The two calls differ in their first two flags, with one set in each, so an iteration
        // covers both passes with the same 1/60 step.
        UpdateAnimators(animators.data(), animators.size(), AnimatorPassTimes{true, false, 1.0f / 60.0f, 0.0f});
        UpdateAnimators(animators.data(), animators.size(), AnimatorPassTimes{false, true, 1.0f / 60.0f, 0.0f});
    }
    DestroyJobScheduler();
    // An animator counts once per iteration although two passes visit it: 200 items, not 400.
    state.SetItemsProcessed(int64_t(state.iterations()) * kAnimators);
}

// One fewer than the processors this process may use (make bench pins it to
// two): more threads than cores would time the scheduler's luck.
int AllCoreWorkers() { return std::max(1, int(GetProcessorCount()) - 1); }

// AllCoreWorkers never returns less than 1, so even on a single processor this row has a worker
// and stays distinct from the one below. With 8 processors it gives 7 workers plus the calling
// thread.
void PassesOnWorkers(benchmark::State& state) { RunPasses(state, AllCoreWorkers()); }
void PassesOnOneThread(benchmark::State& state) { RunPasses(state, 0); }

// Input and output shared by the two skinning benchmarks. The GLM loop reads the entries directly
// while the job reads the pose built from them, so both see the same transforms.
struct SkinScene
{
    std::vector<vorlix::xform> entries;
    std::vector<int16_t> indices;
    std::vector<Matrix4x4f> bind;
    std::vector<Matrix4x4f> out;
    // Built with the static allocator inside Skin() and not released by this struct; copying the
    // scene copies just the pointer.
    vorlix::SkeletonPose* pose = nullptr;
    Matrix4x4f root;
};

SkinScene& Skin()
{
    static SkinScene scene = [] {
        SkinScene made;
        // Static so that it outlives the lambda: the pose made with it stays in use as long as the
        // scene does.
        static vorlix::memory::VorlixAllocator allocator(kMemAnimation);
        for (int i = 0; i < kBones; ++i)
        {
            // Drives the variation between bones. For f = 0 the rotation is (0, 0.2, 0.3, 1.1), of
            // squared length 1.34 and length about 1.16, so the normalisation has real work to do.
            // The y scale runs from 1 to about 2.
            const float f = float(i);
            // Stored rotations a little off unit length, as blends leave them.
            made.entries.emplace_back(vorlix::float4(f * 0.01f, 1.0f, -f * 0.02f, 0.0f),
                                      vorlix::float4(0.1f * std::sin(f), 0.2f, 0.3f * std::cos(f), 1.1f),
                                      vorlix::float4(1.0f, 1.0f + 0.0001f * f, 1.0f, 1.0f));
            // Bone i maps to entry i, so both loops walk the entries in order; the largest index,
            // 9,999, fits the type.
            made.indices.push_back(int16_t(i));
            Matrix4x4f bind;
            bind.SetTRS(Vector3f(0, -f * 0.01f, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
            made.bind.push_back(bind);
        }
        // Sized before use because the job receives a bare pointer and a count, and can't grow the
        // vector.
        made.out.resize(kBones);
        made.pose = vorlix::builder::BuildSkeletonPose(made.entries, allocator);
        // The quaternion is a turn of 45 degrees about y: sine and cosine of 22.5 degrees.
        made.root.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.38268343f, 0, 0.92387953f), Vector3f(1, 1, 1));
        return made;
    }();
    return scene;
}

void SkinJob(benchmark::State& state)
{
    SkinScene& scene = Skin();
    // Filled once outside the loop. It holds raw pointers into the static scene, whose vectors
    // must keep their storage while the job runs.
    SkinMatrixJobData job;
    job.pose = scene.pose;
    job.skeletonIndices = scene.indices.data();
    job.rootMatrix = scene.root;
    job.count = kBones;
    job.bindPoses = scene.bind.data();
    job.output = scene.out.data();
    for (auto _ : state)
    {
        // The job body is called directly on this thread, without the scheduler, so the row
        // compares per-bone work and not threading.
        vorlix::SkinMatrixJob(&job);
        // Makes the compiler treat the output as read, so the writes can't be dropped between
        // iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
}

void SkinGlm(benchmark::State& state)
{
    SkinScene& scene = Skin();
    // The peer gets its own matrices in GLM's type, converted before timing starts. The raw copies
    // below rely on both matrix types being 16 floats in the same column-major order.
    std::vector<glm::mat4> bind(kBones), out(kBones);
    for (int i = 0; i < kBones; ++i)
        std::memcpy(&bind[size_t(i)], scene.bind[size_t(i)].GetPtr(), sizeof(glm::mat4));
    glm::mat4 root;
    std::memcpy(&root, scene.root.GetPtr(), sizeof root);
    for (auto _ : state)
    {
        for (int i = 0; i < kBones; ++i)
        {
            // Goes through the index array as the job does, so both sides pay for that lookup.
            const vorlix::xform& x = scene.entries[size_t(scene.indices[size_t(i)])];
            float t[4], q[4], s[4];
            _mm_storeu_ps(t, x.t.v);
            _mm_storeu_ps(q, x.q.v);
            _mm_storeu_ps(s, x.s.v);
            // glm::quat takes w first, while the stored order is x, y, z, w; hence q[3] leads.
            const glm::quat rotation = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
            glm::mat4 bone = glm::mat4_cast(rotation);
            // Scaling the three rotation columns gives rotation × scale without a full matrix
            // product.
            bone[0] *= s[0];
            bone[1] *= s[1];
            bone[2] *= s[2];
            // Replaces the whole fourth column with the translation. The stored fourth lane is 0,
            // so the 1 has to be written explicitly.
            bone[3] = glm::vec4(t[0], t[1], t[2], 1.0f);
            out[size_t(i)] = root * bone * bind[size_t(i)];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBones);
}
} // namespace

int main(int argc, char** argv)
{
    // Real time is needed because the default clock counts the CPU time of the main thread, which
    // would leave out what the workers do.
    benchmark::RegisterBenchmark("AnimatorPasses/AllCores", PassesOnWorkers)->UseRealTime();
    benchmark::RegisterBenchmark("AnimatorPasses/OneThread", PassesOnOneThread)->UseRealTime();
    benchmark::RegisterBenchmark("SkinMatrices/Job", SkinJob);
    benchmark::RegisterBenchmark("SkinMatrices/GlmLoop", SkinGlm);

    BenchmarkReport report("kelto_bench_animator", "animator: update passes on workers, skin matrices");
    if (!report.Initialize(&argc, argv))
        return 1;
    // The last two strings repeat the names registered above; rename them together.
    report.AddComparison("both passes over 200 animators (150 generic, 50 humanoid with IK), all cores vs one thread",
                         "AnimatorPasses/AllCores", "AnimatorPasses/OneThread");
    report.AddComparison("skin matrices of 10,000 bones", "SkinMatrices/Job", "SkinMatrices/GlmLoop");
    report.AddNote("Passes: the same animators and frames on " + std::to_string(AllCoreWorkers()) +
                   " workers (one fewer than the usable cores); the peer is our own passes with a scheduler of no "
                   "workers, so the ratio is the parallel speed-up's inverse (script callbacks, events and scene "
                   "writes stay on the calling thread). Skinning peer: a GLM loop normalising each rotation, "
                   "building TRS and multiplying root x bone x bind; ours also checks each index against the pose. "
                   "Items are animators and bones. -O2.");
    return report.Run();
}
