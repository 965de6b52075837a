// Humanoid clip evaluation: motion from motion curves or from the body root,
// the pose relative to the motion, targets (at the end, mirrored, whole
// cycles ahead), the loop-pose correction and the mirror.
#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"
#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"
#include "Runtime/Animation/Vorlix/Tests/MuscleClipTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>

namespace vorlix
{
namespace
{
using builder::CurveEncoding;
using builder::MuscleClipBuilder;

// The body root shares its yaw of 0.5t and its forward travel of 0.9t with MotionAt, and adds
// sway, bob and a different pitch. The root relative to the motion is therefore small but not the
// identity, so a test can tell the two apart at any sampled time it uses.
xform RootAt(float t)
{
    return xform(float4(0.2f * std::sin(t), 1.0f + 0.05f * std::sin(2 * t), 0.9f * t, 0),
                 QuatMul(YRotation(0.5f * t), AxisAngle(1, 0, 0, 0.1f * std::sin(t))), float4(1));
}
// Relative to the body root, hence the height of about -0.95 under a root at about 1. The side, -1
// for left and 1 for right, shifts the phase as well as the x position, so mixing up the feet
// changes height, depth and pitch too.
xform FootAt(float t, float side)
{
    return xform(float4(0.1f * side, -0.95f + 0.1f * std::sin(3 * t + side), 0.2f * std::cos(3 * t + side), 0),
                 AxisAngle(1, 0, 0, 0.3f * std::sin(3 * t + side)), float4(1));
}
xform HandAt(float t, float side)
{
    return xform(float4(0.3f * side, 0.4f, 0.1f * std::sin(2 * t), 0), AxisAngle(0, 0, 1, 0.2f * side + 0.1f * t),
                 float4(1));
}
// Walks forward while turning, with a little pitch that humanoid motion keeps.
xform MotionAt(float t)
{
    return xform(float4(0.1f * t, 0.02f * t, 0.9f * t, 0), QuatMul(YRotation(0.5f * t), AxisAngle(1, 0, 0, 0.05f * t)),
                 float4(1));
}

// Keeps the two results of one evaluation together, so that tests can hold several side by side
// and compare them.
struct Evaluation
{
    MotionOutput output;
    HumanPose pose;
};

// Walk describes the curves, a MuscleClip is built from them, Input gives the times and Evaluate
// runs the clip. The tests then compare the result with transforms sampled straight from the
// clip's constant and memory. They change settings through clip.Constant() between evaluations,
// and such a change lasts until it is undone or the clip is destroyed.
class HumanClip : public VorlixTest
{
protected:
    // A humanoid clip over [0, 2] seconds with root, all goals and a few
    // muscles, and motion curves when asked.
    static MuscleClipBuilder Walk(bool motion)
    {
        MuscleClipBuilder builder(0.0f, 2.0f);
        const auto track = [](const std::function<xform(float)>& f) { return builder::SampleTransformTrack(f, 0, 2, 41); };
        builder.SetTransformTrack(kRootXSlot, track(RootAt), CurveEncoding::Streamed);
        // Each goal transform takes seven slots, three for the translation and four for the
        // rotation, so the goals start at 0, 7, 14 and 21. The right foot uses the dense encoding
        // and the others the streamed one, which runs both through every test built on this clip.
        builder.SetTransformTrack(kGoalXSlot + 0, track([](float t) { return FootAt(t, -1); }), CurveEncoding::Streamed);
        builder.SetTransformTrack(kGoalXSlot + 7, track([](float t) { return FootAt(t, 1); }), CurveEncoding::Dense);
        builder.SetTransformTrack(kGoalXSlot + 14, track([](float t) { return HandAt(t, -1); }), CurveEncoding::Streamed);
        builder.SetTransformTrack(kGoalXSlot + 21, track([](float t) { return HandAt(t, 1); }), CurveEncoding::Streamed);
        // The first and last values differ on purpose: 0.2 at the start and 0.6 at the end leave a
        // gap of 0.4 for the loop-pose test to close.
        const float times[] = {0.0f, 1.0f, 2.0f};
        const float bend[] = {0.2f, -0.4f, 0.6f};
        builder.SetSlotCurve(kMuscleSlot + 21, builder::SmoothCurve(times, bend), CurveEncoding::Streamed);
        builder.SetSlotCurve(kLeftHandMuscleSlot + 5, builder::SmoothCurve(times, bend), CurveEncoding::Dense);
        builder.SetSlotConstant(kMuscleSlot + 40, 0.3f);
        // Without this track the clip has no motion curves, and evaluation must derive the motion
        // from the body root.
        if (motion)
            builder.SetTransformTrack(kMotionXSlot, track(MotionAt), CurveEncoding::Streamed);
        return builder;
    }

    // Times are fractions of the clip, not seconds: on this two-second clip 0.5 is second 1.0.
    // Values above 1 reach into later cycles when the clip loops. The target index is 0 for the
    // motion, 1 for the root and 2 to 5 for the goals.
    static ClipMuscleInput Input(float previous, float current, int32_t target = 0, float targetTime = 0.0f)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        input.m_TargetIndex = target;
        input.m_TargetTime = targetTime;
        return input;
    }

    // The controller's order: previous transforms, sampling, the clip.
    static std::unique_ptr<Evaluation> Evaluate(MuscleClip& clip, const ClipMuscleInput& input)
    {
        auto result = std::make_unique<Evaluation>();
        // Both evaluation calls below write into this output, so the reset has to come before the
        // first of them.
        ResetMotionOutput(result->output);
        const ClipMuscleConstant& c = clip.Constant();
        EvaluateHumanPreviousX(c, input, result->output, clip.Memory());
        float normalized;
        // Turns the fraction into seconds inside the clip, with the cycle offsets of the clip and
        // of the input added together. The curves are sampled at this time, and EvaluateHumanClip
        // reads those values through the raw pointer, so the vector has to live until that call
        // returns.
        const float time = ComputeClipTime(c.m_LoopTime, input.m_Reverse, input.m_Time, c.m_StartTime, c.m_StopTime,
                                           c.m_CycleOffset + input.m_CycleOffset, normalized);
        const std::vector<float> values = clip.Sample(time);
        EvaluateHumanClip(c, input, values.data(), result->output, result->pose, clip.Memory());
        return result;
    }

    static ::testing::AssertionResult SameEvaluation(const Evaluation& a, const Evaluation& b, float epsilon)
    {
        // An AssertionResult converts to bool, so the first mismatch is returned with its own
        // message and the later parts are not compared.
        if (auto r = SameHumanPose(a.pose, b.pose, epsilon); !r)
            return r;
        const xform MotionOutput::*parts[] = {&MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_TargetX,
                                              &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX};
        for (auto part : parts)
            if (auto r = NearXform(a.output.*part, b.output.*part, epsilon); !r)
                return r << " (motion output part " << (&part - parts) << ")";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(HumanClip, MotionCurvesWithoutLoopOrMirror)
{
    MuscleClip clip(Walk(true), m_Allocator);
    const float tp = 0.4f, tc = 1.0f, tt = 1.6f; // normalized 0.2, 0.5, 0.8 of two seconds
    // The expected transforms are sampled in seconds while Input takes fractions, so each pair has
    // to match: tp = 0.4 s is 0.2, tc = 1.0 s is 0.5 and tt = 1.6 s is 0.8.
    const xform Mp = SampleMotionX(clip.Constant(), clip.Memory(), tp);
    const xform Mc = SampleMotionX(clip.Constant(), clip.Memory(), tc);
    const xform Mt = SampleMotionX(clip.Constant(), clip.Memory(), tt);
    const xform R = SampleRootX(clip.Constant(), clip.Memory(), tc);
    for (int32_t target = 0; target < 6; ++target)
    {
        SCOPED_TRACE(target);
        const auto e = Evaluate(clip, Input(0.2f, 0.5f, target, 0.8f));
        // The whole rotation of the delta stays, pitch included.
        EXPECT_TRUE(NearXform(e->output.m_DX, XformInvMulUnitScale(Mp, Mc), 1e-5f));
        // Guards the check above against passing emptily: the pitch goes from 0.02 to 0.05 radians
        // between the two times, which gives an x of about 0.015, well above the limit.
        EXPECT_GT(std::fabs(e->output.m_DX.q.x()), 1e-3f);
        // A quaternion and its negative are the same rotation; the delta must come out as the one
        // with positive w.
        EXPECT_GT(e->output.m_DX.q.w(), 0.0f);
        EXPECT_TRUE(NearXform(e->output.m_MotionX, Mc, 1e-6f));
        // The pose is relative to the motion.
        const xform root = XformInvMulUnitScale(Mc, R);
        EXPECT_TRUE(NearXform(e->pose.m_RootX, root, 1e-5f));
        // Goal curves are relative to the body root, so the expected goal is the root relative to
        // the motion times the sampled goal.
        for (int32_t g = 0; g < GoalCount; ++g)
            EXPECT_TRUE(NearXform(e->pose.m_GoalArray[g].m_X, XformMul(root, SampleGoalX(clip.Constant(), clip.Memory(), g, tc)), 1e-5f)) << g;
        EXPECT_NEAR(e->pose.m_DoFArray[40], 0.3f, 1e-6f);
        // The previous feet in the previous motion's frame.
        const xform prevRoot = XformInvMulUnitScale(Mp, SampleRootX(clip.Constant(), clip.Memory(), tp));
        EXPECT_TRUE(NearXform(e->output.m_PrevLeftFootX, XformMul(prevRoot, SampleGoalX(clip.Constant(), clip.Memory(), 0, tp)), 1e-5f));
        EXPECT_TRUE(NearXform(e->output.m_PrevRightFootX, XformMul(prevRoot, SampleGoalX(clip.Constant(), clip.Memory(), 1, tp)), 1e-5f));
        EXPECT_TRUE(NearXform(e->output.m_PrevRootX, SampleRootX(clip.Constant(), clip.Memory(), tp), 1e-6f));
        // Targets relative to the current motion.
        const xform Rt = SampleRootX(clip.Constant(), clip.Memory(), tt);
        // Goal targets are shifted by two because 0 and 1 mean motion and root: target 5 is goal
        // 3, the right hand. Root and goals are taken relative to the current motion, not to the
        // motion at the target time.
        const xform expected = target == 0 ? XformInvMulUnitScale(Mc, Mt)
                             : target == 1 ? XformInvMulUnitScale(Mc, Rt)
                                           : XformMul(XformInvMulUnitScale(Mc, Rt), SampleGoalX(clip.Constant(), clip.Memory(), target - 2, tt));
        EXPECT_TRUE(NearXform(e->output.m_TargetX, expected, 1e-5f));
    }
    // An index past the goals has no target.
    const auto none = Evaluate(clip, Input(0.2f, 0.5f, 6, 0.8f));
    // Targets end at 5, so 6 must leave the identity exactly, hence the tolerance of 0.
    EXPECT_TRUE(NearXform(none->output.m_TargetX, xform(), 0.0f));
}

TEST_F(HumanClip, RootMotionOptionsChangeNothingWithMotionCurves)
{
    MuscleClip clip(Walk(true), m_Allocator);
    for (bool loop : {false, true})
    {
        clip.Constant().m_LoopTime = loop;
        // The current and target times lie past the end, so the loop setting matters: when
        // looping, 1.3 is 0.3 into the next cycle. The baseline is evaluated again for each loop
        // setting.
        const ClipMuscleInput input = Input(0.85f, 1.3f, 3, 1.7f);
        const auto baseline = Evaluate(clip, input);
        // Every option is tried alone and put back afterwards. The original-height option is
        // inverted: switching it on stores false and restoring stores true, while the other six
        // are restored to false.
        const std::function<void(ClipMuscleConstant&, bool)> options[] = {
            [](ClipMuscleConstant& c, bool on) { c.m_KeepOriginalOrientation = on; },
            [](ClipMuscleConstant& c, bool on) { c.m_KeepOriginalPositionY = !on; },
            [](ClipMuscleConstant& c, bool on) { c.m_KeepOriginalPositionXZ = on; },
            [](ClipMuscleConstant& c, bool on) { c.m_LoopBlendOrientation = on; },
            [](ClipMuscleConstant& c, bool on) { c.m_LoopBlendPositionY = on; },
            [](ClipMuscleConstant& c, bool on) { c.m_LoopBlendPositionXZ = on; },
            [](ClipMuscleConstant& c, bool on) { c.m_HeightFromFeet = on; },
        };
        for (size_t i = 0; i < std::size(options); ++i)
        {
            options[i](clip.Constant(), true);
            EXPECT_TRUE(SameEvaluation(*Evaluate(clip, input), *baseline, 0.0f)) << "option " << i << " loop " << loop;
            options[i](clip.Constant(), false);
        }
    }
}

TEST_F(HumanClip, WithoutMotionCurvesTheMotionFollowsTheRootOrTheLowerFoot)
{
    MuscleClip clip(Walk(false), m_Allocator);
    ClipMuscleConstant& c = clip.Constant();
    // With the original height kept, the motion's height would be relative to the clip's start.
    // Switching that off makes it absolute, so the first two checks can compare it with the
    // sampled root and feet directly.
    c.m_KeepOriginalPositionY = false;
    c.m_Level = 0.3f;
    const float tc = 1.0f;
    const xform R = SampleRootX(c, clip.Memory(), tc);
    const float left = XformMul(R, SampleGoalX(c, clip.Memory(), 0, tc)).t.y();
    const float right = XformMul(R, SampleGoalX(c, clip.Memory(), 1, tc)).t.y();
    // The lower foot must be well below the root, or the root-based and foot-based heights could
    // not be told apart.
    ASSERT_LT(std::min(left, right), R.t.y() - 0.5f);

    const auto byRoot = Evaluate(clip, Input(0.2f, 0.5f));
    EXPECT_NEAR(byRoot->output.m_MotionX.t.y(), R.t.y() + 0.3f, 1e-5f);
    // Only the turn about the vertical axis goes into the motion; the root's pitch stays in the
    // pose.
    EXPECT_TRUE(SameRotation(byRoot->output.m_MotionX.q, ProjectOnVerticalAxis(R.q), 1e-6f));
    c.m_HeightFromFeet = true;
    const auto byFeet = Evaluate(clip, Input(0.2f, 0.5f));
    EXPECT_NEAR(byFeet->output.m_MotionX.t.y(), std::min(left, right) + 0.3f, 1e-5f);
    // The foot option switches the height alone: x still comes from the root.
    EXPECT_NEAR(byFeet->output.m_MotionX.t.x(), R.t.x(), 1e-6f);
    // Relative to the start: the level minus the start's lowest point.
    c.m_KeepOriginalPositionY = true;
    // The lowest point is the minimum over the root and both feet, with the feet carried from the
    // root's frame into the clip's space by the product.
    const float startLowest = std::min({c.m_StartX.t.y(), XformMul(c.m_StartX, c.m_LeftFootStartX).t.y(),
                                        XformMul(c.m_StartX, c.m_RightFootStartX).t.y()});
    const auto relative = Evaluate(clip, Input(0.2f, 0.5f));
    // The height is now a difference between two lowest points, current minus start, plus the
    // level of 0.3.
    EXPECT_NEAR(relative->output.m_MotionX.t.y(), std::min(left, right) - startLowest + 0.3f, 1e-5f);
    // The delta is a vertical rotation, whatever the root's tilt.
    EXPECT_NEAR(relative->output.m_DX.q.x(), 0.0f, 1e-6f);
    EXPECT_NEAR(relative->output.m_DX.q.z(), 0.0f, 1e-6f);
}

TEST_F(HumanClip, MirroredTargetOfTheLeftFootSamplesTheRightFoot)
{
    MuscleClip clip(Walk(true), m_Allocator);
    ClipMuscleInput input = Input(0.2f, 0.5f, 2, 0.8f);
    input.m_Mirror = true;
    const auto e = Evaluate(clip, input);
    const xform Mc = SampleMotionX(clip.Constant(), clip.Memory(), 1.0f);
    const xform Rt = SampleRootX(clip.Constant(), clip.Memory(), 1.6f);
    const xform right = XformMul(XformInvMulUnitScale(Mc, Rt), SampleGoalX(clip.Constant(), clip.Memory(), kRightFootGoal, 1.6f));
    // Mirroring negates x in the translation. A reflection in x keeps rotations about x and
    // reverses those about y and z, hence the signs on the quaternion.
    const xform mirrored(right.t * float4(-1, 1, 1, 1), right.q * float4(1, -1, -1, 1), right.s);
    EXPECT_TRUE(NearXform(e->output.m_TargetX, mirrored, 1e-5f));
    // The motion is not mirrored, the delta and the pose are.
    EXPECT_TRUE(NearXform(e->output.m_MotionX, Mc, 1e-6f));
    const auto plain = Evaluate(clip, Input(0.2f, 0.5f, 2, 0.8f));
    EXPECT_NEAR(e->output.m_DX.t.x(), -plain->output.m_DX.t.x(), 1e-6f);
    EXPECT_NEAR(e->output.m_DX.q.y(), -plain->output.m_DX.q.y(), 1e-6f);
    // The unmirrored pose passed through HumanPoseMirror has to equal the pose evaluated with the
    // mirror flag, which ties the two paths together.
    HumanPose twice = plain->pose;
    HumanPoseMirror(twice);
    EXPECT_TRUE(SameHumanPose(e->pose, twice, 1e-6f));

    // A mirrored clip played mirrored is not mirrored.
    clip.Constant().m_Mirror = true;
    EXPECT_TRUE(SameEvaluation(*Evaluate(clip, input), *plain, 0.0f));
}

TEST_F(HumanClip, TargetAtTheEndUsesTheStoredEndReferences)
{
    for (bool motion : {true, false})
    {
        SCOPED_TRACE(motion);
        MuscleClip clip(Walk(motion), m_Allocator);
        ClipMuscleConstant& c = clip.Constant();
        // Stored references unlike the curves' ends: the target must come from them.
        c.m_MotionStopX = xform(float4(5, 0, 7, 0), YRotation(2.0f), float4(1));
        c.m_DeltaPose.m_RootX = xform(float4(0.5f, 0.1f, -3, 0), YRotation(-0.7f), float4(1));
        c.m_KeepOriginalPositionY = false;
        const xform B = Evaluate(clip, Input(0.2f, 0.5f, 0, 0.5f))->output.m_MotionX;
        // The delta pose's root is the start root seen from the end root. Start = end * delta, so
        // the end root is start * inverse(delta).
        const xform endRoot = XformMul(c.m_StartX, XformInverseUnitScale(c.m_DeltaPose.m_RootX));
        // Without motion curves there is no stored end motion to use; it is derived from the end
        // root by the same adjustment as at any other time.
        const xform endMotion = motion ? c.m_MotionStopX : AdjustMotionX(c, c.m_StartX, endRoot);
        EXPECT_TRUE(NearXform(Evaluate(clip, Input(0.2f, 0.5f, 0, 1.0f))->output.m_TargetX, XformInvMulUnitScale(B, endMotion), 1e-5f));
        EXPECT_TRUE(NearXform(Evaluate(clip, Input(0.2f, 0.5f, 1, 1.0f))->output.m_TargetX, XformInvMulUnitScale(B, endRoot), 1e-5f));
        // The goal itself is still sampled at the stop time and then placed under the stored end
        // root.
        const xform goal = SampleGoalX(c, clip.Memory(), kRightHandGoal, c.m_StopTime);
        EXPECT_TRUE(NearXform(Evaluate(clip, Input(0.2f, 0.5f, 5, 1.0f))->output.m_TargetX, XformMul(XformInvMulUnitScale(B, endRoot), goal), 1e-5f));
        // Just before the end the curves are sampled.
        const xform sampled = motion ? SampleMotionX(c, clip.Memory(), 1.998f)
                                     : AdjustMotionX(c, c.m_StartX, SampleRootX(c, clip.Memory(), 1.998f));
        // 0.999 of two seconds is 1.998 s. With motion curves the sampled z is about 1.8 there and
        // the stored reference has 7, so taking the wrong source cannot pass.
        EXPECT_TRUE(NearXform(Evaluate(clip, Input(0.2f, 0.5f, 0, 0.999f))->output.m_TargetX, XformInvMulUnitScale(B, sampled), 1e-5f));
    }
}

TEST_F(HumanClip, LoopPoseCorrectionMeetsTheStartAtTheEnd)
{
    for (bool motion : {true, false})
    {
        SCOPED_TRACE(motion);
        MuscleClip clip(Walk(motion), m_Allocator);
        ClipMuscleConstant& c = clip.Constant();
        c.m_LoopTime = true;
        // At fraction 0 there is nothing to correct.
        c.m_LoopBlend = false;
        // When looping, 1.0 wraps to fraction 0, the start of the next cycle.
        const auto plainStart = Evaluate(clip, Input(0.9f, 1.0f));
        c.m_LoopBlend = true;
        const auto start = Evaluate(clip, Input(0.9f, 1.0f));
        EXPECT_TRUE(SameHumanPose(start->pose, plainStart->pose, 1e-6f));
        // At fraction 1 (reverse from 0) the whole delta pose is added: the pose is the start pose.
        ClipMuscleInput atEnd = Input(0.1f, 0.0f);
        atEnd.m_Reverse = true;
        const auto end = Evaluate(clip, atEnd);
        // The sampled 0.6 plus the whole start-minus-end difference of 0.2 - 0.6 gives 0.2.
        EXPECT_NEAR(end->pose.m_DoFArray[21], 0.2f, 1e-5f); // the curve's start value, not its end 0.6
        EXPECT_TRUE(SameHumanPose(end->pose, start->pose, 2e-5f));
        // Halfway, half the muscle difference.
        const auto half = Evaluate(clip, Input(0.4f, 0.5f));
        // The curve is -0.4 at second 1, and half of the difference of -0.4 is added, which gives
        // -0.6.
        EXPECT_NEAR(half->pose.m_DoFArray[21], -0.4f + 0.5f * (0.2f - 0.6f), 1e-5f);
    }
}

TEST_F(HumanClip, TargetWholeCyclesAheadCarriesTheCyclesMotion)
{
    MuscleClip clip(Walk(true), m_Allocator);
    ClipMuscleConstant& c = clip.Constant();
    c.m_LoopTime = true;
    c.m_LoopBlend = true;
    const xform B = SampleMotionX(c, clip.Memory(), 0.6f);
    const xform Mt = SampleMotionX(c, clip.Memory(), 1.2f);
    // The motion over one full cycle, from the start to the stop reference, in the frame of the
    // start.
    const xform cycle = XformInvMulUnitScale(c.m_MotionStartX, c.m_MotionStopX);
    const auto ahead = Evaluate(clip, Input(0.2f, 0.3f, 0, 2.6f));
    // A target time of 2.6 is two whole cycles plus 0.6, which is second 1.2. The cycle is
    // multiplied on the right once for each whole cycle, so the clip's own turning bends the path
    // of the later ones.
    EXPECT_TRUE(NearXform(ahead->output.m_TargetX, XformInvMulUnitScale(B, XformMul(XformMul(Mt, cycle), cycle)), 1e-4f));
    EXPECT_GT(Length3(ahead->output.m_TargetX.t), 3.0f); // two cycles of about 1.8 each
    // In the same cycle, no carry.
    const auto same = Evaluate(clip, Input(0.2f, 0.3f, 0, 0.6f));
    // Both 0.3 and 0.6 lie in cycle 0, so the target is the sampled motion without any cycle
    // factor.
    EXPECT_TRUE(NearXform(same->output.m_TargetX, XformInvMulUnitScale(B, Mt), 1e-5f));
    // Without the loop-pose correction only the target's fraction counts.
    c.m_LoopBlend = false;
    const auto fraction = Evaluate(clip, Input(0.2f, 0.3f, 0, 2.6f));
    EXPECT_TRUE(NearXform(fraction->output.m_TargetX, XformInvMulUnitScale(B, Mt), 1e-5f));
    // A target absurdly far ahead still ends (the carry is counted by squaring).
    c.m_LoopBlend = true;
    // Three billion cycles are more than a signed 32-bit integer holds, and composing them one by
    // one would take far too long for a test.
    const auto far = Evaluate(clip, Input(0.2f, 0.3f, 0, 3.0e9f));
    EXPECT_FALSE(std::isnan(far->output.m_TargetX.q.w()));
}
} // namespace
} // namespace vorlix
