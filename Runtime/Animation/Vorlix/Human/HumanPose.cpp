/*
 * Implements the arithmetic on human poses: clear, copy, add, subtract, scale, mirror, blend and
 * layer. Each operation treats a pose as three muscle arrays, which are plain numbers, plus the
 * root and four goal transforms, which need composition or quaternion blending. Goal weights,
 * look-at values and the hands' grab data are set at construction and left alone by all the
 * operations. Masked operations differ in what an unselected part becomes: the masked copy clears
 * it, while lerp and additive leave the destination's value.
 */
#include "Runtime/Animation/Vorlix/Human/HumanPose.h"

#include <algorithm>
#include <iterator>
#include <cassert>

namespace vorlix
{
namespace
{
// Weights within this of 1 count as 1.
constexpr float kOneTolerance = 0.000001f;

// Calls apply(dstArray, srcArray, count) for the body muscles and both hands'
// finger muscles.
template<class Pose, class Apply>
void ForMuscleArrays(HumanPose& dst, Pose& src, Apply apply)
{
    apply(dst.m_DoFArray, src.m_DoFArray, MuscleCount);
    apply(dst.m_LeftHandPose.m_DoFArray, src.m_LeftHandPose.m_DoFArray, HandMuscleCount);
    apply(dst.m_RightHandPose.m_DoFArray, src.m_RightHandPose.m_DoFArray, HandMuscleCount);
}

// The rotation mirrored about the x = 0 plane: (x, −y, −z, w).
float4 MirrorRotation(float4 q) { return q * float4(1.0f, -1.0f, -1.0f, 1.0f); }
float4 MirrorTranslation(float4 t) { return t * float4(-1.0f, 1.0f, 1.0f, 1.0f); }

// The local transform of a under b, without scale: what b ∘ x needs to give a.
xform XformDifference(const xform& a, const xform& b)
{
    // The offset between the positions is rotated into b's frame, and the scale is always 1, so a
    // difference carries no scale change.
    const float4 inverse = QuatConj(b.q);
    return xform(QuatRotate(inverse, a.t - b.t), QuatNormalize(QuatMul(inverse, a.q)), float4(1.0f));
}

void CopyMuscles(float* dst, const float* src, int32_t count) { std::copy(src, src + count, dst); }

// AddWeighted has no loop for a remainder, so a count that is not a multiple of 4 would read and
// write past the array.
static_assert(MuscleCount % 4 == 0 && HandMuscleCount % 4 == 0);

// d[i] += w·s[i], four at a time (the same bits as one at a time).
void AddWeighted(float* d, const float* s, float w, int32_t count)
{
    const __m128 weight = _mm_set1_ps(w);
    for (int32_t i = 0; i < count; i += 4)
        _mm_storeu_ps(d + i, _mm_add_ps(_mm_loadu_ps(d + i), _mm_mul_ps(weight, _mm_loadu_ps(s + i))));
}

// A selected part from src, else its cleared value.
void MaskedMuscles(float* dst, const float* src, int32_t count, const HumanPoseMask& mask, uint32_t firstBit)
{
    for (int32_t i = 0; i < count; ++i)
        dst[i] = mask.Test(firstBit + uint32_t(i)) ? src[i] : 0.0f;
}
} // namespace

// Look-at weights of 0 make HumanSolveIK skip the look-at until a caller sets them.
HumanPose::HumanPose() : m_RootX(), m_LookAtPosition(Zero4()), m_LookAtWeight(Zero4())
{
    std::fill(std::begin(m_DoFArray), std::end(m_DoFArray), 0.0f);
}

bool MaskHasAllLegMuscles(const HumanPoseMask& mask)
{
    // Muscles 18 to 25 are the left leg's and 26 to 33 the right's, toes included; one cleared bit
    // among these 16 is enough for false.
    for (uint32_t bit = HumanPoseMask::kFirstMuscle + 18; bit <= HumanPoseMask::kFirstMuscle + 33; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}

void HumanPoseReset(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform();
    // The pose is passed as its own source only to fit the helper; the fill ignores that argument.
    ForMuscleArrays(pose, pose, [](float* dst, const float*, int32_t count) { std::fill(dst, dst + count, 0.0f); });
}

// With keepRootAndGoals set only the muscles are copied, and the destination keeps its own
// placement and goal transforms.
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool keepRootAndGoals)
{
    if (!keepRootAndGoals)
    {
        dst.m_RootX = src.m_RootX;
        for (int32_t g = 0; g < GoalCount; ++g)
            dst.m_GoalArray[g].m_X = src.m_GoalArray[g].m_X;
    }
    ForMuscleArrays(dst, src, CopyMuscles);
}

void HumanPoseMaskedCopy(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask)
{
    // A full mask selects everything, so the plain copy gives the same result without testing each
    // bit.
    if (mask == HumanPoseMask::Full())
    {
        HumanPoseCopy(dst, src, false);
        return;
    }
    MaskedMuscles(dst.m_DoFArray, src.m_DoFArray, MuscleCount, mask, HumanPoseMask::kFirstMuscle);
    // A hand's bit selects all its finger muscles.
    const bool left = mask.Test(HumanPoseMask::kLeftHand), right = mask.Test(HumanPoseMask::kRightHand);
    for (int32_t i = 0; i < HandMuscleCount; ++i)
    {
        dst.m_LeftHandPose.m_DoFArray[i] = left ? src.m_LeftHandPose.m_DoFArray[i] : 0.0f;
        dst.m_RightHandPose.m_DoFArray[i] = right ? src.m_RightHandPose.m_DoFArray[i] : 0.0f;
    }
    for (int32_t g = 0; g < GoalCount; ++g)
        dst.m_GoalArray[g].m_X = mask.Test(HumanPoseMask::kFirstGoal + uint32_t(g)) ? src.m_GoalArray[g].m_X : xform();
    dst.m_RootX = mask.Test(HumanPoseMask::kRoot) ? src.m_RootX : xform();
}

// The added transform is composed on the right, in the base's frame, so adding what HumanPoseSub
// returned for a and b onto b leads back to a, provided b's transforms have unit scale.
void HumanPoseAdd(HumanPose& dst, const HumanPose& base, const HumanPose& add)
{
    dst.m_RootX = XformMul(base.m_RootX, add.m_RootX);
    for (int32_t g = 0; g < GoalCount; ++g)
        dst.m_GoalArray[g].m_X = XformMul(base.m_GoalArray[g].m_X, add.m_GoalArray[g].m_X);
    const auto sum = [](float* d, const float* a, const float* b, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            d[i] = a[i] + b[i];
    };
    sum(dst.m_DoFArray, base.m_DoFArray, add.m_DoFArray, MuscleCount);
    sum(dst.m_LeftHandPose.m_DoFArray, base.m_LeftHandPose.m_DoFArray, add.m_LeftHandPose.m_DoFArray,
        HandMuscleCount);
    sum(dst.m_RightHandPose.m_DoFArray, base.m_RightHandPose.m_DoFArray, add.m_RightHandPose.m_DoFArray,
        HandMuscleCount);
}

// Expresses a relative to b: a muscle at 0.75 against 0.5 gives 0.25, and transforms go through
// XformDifference instead of a lane-by-lane subtraction.
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b)
{
    dst.m_RootX = XformDifference(a.m_RootX, b.m_RootX);
    for (int32_t g = 0; g < GoalCount; ++g)
        dst.m_GoalArray[g].m_X = XformDifference(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X);
    const auto difference = [](float* d, const float* x, const float* y, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            d[i] = x[i] - y[i];
    };
    difference(dst.m_DoFArray, a.m_DoFArray, b.m_DoFArray, MuscleCount);
    difference(dst.m_LeftHandPose.m_DoFArray, a.m_LeftHandPose.m_DoFArray, b.m_LeftHandPose.m_DoFArray,
               HandMuscleCount);
    difference(dst.m_RightHandPose.m_DoFArray, a.m_RightHandPose.m_DoFArray, b.m_RightHandPose.m_DoFArray,
               HandMuscleCount);
}

// Scales a pose as an offset from rest: muscles are multiplied by k, while transforms need
// XformWeight because a rotation cannot be scaled lane by lane. k is not clamped.
void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float k)
{
    const float4 weight(k);
    dst.m_RootX = XformWeight(src.m_RootX, weight);
    for (int32_t g = 0; g < GoalCount; ++g)
        dst.m_GoalArray[g].m_X = XformWeight(src.m_GoalArray[g].m_X, weight);
    ForMuscleArrays(dst, src, [k](float* d, const float* s, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            d[i] = s[i] * k;
    });
}

void HumanPoseMirror(HumanPose& pose)
{
    // Front-back, nod and down-up muscles keep their sign; left-right, tilt,
    // turn, eye in-out and jaw left-right flip. The eyes are not exchanged.
    constexpr float kCentreSigns[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
    for (int32_t m = 0; m < 18; ++m)
        pose.m_DoFArray[m] *= kCentreSigns[m];
    // Each arm has 9 muscles, so 34 to 42 trade places with 43 to 51; each leg has 8, so 18 to 25
    // trade with 26 to 33. Limb muscles need no sign change, unlike the central ones above.
    std::swap_ranges(pose.m_DoFArray + 34, pose.m_DoFArray + 43, pose.m_DoFArray + 43); // arms
    std::swap_ranges(pose.m_DoFArray + 18, pose.m_DoFArray + 26, pose.m_DoFArray + 26); // legs

    HumanGoal* goals = pose.m_GoalArray;
    std::swap(goals[kLeftFootGoal].m_X, goals[kRightFootGoal].m_X);
    std::swap(goals[kLeftHandGoal].m_X, goals[kRightHandGoal].m_X);
    for (int32_t g = 0; g < GoalCount; ++g)
    {
        xform& x = goals[g].m_X;
        x.t = MirrorTranslation(x.t);
        // The fixed factor turns the mirrored end bone's frame back into a
        // right-handed frame of the other side; twice it cancels.
        const float4 factor = g < kLeftHandGoal ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        // Mirroring twice restores the rotation because the mirror negates either factor, and a
        // negated half turn times the same half turn is the identity.
        x.q = QuatNormalize(QuatMul(MirrorRotation(x.q), factor));
    }
    pose.m_RootX.t = MirrorTranslation(pose.m_RootX.t);
    // Flipping signs keeps a quaternion's length, so no normalisation is needed here, unlike the
    // goals with their extra product.
    pose.m_RootX.q = MirrorRotation(pose.m_RootX.q);
    std::swap(pose.m_LeftHandPose.m_DoFArray, pose.m_RightHandPose.m_DoFArray);
}

// Forms a weighted sum over all poses. The destination is cleared before any source is read, so it
// must not be one of the poses.
void HumanPoseBlend(HumanPose& dst, const HumanPose* const* poses, const float* weights, uint32_t count)
{
    assert(count >= 1);
    xform* targets[1 + GoalCount] = {&dst.m_RootX};
    for (int32_t g = 0; g < GoalCount; ++g)
        targets[1 + g] = &dst.m_GoalArray[g].m_X;
    // These are accumulators, so even the rotations start at zero rather than at identity, which
    // would add a share nobody asked for.
    for (xform* x : targets)
        *x = xform(Zero4(), Zero4(), Zero4());
    ForMuscleArrays(dst, dst, [](float* d, const float*, int32_t n) { std::fill(d, d + n, 0.0f); });

    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const HumanPose& pose = *poses[i];
        const float w = weights[i];
        sum += w;
        ForMuscleArrays(dst, pose, [w](float* d, const float* s, int32_t n) { AddWeighted(d, s, w, n); });
        const xform* sources[1 + GoalCount] = {&pose.m_RootX};
        for (int32_t g = 0; g < GoalCount; ++g)
            sources[1 + g] = &pose.m_GoalArray[g].m_X;
        const float4 weight(w);
        for (int32_t p = 0; p < 1 + GoalCount; ++p)
        {
            xform& d = *targets[p];
            d.t += weight * sources[p]->t;
            d.s += weight * sources[p]->s;
            // Each rotation is sign-aligned with the running sum; otherwise two nearly equal
            // rotations stored with opposite signs would cancel.
            d.q += weight * QuatAlign(sources[p]->q, d.q);
        }
    }
    // Missing weight is filled with identity rotation. One pose at weight 0.6 turned 90° sums to
    // 0.424 on its axis and 0.424 + 0.4 on w, which normalises to about 54°. Weights that are all
    // 0 give the identity, and a sum above 1 is handled by the normalisation alone. Translations,
    // scales and muscles remain plain weighted sums.
    const float4 topUp(0.0f, 0.0f, 0.0f, std::clamp(1.0f - sum, 0.0f, 1.0f));
    for (xform* x : targets)
        x->q = QuatNormalize(x->q + topUp);
}

void HumanPoseLerp(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float k)
{
    // Written as a negated test so that NaN also leaves the destination unchanged, along with zero
    // and negative weights.
    if (!(k > 0.0f))
        return;
    // Near or above 1 the source is copied exactly, so there is no rounding residue and no
    // extrapolation. Below that, 0.2 mixed toward 0.8 at k = 0.25 gives 0.35.
    const bool whole = k >= 1.0f - kOneTolerance;
    const auto mix = [k, whole](float& d, float s) { d = whole ? s : (1.0f - k) * d + k * s; };
    for (int32_t m = 0; m < MuscleCount; ++m)
        if (mask.Test(HumanPoseMask::kFirstMuscle + uint32_t(m)))
            mix(dst.m_DoFArray[m], src.m_DoFArray[m]);
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!mask.Test(side == 0 ? HumanPoseMask::kLeftHand : HumanPoseMask::kRightHand))
            continue;
        float* d = (side == 0 ? dst.m_LeftHandPose : dst.m_RightHandPose).m_DoFArray;
        const float* s = (side == 0 ? src.m_LeftHandPose : src.m_RightHandPose).m_DoFArray;
        for (int32_t i = 0; i < HandMuscleCount; ++i)
            mix(d[i], s[i]);
    }
    const auto mixX = [k, whole](xform& d, const xform& s) { d = whole ? s : XformBlend(d, s, float4(k)); };
    for (int32_t g = 0; g < GoalCount; ++g)
        if (mask.Test(HumanPoseMask::kFirstGoal + uint32_t(g)))
            mixX(dst.m_GoalArray[g].m_X, src.m_GoalArray[g].m_X);
    if (mask.Test(HumanPoseMask::kRoot))
        mixX(dst.m_RootX, src.m_RootX);
}

void HumanPoseAdditive(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float k)
{
    if (!(k > 0.0f))
        return;
    for (int32_t m = 0; m < MuscleCount; ++m)
        if (mask.Test(HumanPoseMask::kFirstMuscle + uint32_t(m)))
            dst.m_DoFArray[m] += src.m_DoFArray[m] * k;
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!mask.Test(side == 0 ? HumanPoseMask::kLeftHand : HumanPoseMask::kRightHand))
            continue;
        float* d = (side == 0 ? dst.m_LeftHandPose : dst.m_RightHandPose).m_DoFArray;
        const float* s = (side == 0 ? src.m_LeftHandPose : src.m_RightHandPose).m_DoFArray;
        for (int32_t i = 0; i < HandMuscleCount; ++i)
            d[i] += s[i] * k;
    }
    // Each source transform is weighted first and then composed on the right, so the offset acts
    // in the destination's own frame.
    const float4 weight(k);
    for (int32_t g = 0; g < GoalCount; ++g)
        if (mask.Test(HumanPoseMask::kFirstGoal + uint32_t(g)))
            dst.m_GoalArray[g].m_X = XformMul(dst.m_GoalArray[g].m_X, XformWeight(src.m_GoalArray[g].m_X, weight));
    if (mask.Test(HumanPoseMask::kRoot))
        dst.m_RootX = XformMul(dst.m_RootX, XformWeight(src.m_RootX, weight));
}
} // namespace vorlix
