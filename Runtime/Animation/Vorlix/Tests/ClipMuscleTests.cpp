// The muscle clip: clip time, the slot readers, poses from sampled and start
// values, what the builder measures, and the validator's refusals.
#include "Runtime/Animation/Vorlix/Clip/GenericBindingNames.h"
#include "Runtime/Animation/Vorlix/Clip/HumanClip.h"
#include "Runtime/Animation/Vorlix/Clip/RootMotion.h"
#include "Runtime/Animation/Vorlix/Tests/MuscleClipTestSupport.h"
#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <functional>
#include <string>

namespace vorlix
{
namespace
{
using builder::CurveEncoding;
using builder::MuscleClipBuilder;

class ClipMuscle : public VorlixTest
{
};

// A looping clip adds the offset and keeps the fraction, so 0.9 + 0.25 = 1.15 becomes 0.15. Any
// other clip ignores the offset and clamps to 0..1. Reversal comes last, as one minus the result,
// so 0.15 turns into 0.85. Because the fraction keeps its sign, -0.5 + 0.25 stays -0.25 and
// reverses to 1.25; a looping result can thus lie outside 0..1.
TEST(ClipTime, LoopOffsetClampReverseAndTheSignOfTheFraction)
{
    const struct
    {
        bool loop, reverse;
        float n, offset;
        float expected; // n'
    } cases[] = {
        {true, false, 0.9f, 0.25f, 0.15f},     // wraps past 1
        {true, false, 0.4f, 0.0f, 0.4f},
        {true, false, 2.0f, 0.0f, 0.0f},       // whole cycles vanish
        {true, false, 3.75f, 0.5f, 0.25f},
        {false, false, 1.3f, 0.0f, 1.0f},      // clamped
        {false, false, 1.3f, -0.6f, 1.0f},     // the offset is not applied to a clamped clip
        {false, false, 0.4f, 0.3f, 0.4f},
        {false, false, -0.2f, 0.0f, 0.0f},
        {false, true, -0.5f, 0.0f, 1.0f},      // clamped, then reversed
        {false, true, 0.25f, 0.0f, 0.75f},
        {true, false, -0.5f, 0.25f, -0.25f},   // the fraction keeps the sign of the sum
        {true, true, -0.5f, 0.25f, 1.25f},
        {true, true, 0.9f, 0.25f, 0.85f},
    };
    for (const auto& c : cases)
    {
        // No case expects -99, so a call that leaves its output unwritten fails.
        float normalized = -99.0f;
        const float time = ComputeClipTime(c.loop, c.reverse, c.n, 2.0f, 6.0f, c.offset, normalized);
        EXPECT_NEAR(normalized, c.expected, 1e-6f) << c.loop << c.reverse << " n " << c.n << " offset " << c.offset;
        // The clip runs from 2 to 6, so 0.15 maps to 2.6 and -0.25 maps to 1.0, ahead of the
        // clip's start.
        EXPECT_NEAR(time, 2.0f + 4.0f * c.expected, 1e-5f) << c.n;
    }
}

TEST_F(ClipMuscle, SlotReadersFillMissingComponentsAndNormaliseRotations)
{
    MuscleClipBuilder builder(0.0f, 1.0f);
    // Root: translation only. Motion: a lone "MotionQ.w". Goal 1: a rotation drifting from unit length.
    builder.SetTransformTrack(kRootXSlot, builder::SampleTransformTrack([](float t) { return xform(float4(t, 2, 3, 0), QuatIdentity(), float4(1)); }, 0, 1, 3), CurveEncoding::Dense, false);
    // Within a transform's slots the translation takes offsets 0 to 2 and the rotation 3 to 6, so
    // + 6 is the rotation's w.
    builder.SetSlotConstant(kMotionXSlot + 6, 1.0f);
    // The goals' slots follow one another in groups of kTransformSlotCount, so this is the first
    // slot of goal 1, read below as kRightFootGoal.
    const int32_t goal1 = kGoalXSlot + kTransformSlotCount;
    builder.SetSlotConstant(goal1 + 4, 0.6f);
    builder.SetSlotConstant(goal1 + 6, 0.9f);
    builder.SetSlotConstant(goal1 + 0, 0.5f);
    MuscleClip clip(builder, m_Allocator);
    ClipMuscleConstant& c = clip.Constant();

    EXPECT_TRUE(HasMotionCurves(c)); // "MotionQ.w" alone counts
    // Three translation curves for the root, one for the motion and three for the goal. The root's
    // rotation adds none, which leaves its reader to fill in the identity.
    EXPECT_EQ(ClipCurveCount(c), 3u + 1u + 3u);

    const xform root = SampleRootX(c, clip.Memory(), 0.5f);
    EXPECT_TRUE(Near4(root.t, float4(0.5f, 2, 3, 0), 1e-4f));
    EXPECT_TRUE(Near4(root.q, QuatIdentity(), kNormalisedEpsilon));
    EXPECT_TRUE(Near4(root.s, float4(1.0f), 0.0f));

    const xform motion = SampleMotionX(c, clip.Memory(), 0.5f);
    EXPECT_TRUE(Near4(motion.t, Zero4(), 0.0f));
    EXPECT_TRUE(Near4(motion.q, QuatIdentity(), kNormalisedEpsilon));

    const xform foot = SampleGoalX(c, clip.Memory(), kRightFootGoal, 0.25f);
    // The length is sqrt(0.36 + 0.81), about 1.082, so y and w come out near 0.555 and 0.832. The
    // missing x and z count as zero.
    const float length = std::sqrt(0.6f * 0.6f + 0.9f * 0.9f);
    EXPECT_TRUE(Near4(foot.t, float4(0.5f, 0, 0, 0), 0.0f));
    EXPECT_TRUE(Near4(foot.q, float4(0, 0.6f / length, 0, 0.9f / length), 1e-6f));
    // A goal without curves is the identity.
    EXPECT_TRUE(NearXform(SampleGoalX(c, clip.Memory(), kLeftHandGoal, 0.5f), xform(), kNormalisedEpsilon));

    MuscleClipBuilder none(0.0f, 1.0f);
    // The curve's value is 0, yet the clip still has motion curves: it is the presence of a curve
    // in a motion slot that counts, not what it holds. A curve in a root slot, as in the next
    // clip, does not count.
    none.SetSlotConstant(kMotionXSlot + 5, 0.0f);
    MuscleClip other(none, m_Allocator);
    EXPECT_TRUE(HasMotionCurves(other.Constant()));
    MuscleClipBuilder empty(0.0f, 1.0f);
    empty.SetSlotConstant(kRootXSlot, 1.0f);
    MuscleClip without(empty, m_Allocator);
    EXPECT_FALSE(HasMotionCurves(without.Constant()));
}

TEST_F(ClipMuscle, PosesFromSampledAndFromStartValues)
{
    // The clip starts at 1 rather than 0, so a start pose wrongly taken at time 0 would not match
    // rootAt(1) or footAt(1).
    MuscleClipBuilder builder(1.0f, 3.0f);
    const auto rootAt = [](float t) { return xform(float4(t, 1, 0, 0), YRotation(0.3f * t), float4(1)); };
    builder.SetTransformTrack(kRootXSlot, builder::SampleTransformTrack(rootAt, 1, 3, 9), CurveEncoding::Streamed);
    const auto footAt = [](float t) { return xform(float4(0.1f, -t, 0.2f, 0), AxisAngle(1, 0, 0, 0.2f * t), float4(1)); };
    builder.SetTransformTrack(kGoalXSlot, builder::SampleTransformTrack(footAt, 1, 3, 9), CurveEncoding::Dense);
    const float muscleTimes[] = {1.0f, 3.0f};
    const float muscleValues[] = {-0.5f, 0.5f};
    // Muscle 51 rises from -0.5 to 0.5 and passes through 0 halfway, at time 2. Its delta is start
    // minus stop, hence the -1 expected further down.
    builder.SetSlotCurve(kMuscleSlot + 51, builder::SmoothCurve(muscleTimes, muscleValues), CurveEncoding::Streamed);
    builder.SetSlotConstant(kLeftHandMuscleSlot + 3, 0.25f);
    builder.SetSlotConstant(kRightHandMuscleSlot + 19, -0.75f);
    // A generic curve has a binding ID but no slot, so it counts as a curve without showing up in
    // the pose.
    builder.AddGenericCurve(12345u, builder::SmoothCurve(muscleTimes, muscleValues), CurveEncoding::Constant);
    MuscleClip clip(builder, m_Allocator);
    ClipMuscleConstant& c = clip.Constant();

    HumanPose pose;
    // Weights set beforehand must survive the call, since HumanPoseFromValues fills transforms and
    // muscles only from the slots.
    pose.m_GoalArray[kLeftFootGoal].m_WeightT = 0.5f; // not written
    pose.m_LookAtWeight = float4(0.25f);
    const std::vector<float> values = clip.Sample(2.0f);
    HumanPoseFromValues(c, values.data(), pose);
    EXPECT_TRUE(NearXform(pose.m_RootX, rootAt(2.0f), 1e-3f));
    EXPECT_TRUE(NearXform(pose.m_GoalArray[kLeftFootGoal].m_X, footAt(2.0f), 1e-3f));
    EXPECT_TRUE(NearXform(pose.m_GoalArray[kRightHandGoal].m_X, xform(), kNormalisedEpsilon));
    EXPECT_NEAR(pose.m_DoFArray[51], 0.0f, 1e-4f);
    // Muscle 0 has no curve and therefore reads as 0.
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[3], 0.25f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], -0.75f);
    EXPECT_EQ(pose.m_GoalArray[kLeftFootGoal].m_WeightT, 0.5f);
    EXPECT_TRUE(Near4(pose.m_LookAtWeight, float4(0.25f), 0.0f));

    // The start values are the deltas' "m_Start": the pose at the start time.
    ASSERT_EQ(c.m_ValueArrayDeltaCount, ClipCurveCount(c));
    HumanPose start;
    // Takes the start values through the same slot indices as the sampled ones, so the table needs
    // an entry for every curve a slot may name. The assertion above makes sure of that first.
    HumanPoseFromDefaultValues(c, c.m_ValueArrayDelta.Get(), start);
    EXPECT_TRUE(NearXform(start.m_RootX, rootAt(1.0f), 1e-4f));
    EXPECT_NEAR(start.m_DoFArray[51], -0.5f, 1e-6f);
    EXPECT_TRUE(NearXform(c.m_StartX, rootAt(1.0f), 1e-4f));
    EXPECT_TRUE(NearXform(c.m_LeftFootStartX, footAt(1.0f), 1e-4f));
    EXPECT_TRUE(NearXform(c.m_RightFootStartX, xform(), kNormalisedEpsilon));

    // The delta pose is the start relative to the end: the end root is m_StartX · Δ⁻¹.
    const xform end = XformMul(c.m_StartX, XformInverseUnitScale(c.m_DeltaPose.m_RootX));
    EXPECT_TRUE(NearXform(end, rootAt(3.0f), 1e-4f));
    EXPECT_NEAR(c.m_DeltaPose.m_DoFArray[51], -1.0f, 1e-5f);
    const std::vector<float> first = clip.Sample(1.0f);
    const std::vector<float> last = clip.Sample(3.0f);
    for (uint32_t i = 0; i < ClipCurveCount(c); ++i)
    {
        // Compared without tolerance: the stored start and stop must be the very floats that
        // sampling returns at the clip's two ends.
        EXPECT_EQ(c.m_ValueArrayDelta[i].m_Start, first[i]) << i;
        EXPECT_EQ(c.m_ValueArrayDelta[i].m_Stop, last[i]) << i;
    }
    // The binding names each curve by its slot's name; the generic curve keeps its own.
    const ValueArrayConstant& binding = *c.m_Clip->m_Binding;
    ASSERT_EQ(binding.m_Count, ClipCurveCount(c));
    EXPECT_EQ(binding.m_ValueArray[uint32_t(c.m_IndexArray[kMuscleSlot + 51])].m_ID, GetGenericBindingID(kMuscleSlot + 51));
    bool genericFound = false;
    // Searches by ID, so the test does not depend on where the builder places generic curves among
    // the others.
    for (uint32_t i = 0; i < binding.m_Count; ++i)
        genericFound |= binding.m_ValueArray[i].m_ID == 12345u;
    EXPECT_TRUE(genericFound);
}

TEST_F(ClipMuscle, ValidatorRefusesSlotsAndDeltaTablesOutsideTheClip)
{
    // Two constant curves give the valid indices 0 and 1. The root slot comes before the muscle
    // slot and gets curve 0, which is why the case without a clip reports slot 8 first.
    MuscleClipBuilder builder(0.0f, 1.0f);
    builder.SetSlotConstant(kMuscleSlot, 0.5f);
    builder.SetSlotConstant(kRootXSlot + 1, 1.0f);
    MuscleClip clip(builder, m_Allocator);
    ClipMuscleConstant& c = clip.Constant();
    ASSERT_EQ(ClipCurveCount(c), 2u);

    using Spoil = std::function<void(ClipMuscleConstant&)>;
    // Each case damages one thing and gives the message expected for it. An empty message means
    // the record must be accepted with nothing written to the console.
    const struct
    {
        const char* name;
        Spoil spoil;
        std::string message;
    } cases[] = {
        {"sound", [](ClipMuscleConstant&) {}, ""},
        {"slot past the curves",
         [](ClipMuscleConstant& k) { k.m_IndexArray[kMuscleSlot + 1] = 2; },
         "muscle clip slot 43 (Spine Left-Right) names curve 2, outside the clip's 2 curves."},
        {"negative slot", [](ClipMuscleConstant& k) { k.m_IndexArray[0] = -7; },
         "muscle clip slot 0 (MotionT.x) names curve -7, outside the clip's 2 curves."},
        {"short delta table", [](ClipMuscleConstant& k) { k.m_ValueArrayDeltaCount = 1; },
         "the muscle clip's value delta table holds 1 entries, fewer than its 2 curves."},
        {"counted deltas without table", [](ClipMuscleConstant& k) { k.m_ValueArrayDelta = nullptr; },
         "the muscle clip has 2 value deltas but no delta table."},
        {"no delta table (files may leave it out)",
         [](ClipMuscleConstant& k) {
             // Count and table are cleared together, since a count without a table is refused, as
             // the case before shows.
             k.m_ValueArrayDeltaCount = 0;
             k.m_ValueArrayDelta = nullptr;
         },
         ""},
        {"no clip but a slot", [](ClipMuscleConstant& k) { k.m_Clip = nullptr; },
         "muscle clip slot 8 (RootT.y) names curve 0, outside the clip's 0 curves."},
        {"unsound clip", [](ClipMuscleConstant& k) { k.m_Clip->m_ConstantClip.data = nullptr; },
         "the clip has 2 constant curves but no constant data."},
    };
    for (const auto& test : cases)
    {
        // Each case on its own copy of the record; the clip it points at is restored after.
        ClipMuscleConstant* copy = memory::Construct<ClipMuscleConstant>(m_Allocator, 16);
        *copy = c;
        // The copy shares its clip with the original, so the case that clears the constant data
        // damages both. The plain pointer is kept here so that the data can be attached again
        // before the next case.
        float* constants = c.m_Clip->m_ConstantClip.data.Get();
        test.spoil(*copy);
        // Has to exist before the validator runs in order to catch its message.
        ConsoleCapture capture;
        const bool accepted = ValidateClipMuscleConstant(*copy, 7);
        EXPECT_EQ(accepted, test.message.empty()) << test.name;
        if (test.message.empty())
            EXPECT_EQ(capture.WriteCount(), 0u) << test.name << capture.Text();
        else
            EXPECT_TRUE(capture.Contains("Invalid animation data: " + test.message)) << test.name << ": " << capture.Text();
        c.m_Clip->m_ConstantClip.data = constants;
        // Frees only the copy's own block. The clip and the delta table it points at still belong
        // to the original record.
        memory::Free(m_Allocator, copy);
    }
    // A muscle clip without a clip and without slots has no curves to read.
    ClipMuscleConstant* bare = memory::Construct<ClipMuscleConstant>(m_Allocator, 16);
    EXPECT_TRUE(ValidateClipMuscleConstant(*bare));
    HumanPose pose;
    // The null value array is never read, because every slot of a new record is -1. The pose ends
    // up as the identity.
    HumanPoseFromValues(*bare, nullptr, pose);
    EXPECT_TRUE(NearXform(pose.m_RootX, xform(), kNormalisedEpsilon));
    DestroyClipMuscleConstant(bare, m_Allocator);
}

// Spoiled slots and delta counts: whatever the validator accepts evaluates
// inside the clip (the sanitizers watch every read).
TEST_F(ClipMuscle, WhatTheValidatorAcceptsEvaluatesInsideTheClip)
{
    MuscleClipBuilder builder(0.0f, 1.0f);
    builder.SetTransformTrack(kRootXSlot, builder::SampleTransformTrack([](float t) { return xform(float4(t, 1, 0, 0), YRotation(t), float4(1)); }, 0, 1, 4), CurveEncoding::Streamed);
    builder.SetSlotConstant(kMuscleSlot + 3, 0.5f);
    builder.SetSlotConstant(kGoalXSlot + 1, -0.9f);
    MuscleClip clip(builder, m_Allocator);
    ClipMuscleConstant& c = clip.Constant();
    const uint32_t curves = ClipCurveCount(c);
    // Holds the undamaged slots, counts and flags, from which the record is restored between
    // rounds and at the end.
    const ClipMuscleConstant sound = c;
    // The fixed seed repeats the same sequence of damage on each run, so a failing round can be
    // reproduced.
    VorlixRandom random(98);
    int accepted = 0, refused = 0;
    for (int round = 0; round < 400; ++round)
    {
        // Damages one to three slots per round. The values run from -2 to curves + 2 and so cover
        // the unused mark -1, valid indices and indices just outside on both sides.
        for (int spoil = random.Int(1, 3); spoil > 0; --spoil)
            c.m_IndexArray[random.Int(0, kClipCurveIndexCount - 1)] = random.Int(-2, int(curves) + 2);
        // A count of 0 stands for an absent table, and one between 0 and the curve count is too
        // short and must be refused.
        if (random.Int(0, 3) == 0)
            c.m_ValueArrayDeltaCount = uint32_t(random.Int(0, int(curves)));
        c.m_LoopTime = random.Int(0, 1) == 1;
        c.m_LoopBlend = random.Int(0, 1) == 1;
        ConsoleCapture capture;
        if (!ValidateClipMuscleConstant(c))
        {
            ++refused;
            EXPECT_TRUE(capture.Contains("Invalid animation data: ")) << capture.Text();
        }
        else
        {
            ++accepted;
            ClipMuscleInput input;
            // The clip covers 0 to 1, so these times also fall before its start and after its end.
            input.m_PreviousTime = random.Range(-0.5f, 2.5f);
            input.m_Time = random.Range(-0.5f, 2.5f);
            input.m_TargetIndex = random.Int(0, 5);
            // Sets the target to exactly 1 in about one round in five, a value the random range
            // would hardly ever hit.
            input.m_TargetTime = random.Int(0, 4) == 0 ? 1.0f : random.Range(-0.5f, 4.5f);
            MotionOutput output;
            HumanPose pose;
            if (c.m_ValueArrayDeltaCount != 0) // an absent table has no start values to read
                HumanPoseFromDefaultValues(c, c.m_ValueArrayDelta.Get(), pose);
            // The three evaluations work on the same output and clip memory, so each also runs on
            // what the earlier ones left there.
            EvaluateGenericRootMotion(c, input, output, clip.Memory());
            EvaluateHumanPreviousX(c, input, output, clip.Memory());
            const std::vector<float> values = clip.Sample(random.Range(0.0f, 1.0f));
            EvaluateHumanClip(c, input, values.data(), output, pose, clip.Memory());
        }
        // Restores the record in only about a third of the rounds. Otherwise damage piles up, and
        // later rounds see several bad slots together.
        if (random.Int(0, 2) == 0)
            c = sound;
    }
    // The record must be whole again before the clip's owner goes out of scope and tears it down.
    c = sound;
    // Guards against a test that passes without testing: were nearly all rounds refused, or nearly
    // all accepted, one of the branches would hardly have run.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}

TEST(ClipMuscleRecord, DefaultsOfANewMuscleClip)
{
    const ClipMuscleConstant c;
    EXPECT_EQ(c.m_StartTime, 0.0f);
    EXPECT_EQ(c.m_StopTime, 1.0f);
    // Unused slots need -1 because 0 is a valid curve index; a zeroed table would tie every slot
    // to the first curve.
    for (int32_t slot : c.m_IndexArray)
        EXPECT_EQ(slot, -1);
    EXPECT_TRUE(c.m_Clip.IsNull());
    EXPECT_EQ(c.m_ValueArrayDeltaCount, 0u);
    EXPECT_TRUE(c.m_KeepOriginalPositionY);
    EXPECT_FALSE(c.m_LoopTime || c.m_Mirror || c.m_KeepOriginalPositionXZ || c.m_HeightFromFeet);
    EXPECT_TRUE(NearXform(c.m_MotionStopX, xform(), 0.0f));
    // Both queries must cope with a record whose clip is still null: the count is 0, and without
    // any slot in use there are no motion curves.
    EXPECT_EQ(ClipCurveCount(c), 0u);
    EXPECT_FALSE(HasMotionCurves(c));
}
} // namespace
} // namespace vorlix
