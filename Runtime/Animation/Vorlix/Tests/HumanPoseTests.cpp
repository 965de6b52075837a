// The human pose and its algebra: mask layout, reset and copies, add,
// subtract, weight, weighted sum, masked lerp and additive, mirror.
#include "Runtime/Animation/Vorlix/Tests/HumanTestSupport.h"

#include <functional>
#include <limits>
#include <vector>

namespace vorlix
{
namespace
{
// Look-at, goal weights, grab transforms and hand values: what the algebra
// carries and never writes.
void MarkExtras(HumanPose& pose)
{
    // The numbers differ from each other, so a value copied into the wrong field shows up as well
    // as one that was reset.
    pose.m_LookAtPosition = float4(1, 2, 3, 0);
    pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, 0.4f);
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        // Goal 0 gets 0.1 and 0.2, goal 3 gets 0.4 and 0.8, so weights that move to another goal
        // are noticed.
        pose.m_GoalArray[g].m_WeightT = 0.1f * float(g + 1);
        pose.m_GoalArray[g].m_WeightR = 0.2f * float(g + 1);
    }
    pose.m_LeftHandPose.m_GrabX.t = float4(4, 5, 6, 0);
    pose.m_RightHandPose.m_Grab = 0.75f;
    pose.m_LeftHandPose.m_CloseOpen = -0.5f;
}

::testing::AssertionResult ExtrasKept(const HumanPose& pose)
{
    // Marking a second pose gives bit-identical values to compare with, which is why the
    // tolerances can be zero.
    HumanPose marked;
    MarkExtras(marked);
    if (!Near4(pose.m_LookAtPosition, marked.m_LookAtPosition, 0) || !Near4(pose.m_LookAtWeight, marked.m_LookAtWeight, 0))
        return ::testing::AssertionFailure() << "look-at written";
    for (int32_t g = 0; g < GoalCount; ++g)
        if (pose.m_GoalArray[g].m_WeightT != marked.m_GoalArray[g].m_WeightT ||
            pose.m_GoalArray[g].m_WeightR != marked.m_GoalArray[g].m_WeightR)
            return ::testing::AssertionFailure() << "weights of goal " << g << " written";
    // The 0.75 and −0.5 repeat the constants of MarkExtras and must change with them.
    if (!Near4(pose.m_LeftHandPose.m_GrabX.t, marked.m_LeftHandPose.m_GrabX.t, 0) ||
        pose.m_RightHandPose.m_Grab != 0.75f || pose.m_LeftHandPose.m_CloseOpen != -0.5f)
        return ::testing::AssertionFailure() << "hand values written";
    return ::testing::AssertionSuccess();
}

// Applies f to every muscle and finger muscle of pose with its counterpart
// in others.
void ForEachMuscle(HumanPose& pose, const std::function<void(float&, int32_t)>& f)
{
    // Muscles are numbered in one run: body first, then the left hand's, then the right hand's.
    // MuscleAt and the mask lookups in the algebra cases rely on the same numbering.
    for (int32_t m = 0; m < MuscleCount; ++m)
        f(pose.m_DoFArray[m], m);
    for (int32_t i = 0; i < HandMuscleCount; ++i)
    {
        f(pose.m_LeftHandPose.m_DoFArray[i], MuscleCount + i);
        f(pose.m_RightHandPose.m_DoFArray[i], MuscleCount + HandMuscleCount + i);
    }
}
// Reads a muscle by the running number that ForEachMuscle passes to its callback, so the callback
// can fetch the counterpart from another pose. The number must lie below MuscleCount plus twice
// HandMuscleCount, as nothing checks it here.
float MuscleAt(const HumanPose& pose, int32_t k)
{
    if (k < MuscleCount)
        return pose.m_DoFArray[k];
    if (k < MuscleCount + HandMuscleCount)
        return pose.m_LeftHandPose.m_DoFArray[k - MuscleCount];
    return pose.m_RightHandPose.m_DoFArray[k - MuscleCount - HandMuscleCount];
}

// The transforms of a pose in order: root, then the four goals.
std::vector<xform*> Transforms(HumanPose& pose)
{
    // The pointers lead into the pose, so writing through them changes it, and they are good only
    // while it lives. Entry 0 is the root and entry p is goal p − 1.
    std::vector<xform*> x{&pose.m_RootX};
    for (HumanGoal& goal : pose.m_GoalArray)
        x.push_back(&goal.m_X);
    return x;
}

// Compares raw words rather than reading bits back through the same constants, so a shifted layout
// cannot agree with itself.
TEST(HumanPoseMasks, BitsRootMusclesGoalsAndHands)
{
    const HumanPoseMask full = HumanPoseMask::Full();
    EXPECT_EQ(full.word0, 0xFFFFFFFFu);
    // One root, 52 muscles, four goals and two hands make 59 bits. The first word takes 32, and
    // the remaining 27 give 0x07FFFFFF.
    EXPECT_EQ(full.word1, 0x07FFFFFFu);
    HumanPoseMask mask;
    mask.Set(HumanPoseMask::kFirstMuscle + 51, true); // bit 52: word 1, bit 20
    mask.Set(HumanPoseMask::kFirstGoal + 3, true); // bit 56
    mask.Set(HumanPoseMask::kRightHand, true); // bit 58
    mask.Set(HumanPoseMask::kRoot, true);
    EXPECT_EQ(mask.word0, 1u);
    // Bits 52, 56 and 58 less the 32 of the first word are 20, 24 and 26.
    EXPECT_EQ(mask.word1, (1u << 20) | (1u << 24) | (1u << 26));
    // Clearing the root must empty the first word, which held nothing else.
    mask.Set(HumanPoseMask::kRoot, false);
    EXPECT_EQ(mask.word0, 0u);
    EXPECT_TRUE(mask.Test(58) && !mask.Test(57));
}

// Muscle m sits at bit m + 1, so bits 19 to 34 are muscles 18 to 33, eight for each leg. Clearing
// any one of them in a full mask must fail the test, and these sixteen alone must pass it.
TEST(HumanPoseMasks, AllLegMusclesMeansBits19To34)
{
    EXPECT_TRUE(MaskHasAllLegMuscles(HumanPoseMask::Full()));
    EXPECT_FALSE(MaskHasAllLegMuscles(HumanPoseMask()));
    for (uint32_t bit = 19; bit <= 34; ++bit)
    {
        HumanPoseMask mask = HumanPoseMask::Full();
        mask.Set(bit, false);
        EXPECT_FALSE(MaskHasAllLegMuscles(mask)) << "bit " << bit << " cleared";
    }
    // The neighbours are not leg muscles.
    HumanPoseMask legsOnly;
    for (uint32_t bit = 19; bit <= 34; ++bit)
        legsOnly.Set(bit, true);
    EXPECT_TRUE(MaskHasAllLegMuscles(legsOnly));
}

TEST(HumanPoses, ConstructResetAndCopyTouchOnlyTheirParts)
{
    const HumanPose fresh;
    EXPECT_TRUE(SameHumanPose(fresh, HumanPose(), 0.0f));
    // A unit scale lets a fresh pose act as an identity when transforms are multiplied.
    EXPECT_TRUE(Near4(fresh.m_RootX.s, float4(1.0f), 0.0f) && Near4(fresh.m_LookAtWeight, Zero4(), 0.0f));
    for (const HumanGoal& goal : fresh.m_GoalArray)
        EXPECT_TRUE(goal.m_WeightT == 0.0f && goal.m_WeightR == 0.0f && Near4(goal.m_X.q, QuatIdentity(), 0.0f));

    VorlixRandom random(161);
    HumanPose pose = RandomHumanPose(random);
    MarkExtras(pose);
    HumanPoseReset(pose);
    // This and the next check can both hold only because SameHumanPose leaves the marked fields
    // out of its comparison. That is why ExtrasKept is needed beside it throughout.
    EXPECT_TRUE(SameHumanPose(pose, HumanPose(), 0.0f));
    EXPECT_TRUE(ExtrasKept(pose));

    const HumanPose source = RandomHumanPose(random);
    HumanPose kept = RandomHumanPose(random);
    const HumanPose before = kept;
    MarkExtras(kept);
    // With the flag set, the muscles are copied while the root and goal transforms of the
    // destination stay. The expected pose is therefore the source with those five transforms put
    // back.
    HumanPoseCopy(kept, source, true);
    EXPECT_TRUE(ExtrasKept(kept));
    HumanPose expected = source;
    expected.m_RootX = before.m_RootX;
    for (int32_t g = 0; g < GoalCount; ++g)
        expected.m_GoalArray[g].m_X = before.m_GoalArray[g].m_X;
    EXPECT_TRUE(SameHumanPose(kept, expected, 0.0f));
    // Without the flag the transforms follow too. The marks set before the first copy must outlive
    // this one as well.
    HumanPoseCopy(kept, source);
    EXPECT_TRUE(SameHumanPose(kept, source, 0.0f));
    EXPECT_TRUE(ExtrasKept(kept));
}

// Each operation on a marked destination: its result against the expected
// pose, built field by field from the definitions; look-at, goal weights and
// hand values of the destination untouched.
TEST(HumanPoses, AlgebraCases)
{
    VorlixRandom random(97);
    const HumanPose a = RandomHumanPose(random), b = RandomHumanPose(random), start = RandomHumanPose(random);
    HumanPose aScaled = a; // non-unit scales, for the weighted sums
    // Scales far from one expose a weighted sum that drops them or pulls them towards one.
    for (xform* x : Transforms(aScaled))
        x->s = random.Vector(0.5f, 2.0f);
    HumanPose aFlipped = a; // the same rotations with the other sign
    // Both signs describe one rotation, but adding them as they stand at equal weights gives zero,
    // which cannot be normalized. The blend has to bring them to the same side first.
    for (xform* x : Transforms(aFlipped))
        x->q = -x->q;

    // Takes a part of each kind and leaves others out: the root at bit 0, muscles at bits 6 and
    // 41, a goal at bit 55 and the right hand at bit 58. Both mask words are used.
    HumanPoseMask partial;
    for (uint32_t bit : {HumanPoseMask::kRoot, HumanPoseMask::kFirstMuscle + 5, HumanPoseMask::kFirstMuscle + 40,
                         HumanPoseMask::kFirstGoal + 2, HumanPoseMask::kRightHand})
        partial.Set(bit, true);
    // Takes the running muscle number. Body muscles have a bit each, while the finger muscles of a
    // hand share one.
    const auto selected = [&partial](int32_t k) {
        if (k < MuscleCount)
            return partial.Test(HumanPoseMask::kFirstMuscle + uint32_t(k));
        return partial.Test(k < MuscleCount + HandMuscleCount ? HumanPoseMask::kLeftHand : HumanPoseMask::kRightHand);
    };
    // Takes the index of the list that Transforms returns, where the root comes before the goals.
    const auto goalSelected = [&partial](size_t p) {
        return p == 0 ? partial.Test(HumanPoseMask::kRoot) : partial.Test(HumanPoseMask::kFirstGoal + uint32_t(p - 1));
    };

    using Step = std::function<void(HumanPose&)>;
    // The steps capture the poses and the mask by reference, so those must stay unchanged while
    // the table is in use.
    const struct
    {
        // Printed on failure, as the cases run in one loop and a failing one does not stop the
        // rest.
        const char* name;
        Step run;
        Step expect; // from the same marked start
    } cases[] = {
        {"sum of one pose at weight 1 is the pose",
         [&](HumanPose& d) {
             const HumanPose* poses[] = {&aScaled};
             const float w[] = {1.0f};
             HumanPoseBlend(d, poses, w, 1);
         },
         [&](HumanPose& e) { HumanPoseCopy(e, aScaled); }},
        {"sum of one pose at weight 0.5 halves translations and scales and tops rotations up",
         [&](HumanPose& d) {
             const HumanPose* poses[] = {&aScaled};
             const float w[] = {0.5f};
             HumanPoseBlend(d, poses, w, 1);
         },
         [&](HumanPose& e) {
             HumanPoseCopy(e, aScaled);
             // The weight missing from 1, here 0.5, is added to the rotation as identity.
             // Translations and scales get no such filling: a scale of 2 becomes 1, and a scale of
             // 1 becomes 0.5.
             for (xform* x : Transforms(e))
                 *x = xform(x->t * 0.5f, QuatNormalize(x->q * 0.5f + float4(0, 0, 0, 0.5f)), x->s * 0.5f);
             ForEachMuscle(e, [](float& m, int32_t) { m *= 0.5f; });
         }},
        {"sum of q and −q at equal weights is q",
         [&](HumanPose& d) {
             const HumanPose* poses[] = {&a, &aFlipped};
             const float w[] = {0.5f, 0.5f};
             HumanPoseBlend(d, poses, w, 2);
         },
         [&](HumanPose& e) { HumanPoseCopy(e, a); }},
        {"weights summing past 1 add no identity",
         [&](HumanPose& d) {
             const HumanPose* poses[] = {&a, &b};
             // The sum is 1.5, so there is no missing share to fill with identity, and nothing is
             // divided by the total either.
             const float w[] = {0.8f, 0.7f};
             HumanPoseBlend(d, poses, w, 2);
         },
         [&](HumanPose& e) {
             // Transforms needs a pose it may write to, hence the copies of the constant inputs.
             HumanPose aa = a, bb = b;
             const std::vector<xform*> xa = Transforms(aa), xb = Transforms(bb), xe = Transforms(e);
             for (size_t p = 0; p < xe.size(); ++p)
             {
                 // The sum starts with the first pose, and the second rotation is aligned to it
                 // before it is added. The unit scales of both poses add up to 0.8 + 0.7 = 1.5.
                 const float4 sum = xa[p]->q * 0.8f;
                 *xe[p] = xform(xa[p]->t * 0.8f + xb[p]->t * 0.7f,
                                QuatNormalize(sum + QuatAlign(xb[p]->q, sum) * 0.7f), float4(1.5f));
             }
             // Muscles are neither clamped nor normalized: 1.0 and 0.5 give 0.8 + 0.35 = 1.15.
             ForEachMuscle(e, [&](float& m, int32_t k) { m = 0.8f * MuscleAt(a, k) + 0.7f * MuscleAt(b, k); });
         }},
        {"weight 0.3", [&](HumanPose& d) { HumanPoseWeight(d, a, 0.3f); },
         [&](HumanPose& e) {
             HumanPoseCopy(e, a);
             // Shrinking x, y and z but not w scales the tangent of the half angle. A turn of 90
             // degrees has tangent 1, which becomes 0.3, so the result is about 33.4 degrees and
             // not 27. The scale stays at one.
             for (xform* x : Transforms(e))
                 *x = xform(x->t * 0.3f, QuatNormalize(x->q * float4(0.3f, 0.3f, 0.3f, 1.0f)), float4(1.0f));
             ForEachMuscle(e, [](float& m, int32_t) { m *= 0.3f; });
         }},
        {"masked copy, empty mask: identity and zeros", [&](HumanPose& d) { HumanPoseMaskedCopy(d, a, HumanPoseMask()); },
         [&](HumanPose& e) { HumanPoseReset(e); }},
        {"masked copy, full mask: the copy", [&](HumanPose& d) { HumanPoseMaskedCopy(d, a, HumanPoseMask::Full()); },
         [&](HumanPose& e) { HumanPoseCopy(e, a); }},
        {"masked copy, root, two muscles, one goal, one hand", [&](HumanPose& d) { HumanPoseMaskedCopy(d, a, partial); },
         [&](HumanPose& e) {
             // Parts outside the mask are cleared and do not keep the destination's values, so the
             // expected pose starts from a reset.
             HumanPoseReset(e);
             HumanPose source = a;
             const std::vector<xform*> xs = Transforms(source), xe = Transforms(e);
             for (size_t p = 0; p < xe.size(); ++p)
                 if (goalSelected(p))
                     *xe[p] = *xs[p];
             ForEachMuscle(e, [&](float& m, int32_t k) { m = selected(k) ? MuscleAt(a, k) : 0.0f; });
         }},
        {"a − a is identity and zeros", [&](HumanPose& d) { HumanPoseSub(d, a, a); },
         [&](HumanPose& e) { HumanPoseReset(e); }},
        {"b + (a − b) is a",
         [&](HumanPose& d) {
             // The second call has its destination as an operand too, so Add must not overwrite
             // values it has yet to read. Rotations do not commute, so the operands cannot be
             // swapped freely.
             HumanPoseSub(d, a, b);
             HumanPoseAdd(d, b, d);
         },
         [&](HumanPose& e) { HumanPoseCopy(e, a); }},
        {"(a + b) − a is b",
         [&](HumanPose& d) {
             // Subtraction has to take the first operand off on the side where Add put it. Here
             // the destination doubles as the first operand, where the case above had it as the
             // second.
             HumanPoseAdd(d, a, b);
             HumanPoseSub(d, d, a);
         },
         [&](HumanPose& e) { HumanPoseCopy(e, b); }},
        {"lerp by 0 or NaN changes nothing",
         [&](HumanPose& d) {
             HumanPoseLerp(d, a, HumanPoseMask::Full(), 0.0f);
             // A NaN weight that got past the early exit would spread into the muscles and
             // transforms, so it has to count as no weight.
             HumanPoseLerp(d, a, HumanPoseMask::Full(), std::numeric_limits<float>::quiet_NaN());
         },
         [&](HumanPose&) {}},
        {"lerp by 1 (within 0.000001) copies the selected parts",
         [&](HumanPose& d) { HumanPoseLerp(d, a, partial, 0.9999995f); },
         [&](HumanPose& e) {
             // The weight is 0.0000005 short of 1, inside the margin. Unselected parts keep the
             // destination's values, unlike in the masked copy.
             HumanPose source = a;
             const std::vector<xform*> xs = Transforms(source), xe = Transforms(e);
             for (size_t p = 0; p < xe.size(); ++p)
                 if (goalSelected(p))
                     *xe[p] = *xs[p];
             ForEachMuscle(e, [&](float& m, int32_t k) { m = selected(k) ? MuscleAt(a, k) : m; });
         }},
        {"lerp by 0.25", [&](HumanPose& d) { HumanPoseLerp(d, a, HumanPoseMask::Full(), 0.25f); },
         [&](HumanPose& e) {
             HumanPose source = a;
             const std::vector<xform*> xs = Transforms(source), xe = Transforms(e);
             for (size_t p = 0; p < xe.size(); ++p)
                 *xe[p] = XformBlend(*xe[p], *xs[p], float4(0.25f));
             // A muscle at 0.4 lerped towards 0.8 ends at 0.3 + 0.2 = 0.5.
             ForEachMuscle(e, [&](float& m, int32_t k) { m = 0.75f * m + 0.25f * MuscleAt(a, k); });
         }},
        {"additive by 0.5 on the selected parts", [&](HumanPose& d) { HumanPoseAdditive(d, a, partial, 0.5f); },
         [&](HumanPose& e) {
             HumanPose source = a;
             const std::vector<xform*> xs = Transforms(source), xe = Transforms(e);
             for (size_t p = 0; p < xe.size(); ++p)
                 if (goalSelected(p))
                     *xe[p] = XformMul(*xe[p], XformWeight(*xs[p], float4(0.5f)));
             // Added on top, not blended: 0.4 with an additive 0.6 gives 0.7.
             ForEachMuscle(e, [&](float& m, int32_t k) { m += selected(k) ? 0.5f * MuscleAt(a, k) : 0.0f; });
         }},
        {"additive by 0 changes nothing", [&](HumanPose& d) { HumanPoseAdditive(d, a, HumanPoseMask::Full(), 0.0f); },
         [&](HumanPose&) {}},
    };
    for (const auto& c : cases)
    {
        // Both start from the same pose, so parts an operation leaves alone agree without being
        // listed. Only the result is marked.
        HumanPose result = start, expected = start;
        MarkExtras(result);
        c.run(result);
        c.expect(expected);
        EXPECT_TRUE(SameHumanPose(result, expected, 2e-6f)) << c.name;
        EXPECT_TRUE(ExtrasKept(result)) << c.name;
    }
}

// The goals' fixed factors must cancel over two passes. Reflection negates the factor's y or z,
// and (0, −1, 0, 0) times (0, 1, 0, 0) is the identity.
TEST(HumanPoses, MirroringTwiceGivesThePoseBack)
{
    VorlixRandom random(2);
    for (int round = 0; round < 50; ++round)
    {
        const HumanPose pose = RandomHumanPose(random);
        HumanPose mirrored = pose;
        HumanPoseMirror(mirrored);
        HumanPoseMirror(mirrored);
        ASSERT_TRUE(SameHumanPose(mirrored, pose, 1e-6f)) << "round " << round;
    }
}

TEST(HumanPoses, MirrorFlipsSidewaysValuesAndExchangesTheSides)
{
    VorlixRandom random(3);
    const HumanPose pose = RandomHumanPose(random);
    HumanPose m = pose;
    MarkExtras(m);
    HumanPoseMirror(m);
    EXPECT_TRUE(ExtrasKept(m)); // goal weights stay with their index

    // Centre muscles: front-back, nod and down-up keep their sign.
    for (int32_t i : {0, 3, 6, 9, 12, 14, 16})
        EXPECT_EQ(m.m_DoFArray[i], pose.m_DoFArray[i]) << MuscleName(i);
    // The other centre muscles change sign under a reflection. Negating a float is exact, so plain
    // equality will do.
    for (int32_t i : {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17})
        EXPECT_EQ(m.m_DoFArray[i], -pose.m_DoFArray[i]) << MuscleName(i);
    // Legs hold muscles 18 to 25 and 26 to 33. They change places with their signs kept, so the
    // same value stands for the mirrored motion on either side.
    for (int32_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(m.m_DoFArray[18 + i], pose.m_DoFArray[26 + i]);
        EXPECT_EQ(m.m_DoFArray[26 + i], pose.m_DoFArray[18 + i]);
    }
    // Nine muscles for each arm, 34 to 42 and 43 to 51, end the body's 52.
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(m.m_DoFArray[34 + i], pose.m_DoFArray[43 + i]);
        EXPECT_EQ(m.m_DoFArray[43 + i], pose.m_DoFArray[34 + i]);
    }
    for (int32_t i = 0; i < HandMuscleCount; ++i)
        EXPECT_EQ(m.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]);

    // Root and goals reflected about x = 0; goals exchanged and turned by their fixed factor.
    EXPECT_TRUE(Near4(m.m_RootX.t, pose.m_RootX.t * float4(-1, 1, 1, 1), 0.0f));
    // Reflecting in x keeps a turn about x and reverses turns about y and z: 30 degrees about y
    // becomes −30.
    EXPECT_TRUE(Near4(m.m_RootX.q, pose.m_RootX.q * float4(1, -1, -1, 1), 0.0f));
    // Pairs each goal with its opposite: the feet are 0 and 1, the hands 2 and 3.
    const int32_t other[GoalCount] = {1, 0, 3, 2};
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        const xform& source = pose.m_GoalArray[other[g]].m_X;
        // Both factors are half turns, about y for feet and z for hands. Multiplied on the right,
        // they turn the goal about its own axes.
        const float4 factor = g < 2 ? float4(0, 1, 0, 0) : float4(0, 0, 1, 0);
        EXPECT_TRUE(Near4(m.m_GoalArray[g].m_X.t, source.t * float4(-1, 1, 1, 1), 0.0f)) << g;
        EXPECT_TRUE(SameRotation(m.m_GoalArray[g].m_X.q, QuatMul(source.q * float4(1, -1, -1, 1), factor), 1e-6f));
    }
}
} // namespace
} // namespace vorlix
