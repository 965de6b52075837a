// The humanoid frame end to end: the evaluated avatar pose against the
// clip's pose sampled directly and retargeted, the foot pivot, the feet
// stabilisation cases, the IK pass's bookkeeping, and the generic values
// into the avatar pose (node 0 never written).
#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Avatar/AvatarPasses.h"
#include "Runtime/Animation/Vorlix/Builder/ControllerBuilder.h"
#include "Runtime/Animation/Vorlix/Builder/MuscleClipBuilder.h"
#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"
#include "Runtime/Animation/Vorlix/Controller/Controller.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanRetarget.h"
#include "Runtime/Animation/Vorlix/Human/HumanTwist.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Testing/GenericAnimator.h"
#include "Runtime/Animation/Vorlix/Testing/HumanoidFixture.h"
#include "Runtime/Animation/Vorlix/Tests/VorlixTestSupport.h"
#include "Runtime/Animation/Vorlix/Values/NameID.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include <cmath>
#include <functional>
#include <memory>

namespace vorlix
{
namespace avatar_pass_tests
{
using builder::CurveEncoding;

// The body's path: forward at 0.8 m/s, so 1.6 m over the clip's 2 s, with a small sway, a bob of 5
// cm about 1 m and a slow turn.
xform RootAt(float t)
{
    return xform(float4(0.1f * std::sin(t), 1.0f + 0.05f * std::sin(2 * t), 0.8f * t, 0),
                 QuatMul(AxisAngle(0, 1, 0, 0.4f * t), AxisAngle(1, 0, 0, 0.1f * std::sin(t))), float4(1));
}
xform FootAt(float t, float side, float speed)
{
    return xform(float4(0.1f * side, -0.95f, speed * t + 0.1f * std::cos(3 * t + side), 0),
                 AxisAngle(1, 0, 0, 0.2f * std::sin(3 * t + side)), float4(1));
}

// A humanoid walk over [0, 2] s: body root, both feet (the left one moving
// leftSpeed m/s forward, the right one rightSpeed) and a few muscles.
ClipMuscleConstant* BuildWalk(float leftSpeed, float rightSpeed, memory::Allocator& allocator)
{
    builder::MuscleClipBuilder clip(0.0f, 2.0f);
    clip.Settings().m_LoopTime = true;
    // 41 samples over 2 s are one every 0.05 s.
    const auto track = [](const std::function<xform(float)>& f) { return builder::SampleTransformTrack(f, 0, 2, 41); };
    clip.SetTransformTrack(kRootXSlot, track(RootAt), CurveEncoding::Streamed);
    clip.SetTransformTrack(kGoalXSlot, track([=](float t) { return FootAt(t, -1, leftSpeed); }), CurveEncoding::Streamed);
    // A goal's track takes seven curves, three for translation and four for rotation, so + 7 is
    // the second goal, the right foot.
    clip.SetTransformTrack(kGoalXSlot + 7, track([=](float t) { return FootAt(t, 1, rightSpeed); }),
                           CurveEncoding::Streamed);
    const float times[] = {0.0f, 1.0f, 2.0f};
    const float bend[] = {0.2f, -0.4f, 0.6f};
    // The muscles cover a streamed, a dense and a constant curve, so sampling has to bring the
    // three kinds together.
    clip.SetSlotCurve(kMuscleSlot + 21, builder::SmoothCurve(times, bend), CurveEncoding::Streamed);
    clip.SetSlotCurve(kMuscleSlot + 5, builder::SmoothCurve(times, bend), CurveEncoding::Dense);
    clip.SetSlotConstant(kMuscleSlot + 40, 0.3f);
    return clip.Build(allocator);
}

class AvatarPassTest : public VorlixTest
{
protected:
    // Objects taken from m_Allocator go back before the base class tears down.
    void TearDown() override
    {
        Release();
        VorlixTest::TearDown();
    }
    // The Animator goes first because it was built on the controller, clip and human. The pointers
    // are cleared since a test may call this itself and TearDown calls it again; the second call
    // must not destroy the same objects twice.
    void Release()
    {
        m_Animator.reset();
        DestroyControllerConstant(m_Controller, m_Allocator);
        DestroyClipMuscleConstant(m_Clip, m_Allocator);
        DestroyHuman(m_Human, m_Allocator);
        m_Controller = nullptr;
        m_Clip = nullptr;
        m_Human = nullptr;
    }

    // Builds a humanoid with one state that plays the walk. It overwrites the members without
    // destroying what they held, so Release must come before a second call in the same test.
    testing::GenericAnimator& Make(bool ikOnFeet, float leftSpeed = 0.0f, float rightSpeed = 0.0f)
    {
        m_Human = builder::BuildHuman(testing::MakeHumanoidDesc(), m_Allocator);
        m_Clip = BuildWalk(leftSpeed, rightSpeed, m_Allocator);
        builder::ControllerDesc desc;
        builder::StateMachineDesc machine;
        builder::StateDesc walk;
        walk.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(7)}, 0}};
        walk.ikOnFeet = ikOnFeet;
        machine.states = {walk};
        desc.stateMachines = {machine};
        desc.layers = {builder::LayerDesc{0}};
        m_Controller = builder::BuildController(desc, m_Allocator);
        const ClipMuscleConstant* clips[] = {m_Clip};
        const builder::ValueDesc values[] = {{NameID("Unused"), ValueType::Float}};
        testing::AvatarParts parts{m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(), m_Human, true};
        m_Animator = std::make_unique<testing::GenericAnimator>(*m_Controller, clips, values, m_Allocator, parts);
        return *m_Animator;
    }

    Human* m_Human = nullptr;
    ClipMuscleConstant* m_Clip = nullptr;
    ControllerConstant* m_Controller = nullptr;
    std::unique_ptr<testing::GenericAnimator> m_Animator;
};

// Computes each frame a second time without the controller: sample the clip, turn it into a human
// pose, retarget, spread the twist. The muscles are compared before the skeleton, so a failure
// shows whether sampling or retargeting went wrong.
TEST_F(AvatarPassTest, AvatarPoseEqualsRetargetingTheDirectlySampledClip)
{
    testing::GenericAnimator& animator = Make(false);
    const Skeleton& skeleton = *m_Human->m_Skeleton;
    SkeletonPose* local = CreateSkeletonPose(skeleton, m_Allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, m_Allocator);
    SkeletonPose* scratch = CreateSkeletonPose(skeleton, m_Allocator);
    // The direct evaluation has its own clip memory, so it neither reads nor disturbs the
    // Animator's.
    ClipMemory* memory = CreateClipMemory(*m_Clip->m_Clip, int32_t(ClipCurveCount(*m_Clip)), m_Allocator);
    std::vector<float> values(ClipCurveCount(*m_Clip) + 1);
    // Eight steps of 0.1 s reach 0.8 s of a 2 s clip, so the loop does not wrap in this test.
    const float dt = 0.1f;
    for (int frame = 1; frame <= 8; ++frame)
    {
        SCOPED_TRACE(frame);
        animator.Step(dt);
        ASSERT_NE(animator.EvaluatedPose(), nullptr);

        // The clip evaluated by hand at the state's normalized times (2 s clip).
        ClipMuscleInput input;
        // Normalized time is seconds divided by the 2 s length: frame 1 goes from 0 to 0.05 and
        // frame 8 from 0.35 to 0.4.
        input.m_PreviousTime = dt * float(frame - 1) / 2.0f;
        input.m_Time = dt * float(frame) / 2.0f;
        MotionOutput motion;
        ResetMotionOutput(motion);
        HumanPose pose;
        // The evaluation for the previous time comes first, then the sample at the current time,
        // with both using the same ClipMemory.
        EvaluateHumanPreviousX(*m_Clip, input, motion, *memory);
        float normalized;
        SampleClip(*m_Clip->m_Clip, ComputeClipTime(true, false, input.m_Time, 0.0f, 2.0f, 0.0f, normalized), *memory,
                   values.data());
        EvaluateHumanClip(*m_Clip, input, values.data(), motion, pose, *memory);
        for (int m = 0; m < MuscleCount; ++m)
            ASSERT_NEAR(animator.AvatarOut().m_HumanPose->m_DoFArray[m], pose.m_DoFArray[m], 1e-5f) << m;

        HumanPose work;
        // Uses the Animator's own m_AvatarX, so this test compares the pose placed at that root
        // and does not check the root motion itself.
        HumanPoseToSkeletonPose(*m_Human, pose, nullptr, animator.Memory().m_AvatarX, work, *local, *global);
        HumanTwistDistribution(*m_Human, *local, *scratch);
        // The twist step works on the local pose, so the global pose from the retargeting is out
        // of date and has to be computed again before the comparison.
        SkeletonPoseComputeGlobal(skeleton, *local, *global);
        const SkeletonPose& evaluated = *animator.EvaluatedPose();
        // Node 0 carries the avatar's placement, so it is compared with m_AvatarX and the loop
        // below starts at node 1.
        EXPECT_TRUE(Near4(evaluated.m_X[0].t, animator.Memory().m_AvatarX.t, 1e-6f));
        for (uint32_t n = 1; n < skeleton.m_Count; ++n)
        {
            ASSERT_TRUE(Near4(evaluated.m_X[n].t, global->m_X[n].t, 2e-4f, 3)) << "node " << n;
            ASSERT_TRUE(SameRotation(evaluated.m_X[n].q, global->m_X[n].q, 2e-4f)) << "node " << n;
        }
        // Without look-at or goal weights no IK ran; the goals were kept.
        EXPECT_TRUE(Near4(animator.Memory().m_LeftFootX.t, animator.AvatarOut().m_HumanPose->m_GoalArray[0].m_X.t, 0));
        EXPECT_EQ(animator.AvatarOut().m_HumanPose->m_GoalArray[1].m_WeightT, 0.0f);
    }
    DestroyClipMemory(memory, m_Allocator);
    DestroySkeletonPose(scratch, m_Allocator);
    DestroySkeletonPose(global, m_Allocator);
    DestroySkeletonPose(local, m_Allocator);
}

// The pivot weight runs from 0 at the right foot to 1 at the left. The test first checks that it
// leans toward the faster foot, then displaces the pivot and measures how far the avatar is
// corrected.
TEST_F(AvatarPassTest, FootPivotFollowsTheFasterFootAndNeverLiftsTheAvatar)
{
    const struct
    {
        float left, right;
        float lo, hi; // the pivot weight's range after the moving frames
    } cases[] = {{6.0f, 0.0f, 0.8f, 1.0f}, {0.0f, 6.0f, 0.0f, 0.2f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.left);
        testing::GenericAnimator& animator = Make(false, c.left, c.right);
        {
            // The twin shares the controller, clip and human and takes the same steps, but its
            // pivot is left alone. The difference between the two avatars is then the correction
            // by itself, without the walk's own motion. It lives in an inner block so that it is
            // gone before Release destroys what it shares.
            testing::GenericAnimator twin(*m_Controller, std::vector<const ClipMuscleConstant*>{m_Clip},
                                          std::vector<builder::ValueDesc>{{NameID("Unused"), ValueType::Float}},
                                          m_Allocator,
                                          {m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(), m_Human, true});
            for (int frame = 0; frame < 5; ++frame)
            {
                animator.Step(0.05f);
                twin.Step(0.05f);
            }
            EXPECT_GE(animator.Memory().m_PivotWeight, c.lo);
            EXPECT_LE(animator.Memory().m_PivotWeight, c.hi);

            // A pivot left 0.3 m aside and 0.5 m up: the correction moves the
            // avatar by the horizontal part only.
            animator.Memory().m_Pivot += float4(0.3f, 0.5f, -0.2f, 0.0f);
            animator.Step(0.05f);
            twin.Step(0.05f);
            // The pivot moved by (0.3, 0.5, −0.2), so the horizontal distance is √(0.09 + 0.04) ≈
            // 0.361 m. Only height and length are checked, not the direction.
            const float4 moved = animator.Memory().m_AvatarX.t - twin.Memory().m_AvatarX.t;
            EXPECT_NEAR(moved.y(), 0.0f, 1e-5f);
            EXPECT_NEAR(Length3(moved), std::sqrt(0.3f * 0.3f + 0.2f * 0.2f), 1e-4f);

            // Without time no foot has speed: the pivot sits midway.
            animator.Step(0.0f);
            EXPECT_EQ(animator.Memory().m_PivotWeight, 0.5f);
        }
        // The next case calls Make again, which would otherwise lose the pointers to this case's
        // objects.
        Release();
    }
}

TEST_F(AvatarPassTest, AdditiveHumanClipWithoutStartValuesAddsNothing)
{
    // Files may leave a clip's value deltas out: the additive layer then has
    // no reference pose and must not add the clip's whole pose.
    testing::GenericAnimator& base = Make(false);
    // The muscle curves in BuildWalk do not depend on the speeds, so this clip bends the same
    // muscles as the base clip. Adding its whole pose would move them visibly away from the base
    // result.
    ClipMuscleConstant* extra = BuildWalk(1.0f, 0.5f, m_Allocator);
    // Count and pointer are kept so that they can be put back before the clip is destroyed.
    const uint32_t deltaCount = extra->m_ValueArrayDeltaCount;
    ValueDelta* deltas = extra->m_ValueArrayDelta.Get();
    extra->m_ValueArrayDeltaCount = 0;
    extra->m_ValueArrayDelta = nullptr;
    builder::ControllerDesc desc;
    builder::StateMachineDesc machine;
    builder::StateDesc walk;
    walk.motionSets = {builder::MotionSetDesc{{builder::BlendTreeNodeDesc::Leaf(7)}, 0}};
    walk.ikOnFeet = false;
    machine.states = {walk};
    builder::StateDesc added = walk;
    // Both states use clip ID 7, but the offset picks the list entry: 0 is the base clip and 1 the
    // one without deltas.
    added.motionSets[0].indexOffset = 1;
    builder::StateMachineDesc additive;
    additive.states = {added};
    desc.stateMachines = {machine, additive};
    desc.layers = {builder::LayerDesc{0}, builder::LayerDesc{1, 0, kLayerAdditive, 1.0f}};
    ControllerConstant* controller = builder::BuildController(desc, m_Allocator);
    {
        const std::vector<const ClipMuscleConstant*> clips = {m_Clip, extra};
        testing::GenericAnimator layered(*controller, clips,
                                         std::vector<builder::ValueDesc>{{NameID("Unused"), ValueType::Float}},
                                         m_Allocator,
                                         {m_Human->m_Skeleton.Get(), m_Human->m_SkeletonPose.Get(), m_Human, true});
        // The single-layer Animator is the reference: with nothing added, the muscles of both must
        // agree in each frame.
        for (int frame = 0; frame < 4; ++frame)
        {
            base.Step(0.1f);
            layered.Step(0.1f);
            for (int m = 0; m < MuscleCount; ++m)
                ASSERT_NEAR(layered.AvatarOut().m_HumanPose->m_DoFArray[m], base.AvatarOut().m_HumanPose->m_DoFArray[m],
                            1e-5f)
                    << "muscle " << m;
        }
    }
    // Restored first so that destroying the clip can also release the delta array; with the
    // pointer still null the array would be lost.
    extra->m_ValueArrayDeltaCount = deltaCount;
    extra->m_ValueArrayDelta = deltas;
    DestroyControllerConstant(controller, m_Allocator);
    DestroyClipMuscleConstant(extra, m_Allocator);
}

// Steps one frame to fill the workspace and then calls SolveFeetAndGoals repeatedly on that state,
// changing only the feet spacing, the remembered feet or the foot speeds between calls.
TEST_F(AvatarPassTest, StabilisedFeetCases)
{
    testing::GenericAnimator& animator = Make(true);
    animator.Step(0.1f); // the first evaluation: weights and spacing, no speed limit
    AvatarOutput& output = animator.AvatarOut();
    AvatarMemory& memory = animator.Memory();
    AvatarWorkspace& workspace = animator.AvatarWork();
    AvatarInput& input = animator.Input();
    ASSERT_TRUE(workspace.m_IKOnFeet);
    // The spacing is written into this test's own Human, and the two goals are returned as copies,
    // so a later solve cannot change an earlier result.
    auto solve = [&](float spacing) {
        m_Human->m_FeetSpacing = spacing;
        SolveFeetAndGoals(animator.Avatar(), input, output, memory, workspace, m_Controller);
        return std::make_pair(output.m_HumanPose->m_GoalArray[0], output.m_HumanPose->m_GoalArray[1]);
    };

    // Set again because the step above was the first evaluation. While it holds, the feet in
    // memory do not limit the goals, so bare and spaced differ by the spacing alone.
    memory.m_FirstEval = true;
    const auto bare = solve(0.0f);
    EXPECT_EQ(bare.first.m_WeightT, 1.0f);
    EXPECT_EQ(bare.second.m_WeightR, 1.0f);
    const auto spaced = solve(0.2f);
    for (const auto& [with, without] : {std::make_pair(spaced.first, bare.first), std::make_pair(spaced.second, bare.second)})
    {
        const float4 shift = with.m_X.t - without.m_X.t;
        EXPECT_EQ(shift.y(), 0.0f) << "feet spacing never moves a goal vertically";
        EXPECT_GT(Length3(shift), 0.0f);
        // The spacing is scaled by the human's size, and a goal may move by at most that distance.
        EXPECT_LE(Length3(shift), 0.2f * m_Human->m_Scale + 1e-6f);
    }

    // Later frames limit the goals' speed relative to the foot the memory holds.
    memory.m_FirstEval = false;
    input.m_StabilizeFeet = true;
    // With a step of 1 s, metres and metres per second have the same number. In the first case the
    // goal is 0.05 m away, so reaching it takes 0.05 m/s, below the 0.1 m/s threshold, and the
    // foot stays. In the second it needs 2 m/s, while a foot speed of 3 allows twice that, 6 m/s,
    // so the goal is reached.
    input.m_DeltaTime = 1.0f;
    workspace.m_AvatarX = memory.m_AvatarX; // the avatar itself stands still
    const struct
    {
        const char* name;
        float offset; // of the remembered foot from the goal, m
        float footSpeed; // the leaves' fastest foot, m/s
        bool held; // the goal stays at the remembered foot
    } cases[] = {{"slower than 0.1 m/s stays", 0.05f, 0.0f, true},
                 {"within the doubled limit reaches the goal", 2.0f, 3.0f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        workspace.m_LeftFootSpeedT = workspace.m_RightFootSpeedT = c.footSpeed;
        workspace.m_LeftFootSpeedQ = workspace.m_RightFootSpeedQ = 0.0f;
        // Each solve stores its result in the memory, so both feet are set up again for each case
        // from the unlimited goals. Only the left one is moved aside.
        memory.m_LeftFootX = bare.first.m_X;
        memory.m_LeftFootX.t += float4(c.offset, 0.0f, 0.0f, 0.0f);
        memory.m_RightFootX = bare.second.m_X;
        // Copied before the solve, which overwrites the foot in memory.
        const xform remembered = memory.m_LeftFootX;
        const auto result = solve(0.0f);
        if (c.held)
            EXPECT_TRUE(Near4(result.first.m_X.t, remembered.t, 1e-5f, 3));
        else
            EXPECT_TRUE(Near4(result.first.m_X.t, bare.first.m_X.t, 1e-4f, 3));
        EXPECT_TRUE(Near4(memory.m_LeftFootX.t, result.first.m_X.t, 1e-6f, 3)) << "the memory keeps the foot";
    }
}

// Checks that the caller's node 0 survives although a value is bound to it, that a skipped node is
// left alone, and that unbound nodes take the default pose.
TEST_F(AvatarPassTest, SkeletonPoseFromValuesNeverWritesNodeZero)
{
    const builder::NodeDesc nodes[] = {{-1, 1}, {0, 2}, {1, 3}, {1, 4}};
    Skeleton* skeleton = builder::BuildSkeleton(nodes, {}, m_Allocator);
    // Each default has its own x, so a wrong translation shows which node it was taken from.
    const xform defaults[] = {xform(float4(9, 9, 9, 0), QuatIdentity(), float4(1)),
                              xform(float4(1, 0, 0, 0), QuatIdentity(), float4(1)),
                              xform(float4(2, 0, 0, 0), QuatIdentity(), float4(1)),
                              xform(float4(3, 0, 0, 0), QuatIdentity(), float4(1))};
    SkeletonPose* defaultPose = builder::BuildSkeletonPose(defaults, m_Allocator);
    SkeletonPose* pose = builder::BuildSkeletonPose(defaults, m_Allocator);
    const builder::ValueDesc desc[] = {{1, ValueType::Position}, {2, ValueType::Position}, {3, ValueType::Quaternion}};
    ValueArrayConstant* constant = builder::BuildValueArrayConstant(desc, m_Allocator);
    ValueArray* values = CreateValueArray(*constant, m_Allocator);
    values->m_PositionValues[0] = float4(-1, -1, -1, 0);
    values->m_PositionValues[1] = float4(5, 6, 7, 0);
    values->m_QuaternionValues[0] = AxisAngle(0, 0, 1, 0.5f);
    // Node 0 bound to position 0, node 2 to position 1 and rotation 0.
    const int32_t binding[] = {0, -1, -1, -1, -1, -1, 1, 0, -1, -1, -1, -1};
    // The binding above has three entries per node, the first for position and the second for
    // rotation, so node 2 begins at entry 6 with position 1 and rotation 0. In skip, −1 lets a
    // node be written; the 5 excludes node 2.
    const int32_t skip[] = {-1, -1, 5, -1};
    const struct
    {
        const int32_t* skip;
        uint32_t first;
        float4 node2;
    } cases[] = {{nullptr, 0, float4(5, 6, 7, 0)}, {nullptr, 1, float4(5, 6, 7, 0)}, {skip, 1, float4(0, 0, 0, 0)}};
    for (const auto& c : cases)
    {
        // The 4s differ from both the default 9s and the bound −1s, so a write to node 0 from
        // either source would be noticed.
        pose->m_X[0] = xform(float4(4, 4, 4, 0), QuatIdentity(), float4(1));
        pose->m_X[2] = xform();
        SkeletonPoseFromValues(*skeleton, *defaultPose, *values, binding, *pose, c.skip, c.first);
        EXPECT_TRUE(Near4(pose->m_X[0].t, float4(4, 4, 4, 0), 0)) << "node 0 is the caller's";
        EXPECT_TRUE(Near4(pose->m_X[2].t, c.node2, 0));
        EXPECT_TRUE(Near4(pose->m_X[3].t, float4(3, 0, 0, 0), 0)) << "unbound nodes take the default";
    }
    ValueArray* back = CreateValueArray(*constant, m_Allocator);
    // The other direction does read node 0: position 0 receives the 4s, not the −1s the forward
    // call started from.
    ValuesFromSkeletonPose(*skeleton, *pose, binding, *back);
    EXPECT_TRUE(Near4(back->m_PositionValues[0], float4(4, 4, 4, 0), 0));
    DestroyValueArray(back, m_Allocator);
    DestroyValueArray(values, m_Allocator);
    DestroyValueArrayConstant(constant, m_Allocator);
    DestroySkeletonPose(pose, m_Allocator);
    DestroySkeletonPose(defaultPose, m_Allocator);
    DestroySkeleton(skeleton, m_Allocator);
}
} // namespace avatar_pass_tests
} // namespace vorlix
