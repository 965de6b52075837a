// Many Animators (generic with two layers, and humanoids) evaluated on the
// job scheduler frame after frame: four workers give exactly the outputs and
// poses of no worker at all.
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Testing/AnimatorHarness.h"
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace vorlix
{
namespace harness_tests
{
using builder::CurveEncoding;

const uint32_t kGo = NameID("Go");
const uint32_t kLean = NameID("Lean");
// Here kHips is the ID of an animated value, not the bone index the fixture uses under that name.
const uint32_t kHips = NameID("Hips.T");

// Samples sin(3t + phase) at 21 evenly spaced keys from 0 to length. Different phases give curves
// that differ at the same time, so mixing up clips or lanes shows in the output.
AnimationCurve Wave(float length, float phase)
{
    std::vector<float> times, values;
    for (int k = 0; k <= 20; ++k)
    {
        times.push_back(length * float(k) / 20.0f);
        values.push_back(std::sin(3.0f * times.back() + phase));
    }
    return builder::SmoothCurve(times, values);
}

ClipMuscleConstant* GenericClip(float length, float phase, memory::Allocator& allocator)
{
    builder::MuscleClipBuilder clip(0.0f, length);
    clip.Settings().m_LoopTime = true;
    clip.AddGenericCurve(kLean, Wave(length, phase), CurveEncoding::Streamed);
    // Lane 0 uses kHips itself, lanes 1 and 2 the IDs kHips + 51 and kHips + 52. Each lane is
    // shifted in phase by its number.
    for (uint32_t lane = 0; lane < 3; ++lane)
        clip.AddGenericCurve(lane == 0 ? kHips : kHips + 50 + lane, Wave(length, phase + float(lane)),
                             CurveEncoding::Dense);
    return clip.Build(allocator);
}

ClipMuscleConstant* HumanClip(memory::Allocator& allocator)
{
    builder::MuscleClipBuilder clip(0.0f, 1.5f);
    clip.Settings().m_LoopTime = true;
    // The root moves forward at 0.7 m/s while it sways and turns, so m_AvatarX, which RunFrames
    // records, has motion to show.
    const auto root = [](float t) {
        return xform(float4(0.1f * std::sin(t), 1.0f, 0.7f * t, 0), AxisAngle(0, 1, 0, 0.3f * t), float4(1));
    };
    clip.SetTransformTrack(kRootXSlot, builder::SampleTransformTrack(root, 0, 1.5f, 16), CurveEncoding::Streamed);
    // Drives every third muscle from 0 to 15, each with its own phase.
    for (int m = 0; m < 6; ++m)
        clip.SetSlotCurve(kMuscleSlot + 3 * m, Wave(1.5f, float(m)), CurveEncoding::Streamed);
    return clip.Build(allocator);
}

// Layer 0 goes from idle to run once kGo is set; layer 1 adds a third clip on top. The leaves
// carry clip IDs 1 to 3, while firstClip and the two entries after it are the positions in the
// clip list given to the Animator.
builder::ControllerDesc TwoLayers(uint32_t firstClip)
{
    builder::ControllerDesc desc;
    desc.parameters = {{kGo, ValueType::Bool}, {kLean, ValueType::Float}};
    builder::StateMachineDesc base;
    builder::StateDesc idle, run, extra;
    idle.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(1)}, firstClip}};
    run.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(2)}, firstClip + 1}};
    builder::TransitionDesc go;
    // An index into base.states, so run must stay the second state.
    go.destination = 1;
    go.conditions = {{kConditionIfTrue, kGo, 0.0f, 0.0f}};
    go.duration = 0.3f;
    idle.transitions = {go};
    base.states = {idle, run};
    extra.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(3)}, firstClip + 2}};
    builder::StateMachineDesc additive;
    additive.states = {extra};
    desc.stateMachines = {base, additive};
    desc.layers = {builder::LayerDesc{0}, builder::LayerDesc{1, 0, kLayerAdditive, 0.6f}};
    return desc;
}

class AnimatorHarnessTest : public VorlixTest
{
};

// Outputs and poses of every Animator after each frame, as raw bytes.
std::vector<std::vector<uint8_t>> RunFrames(int workers, std::span<testing::GenericAnimator* const> animators,
                                      const std::function<void(int frame)>& beforeFrame)
{
    // Each run has a scheduler of its own, and the results are read on this thread after
    // RunAnimatorFrame returns.
    JobScheduler scheduler(workers);
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 0; frame < 20; ++frame)
    {
        // Parameters are changed here, before the frame's jobs start, so no job can see a value
        // change halfway.
        beforeFrame(frame);
        testing::RunAnimatorFrame(scheduler, animators, 1.0f / 30.0f);
        std::vector<uint8_t> bytes;
        // Copies raw bytes so that the later comparison is exact: even a difference in the last
        // bit of a float counts.
        auto append = [&](const void* data, size_t size) {
            const uint8_t* p = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), p, p + size);
        };
        for (testing::GenericAnimator* animator : animators)
        {
            const ValueArray& out = animator->Output();
            append(out.m_FloatValues.Get(), out.m_FloatCount * sizeof(float));
            append(out.m_PositionValues.Get(), out.m_PositionCount * sizeof(float4));
            // An Animator without an evaluated pose adds nothing here, so the number of bytes
            // depends on the kind of Animator.
            if (const SkeletonPose* pose = animator->EvaluatedPose())
                append(pose->m_X.Get(), pose->m_Count * sizeof(xform));
            append(&animator->Memory().m_AvatarX, sizeof(xform));
        }
        frames.push_back(std::move(bytes));
    }
    return frames;
}

// Runs the same 200 Animators twice, first without workers and then with four, and compares each
// frame byte for byte. The controllers, clips and human are shared by both runs, so a job that
// wrote to them could also show up as a difference.
TEST_F(AnimatorHarnessTest, FourWorkersMatchNoWorkerExactly)
{
    Human* human = builder::BuildHuman(testing::MakeHumanoidDesc(), m_Allocator);
    std::vector<ClipMuscleConstant*> clips = {GenericClip(1.0f, 0.0f, m_Allocator), GenericClip(0.8f, 1.0f, m_Allocator),
                                              GenericClip(1.3f, 2.0f, m_Allocator), HumanClip(m_Allocator)};
    ControllerConstant* generic = builder::BuildController(TwoLayers(0), m_Allocator);
    builder::ControllerDesc humanDesc = TwoLayers(0);
    // Only the run state is redirected, to the human clip: ID 4 at list position 3. Idle and the
    // additive layer keep their generic clips, so the humanoids' cross-fade goes from a generic
    // clip to a human one.
    humanDesc.stateMachines[0].states[1].motionSets[0].tree[0].clipID = 4;
    humanDesc.stateMachines[0].states[1].motionSets[0].indexOffset = 3;
    ControllerConstant* humanoid = builder::BuildController(humanDesc, m_Allocator);
    const builder::ValueDesc values[] = {{kLean, ValueType::Float}, {kHips, ValueType::Position}};
    const std::vector<const ClipMuscleConstant*> clipList(clips.begin(), clips.end());

    // Stepping changes an Animator's memory, so each run needs new ones. Every fourth is a
    // humanoid, which makes 50 humanoids and 150 generic Animators.
    auto makeAll = [&]() {
        std::vector<std::unique_ptr<testing::GenericAnimator>> all;
        for (int i = 0; i < 200; ++i)
        {
            if (i % 4 == 3)
                all.push_back(std::make_unique<testing::GenericAnimator>(
                    *humanoid, clipList, values, m_Allocator,
                    testing::AvatarParts{human->m_Skeleton.Get(), human->m_SkeletonPose.Get(), human, true}));
            else
                all.push_back(std::make_unique<testing::GenericAnimator>(*generic, clipList, values, m_Allocator));
        }
        return all;
    };
    std::vector<std::vector<uint8_t>> results[2];
    for (int run = 0; run < 2; ++run)
    {
        auto all = makeAll();
        std::vector<testing::GenericAnimator*> animators;
        for (auto& a : all)
            animators.push_back(a.get());
        // Run 0 has no workers and run 1 has four. Animator i gets its Bool, kGo, in frame i % 17,
        // so the starts are spread over frames 0 to 16 and even the last group has frames left in
        // which to fade.
        results[run] = RunFrames(run == 0 ? 0 : 4, animators, [&](int frame) {
            // Each Animator starts its cross-fade in a frame of its own.
            for (size_t i = 0; i < animators.size(); ++i)
                if (int(i % 17) == frame)
                    animators[i]->Parameters().m_BoolValues[0] = true;
        });
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t frame = 0; frame < results[0].size(); ++frame)
    {
        // The sizes must agree first, because memcmp reads as many bytes from the second buffer as
        // the first one holds.
        ASSERT_EQ(results[0][frame].size(), results[1][frame].size());
        EXPECT_EQ(std::memcmp(results[0][frame].data(), results[1][frame].data(), results[0][frame].size()), 0)
            << "frame " << frame;
    }
    // The humanoids produced poses, the generic ones values that moved.
    EXPECT_GT(results[0].back().size(), 200 * (sizeof(float) + sizeof(float4) + sizeof(xform)));

    // The Animators were destroyed at the end of each run, so nothing uses the shared constants
    // any more.
    DestroyControllerConstant(humanoid, m_Allocator);
    DestroyControllerConstant(generic, m_Allocator);
    for (ClipMuscleConstant* clip : clips)
        DestroyClipMuscleConstant(clip, m_Allocator);
    DestroyHuman(human, m_Allocator);
}
} // namespace harness_tests
} // namespace vorlix
