// Motion outputs: copy, blend and lerp over the parts the flags and the body
// mask select, as one table.
#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"
#include "Runtime/Animation/Vorlix/Tests/MuscleClipTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

namespace vorlix
{
namespace
{
using Member = xform MotionOutput::*;
// Selected by the generic flag, or by the human flag together with the mask's root bit. The
// gravity weight follows the same choice.
constexpr Member kRootPart[] = {&MotionOutput::m_DX};
constexpr Member kGenericPart[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX};
// Needs the human flag and the leg muscles in the mask: clearing one of them drops all three
// transforms, while clearing the root bit does not.
constexpr Member kLegPart[] = {&MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX};
constexpr Member kTargetPart[] = {&MotionOutput::m_TargetX};

// Every transform of the output distinct: translation (base + i, …), a
// rotation about an axis of its own.
MotionOutput Distinct(float base, float angle, float gravity)
{
    MotionOutput output;
    const Member all[] = {&MotionOutput::m_DX,        &MotionOutput::m_MotionX,       &MotionOutput::m_MotionStartX,
                          &MotionOutput::m_MotionStopX, &MotionOutput::m_PrevRootX,    &MotionOutput::m_PrevLeftFootX,
                          &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX};
    // The bound must match the length of the list above. With base 1 and angle 0.4, m_MotionX (i =
    // 1) gets translation (2, -1, 0.5), angle 0.5 and scale 1.25, so a mixed-up member shows in
    // each component.
    for (int i = 0; i < 8; ++i)
        output.*all[i] = xform(float4(base + float(i), -base, 0.5f * float(i), 0.0f),
                               AxisAngle(0.6f, 0.8f, 0.0f, angle + 0.1f * float(i)), float4(1.0f + 0.25f * float(i)));
    output.m_GravityWeight = gravity;
    return output;
}

HumanPoseMask WithoutBit(uint32_t bit)
{
    HumanPoseMask mask = HumanPoseMask::Full();
    mask.Set(bit, false);
    return mask;
}

// A cleared, unselected transform of a blend.
bool IsCleared(const xform& x)
{
    // The rotation is the zero quaternion, not the identity, which tells a part that was not
    // selected from one blended with zero weights. Only a blend clears such parts; lerp and copy
    // leave them as they were.
    return Near4(x.t, Zero4(), 0.0f) && Near4(x.q, Zero4(), 0.0f) && Near4(x.s, float4(1.0f), 0.0f);
}

TEST(MotionOutputOperations, CopyBlendAndLerpCases)
{
    // Rotations: a and b point against each other (negative dot), a and c with each other.
    const MotionOutput a = Distinct(1.0f, 0.4f, 0.0f);
    MotionOutput b = Distinct(-2.0f, 0.4f, 1.0f);
    const Member all[] = {&MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX,
                          &MotionOutput::m_MotionStopX, &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX,
                          &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX};
    // Turning a's rotation by 0.5 radians and negating it gives a dot product of -cos(0.25), about
    // -0.97. Adding the two without a sign flip would nearly cancel them.
    for (Member m : all)
        (b.*m).q = -QuatMul((a.*m).q, AxisAngle(0, 0, 1, 0.5f));
    const MotionOutput c = Distinct(3.0f, 0.9f, 0.5f);
    const MotionOutput* ab[] = {&a, &b};
    const MotionOutput* ac[] = {&a, &c};
    // The sums matter: 0.8 leaves 0.2 to be filled with identity, 1.5 leaves nothing to fill, and
    // 0 leaves only identity.
    const float w35[] = {0.3f, 0.5f};
    const float w10[] = {0.5f, 1.0f};
    const float w00[] = {0.0f, 0.0f};

    enum class Op { Blend, Lerp, Copy };
    // The rows are initialised by position, so a new field has to be added to every row in the
    // same place.
    const struct
    {
        const char* name;
        Op op;
        // A blend reads both entries; lerp and copy take only the second as their source, so
        // weights may be null for them.
        const MotionOutput* const* sources;
        const float* weights;
        // Read by lerp alone. NaN is expected to give the source exactly, as k = 1 does.
        float k;
        bool generic, human;
        HumanPoseMask mask;
        // The checks capture the test's locals by reference, so they may only run inside this test
        // body.
        std::function<void(const MotionOutput&, const MotionOutput&)> check; // (result, destination before)
    } cases[] = {
        {"negative dot: aligned sum plus 0.2 identity", Op::Blend, ab, w35, 0, true, false, HumanPoseMask(),
         [&](const MotionOutput& r, const MotionOutput&) {
             for (Member m : kGenericPart)
             {
                 // b is subtracted because its dot product with a is negative. The last term is
                 // the missing weight, 1 - 0.8, put on the identity's w lane.
                 const float4 sum = 0.3f * (a.*m).q - 0.5f * (b.*m).q + float4(0, 0, 0, 0.2f);
                 EXPECT_TRUE(Near4((r.*m).q, sum * (1.0f / Length4(sum)), 1e-5f));
                 // Translations are a plain weighted sum, not divided by 0.8: for m_MotionX the x
                 // lane is 0.3 * 2 + 0.5 * -1 = 0.1.
                 EXPECT_TRUE(Near4((r.*m).t, 0.3f * (a.*m).t + 0.5f * (b.*m).t, 1e-5f));
                 EXPECT_TRUE(Near4((r.*m).s, float4(1.0f), 0.0f)); // scales are not blended
             }
             EXPECT_NEAR(r.m_GravityWeight, 0.625f, 1e-6f); // (0.3·0 + 0.5·1) / 0.8
             for (Member m : kLegPart)
                 EXPECT_TRUE(IsCleared(r.*m));
         }},
        {"weights summing to 1.5 add no identity", Op::Blend, ac, w10, 0, true, false, HumanPoseMask(),
         [&](const MotionOutput& r, const MotionOutput&) {
             const float4 sum = 0.5f * a.m_DX.q + 1.0f * c.m_DX.q;
             EXPECT_TRUE(Near4(r.m_DX.q, sum * (1.0f / Length4(sum)), 1e-5f));
             // Unlike translations, the gravity weight is divided by the weight sum: (0.5 * 0 + 1
             // * 0.5) / 1.5.
             EXPECT_NEAR(r.m_GravityWeight, 0.5f / 1.5f, 1e-6f);
         }},
        {"weights summing to 0 leave identities", Op::Blend, ac, w00, 0, true, true, HumanPoseMask::Full(),
         [&](const MotionOutput& r, const MotionOutput&) {
             for (Member m : all)
             {
                 EXPECT_TRUE(Near4((r.*m).q, QuatIdentity(), kNormalisedEpsilon));
                 EXPECT_TRUE(Near4((r.*m).t, Zero4(), 0.0f));
             }
             // The exact comparison also fails on NaN, which an unguarded division by the zero
             // weight sum would give.
             EXPECT_EQ(r.m_GravityWeight, 0.0f);
         }},
        {"human mask without one leg muscle: no leg part", Op::Blend, ac, w35, 0, false, true, WithoutBit(HumanPoseMask::kFirstMuscle + 25),
         [&](const MotionOutput& r, const MotionOutput&) {
             for (Member m : kLegPart)
                 EXPECT_TRUE(IsCleared(r.*m));
             for (Member m : kGenericPart)
                 EXPECT_TRUE(IsCleared(r.*m));
             // The missing leg muscle must not affect the parts that hang on the root bit.
             EXPECT_FALSE(IsCleared(r.m_DX));
             EXPECT_FALSE(IsCleared(r.m_TargetX));
             EXPECT_NEAR(r.m_GravityWeight, (0.3f * 0.0f + 0.5f * 0.5f) / 0.8f, 1e-6f);
         }},
        {"human mask without the root: legs only", Op::Blend, ac, w35, 0, false, true, WithoutBit(HumanPoseMask::kRoot),
         [&](const MotionOutput& r, const MotionOutput&) {
             EXPECT_TRUE(IsCleared(r.m_DX));
             EXPECT_TRUE(IsCleared(r.m_TargetX));
             // With the root bit on, the same weights would give 0.3125, so 0 shows that the
             // weight was neither blended nor left at the destination's 0.8.
             EXPECT_EQ(r.m_GravityWeight, 0.0f);
             for (Member m : kLegPart)
             {
                 const float4 sum = 0.3f * (a.*m).q + 0.5f * (c.*m).q + float4(0, 0, 0, 0.2f);
                 EXPECT_TRUE(Near4((r.*m).q, sum * (1.0f / Length4(sum)), 1e-5f));
             }
         }},
        {"neither flag selects nothing", Op::Blend, ac, w35, 0, false, false, HumanPoseMask::Full(),
         [&](const MotionOutput& r, const MotionOutput&) {
             for (Member m : all)
                 EXPECT_TRUE(IsCleared(r.*m));
         }},
        {"lerp k = 1 copies the selected parts", Op::Lerp, ac, nullptr, 1.0f, true, false, HumanPoseMask(),
         [&](const MotionOutput& r, const MotionOutput& before) {
             for (Member m : kGenericPart)
                 EXPECT_TRUE(NearXform(r.*m, c.*m, 0.0f));
             for (Member m : kLegPart)
                 EXPECT_TRUE(NearXform(r.*m, before.*m, 0.0f));
             EXPECT_EQ(r.m_GravityWeight, c.m_GravityWeight);
         }},
        {"lerp k = 0 only renormalises rotations", Op::Lerp, ac, nullptr, 0.0f, false, true, HumanPoseMask::Full(),
         [&](const MotionOutput& r, const MotionOutput& before) {
             // Together these are all the transforms the human flag selects with a full mask.
             for (Member m : {kRootPart[0], kLegPart[0], kLegPart[1], kLegPart[2], kTargetPart[0]})
             {
                 EXPECT_TRUE(Near4((r.*m).t, (before.*m).t, 0.0f));
                 EXPECT_TRUE(Near4((r.*m).s, (before.*m).s, 0.0f));
                 EXPECT_TRUE(Near4((r.*m).q, (before.*m).q * 0.5f, 1e-6f)); // the destination's were doubled
             }
             // The generic part is not selected, so its rotations must keep their doubled length.
             for (Member m : kGenericPart)
                 EXPECT_TRUE(Near4((r.*m).q, (before.*m).q, 0.0f));
             EXPECT_EQ(r.m_GravityWeight, before.m_GravityWeight);
         }},
        {"lerp k = 0.25", Op::Lerp, ac, nullptr, 0.25f, true, false, HumanPoseMask(),
         [&](const MotionOutput& r, const MotionOutput& before) {
             for (Member m : kGenericPart)
             {
                 const xform expected = XformBlend(before.*m, c.*m, float4(0.25f));
                 EXPECT_TRUE(NearXform(r.*m, expected, 1e-6f));
                 // Checks the translation without relying on XformBlend: for m_MotionX the x lane
                 // goes from 8 towards 4 and ends at 7.
                 EXPECT_TRUE(Near4((r.*m).t, (before.*m).t + 0.25f * ((c.*m).t - (before.*m).t), 1e-5f));
             }
             EXPECT_NEAR(r.m_GravityWeight, before.m_GravityWeight + 0.25f * (c.m_GravityWeight - before.m_GravityWeight), 1e-6f);
         }},
        {"lerp k NaN copies", Op::Lerp, ac, nullptr, std::numeric_limits<float>::quiet_NaN(), true, false, HumanPoseMask(),
         [&](const MotionOutput& r, const MotionOutput&) { EXPECT_TRUE(NearXform(r.m_MotionStopX, c.m_MotionStopX, 0.0f)); }},
        {"copy with the root bit only", Op::Copy, ac, nullptr, 0, false, true, WithoutBit(HumanPoseMask::kFirstMuscle + 18),
         [&](const MotionOutput& r, const MotionOutput& before) {
             EXPECT_TRUE(NearXform(r.m_DX, c.m_DX, 0.0f));
             EXPECT_TRUE(NearXform(r.m_TargetX, c.m_TargetX, 0.0f));
             EXPECT_EQ(r.m_GravityWeight, c.m_GravityWeight);
             // The generic flag is off, so these keep the destination's values.
             for (Member m : kGenericPart)
                 EXPECT_TRUE(NearXform(r.*m, before.*m, 0.0f));
             for (Member m : kLegPart)
                 EXPECT_TRUE(NearXform(r.*m, before.*m, 0.0f));
         }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Built anew for each case from values that differ from a, b and c, so leftovers of the
        // destination can be recognised.
        MotionOutput destination = Distinct(7.0f, -0.3f, 0.8f);
        // Rotations of length 2 tell a transform that was renormalised from one that was never
        // written.
        for (Member m : all)
            (destination.*m).q = (destination.*m).q * 2.0f;
        // The operations write into destination, so the checks need this snapshot to see what was
        // kept.
        const MotionOutput before = destination;
        switch (test.op)
        {
        case Op::Blend:
            MotionOutputBlend(destination, test.sources, test.weights, 2, test.generic, test.human, test.mask);
            break;
        case Op::Lerp:
            MotionOutputLerp(destination, *test.sources[1], test.generic, test.human, test.mask, test.k);
            break;
        case Op::Copy:
            MotionOutputCopy(destination, *test.sources[1], test.generic, test.human, test.mask);
            break;
        }
        test.check(destination, before);
    }

    // Starts from c, whose gravity weight is 0.5, so the final 0 has to come from the reset.
    MotionOutput reset = c;
    ResetMotionOutput(reset);
    for (Member m : all)
        EXPECT_TRUE(NearXform(reset.*m, xform(), 0.0f));
    EXPECT_EQ(reset.m_GravityWeight, 0.0f);
}
} // namespace
} // namespace vorlix
