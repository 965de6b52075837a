/*
 * Resets and combines root-motion records part by part. Select turns the flags and the mask into
 * one switch per part, ForEachSelected hands the member pointers of the chosen parts to a
 * function, and copy, blend and lerp supply the operation for one transform. The gravity weight is
 * no transform, so each operation handles it separately under the root switch.
 */
#include "Runtime/Animation/Vorlix/Clip/MotionOutput.h"

#include <algorithm>

namespace vorlix
{
namespace
{
struct Selection
{
    bool root;
    bool generic;
    bool leg;
    bool target;
};

Selection Select(bool generic, bool human, const HumanPoseMask& mask)
{
    const bool rootBit = human && mask.Test(HumanPoseMask::kRoot);
    // The order is that of the fields: root, generic, leg, target. Generic without human gives
    // {true, true, false, false}, so the delta is processed but no feet or target.
    return {generic || rootBit, generic, human && MaskHasAllLegMuscles(mask), rootBit};
}

// The transforms of each part, as member pointers, so that one loop serves
// every operation.
using Member = xform MotionOutput::*;
constexpr Member kGenericPart[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX,
                                   &MotionOutput::m_MotionStopX};
constexpr Member kLegPart[] = {&MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX,
                               &MotionOutput::m_PrevRightFootX};

template<class Function>
void ForEachSelected(const Selection& selection, Function&& function)
{
    if (selection.root)
        function(&MotionOutput::m_DX);
    if (selection.generic)
        for (Member member : kGenericPart)
            function(member);
    if (selection.leg)
        for (Member member : kLegPart)
            function(member);
    if (selection.target)
        function(&MotionOutput::m_TargetX);
}

// Reset and blend clear through this list, so a new xform field belongs here as well as in one of
// the parts above.
constexpr Member kAllTransforms[] = {&MotionOutput::m_DX,           &MotionOutput::m_MotionX,
                                     &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX,
                                     &MotionOutput::m_PrevRootX,    &MotionOutput::m_PrevLeftFootX,
                                     &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX};
} // namespace

void ResetMotionOutput(MotionOutput& output)
{
    for (Member member : kAllTransforms)
        output.*member = xform();
    output.m_GravityWeight = 0.0f;
}

void MotionOutputCopy(MotionOutput& destination, const MotionOutput& source, bool generic, bool human,
                      const HumanPoseMask& mask)
{
    const Selection selection = Select(generic, human, mask);
    ForEachSelected(selection, [&](Member member) { destination.*member = source.*member; });
    if (selection.root)
        destination.m_GravityWeight = source.m_GravityWeight;
}

void MotionOutputBlend(MotionOutput& destination, const MotionOutput* const* sources, const float* weights,
                       uint32_t count, bool generic, bool human, const HumanPoseMask& mask)
{
    // Zero translation and rotation are the start of the sums below; scale is set to 1 here and
    // the sums leave it alone.
    for (Member member : kAllTransforms)
        destination.*member = xform(Zero4(), Zero4(), float4(1.0f));
    destination.m_GravityWeight = 0.0f;

    const Selection selection = Select(generic, human, mask);
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float w = weights[i];
        const MotionOutput& source = *sources[i];
        ForEachSelected(selection, [&](Member member) {
            xform& to = destination.*member;
            const xform& from = source.*member;
            to.t += w * from.t;
            // q and -q are the same rotation, so a source pointing away from the sum so far is
            // subtracted, or the two would cancel. The first source meets a zero sum and counts as
            // aligned.
            to.q += (Dot(to.q, from.q) < 0.0f ? -w : w) * from.q;
        });
        if (selection.root)
            destination.m_GravityWeight += w * source.m_GravityWeight;
        sum += w;
    }

    // Weights 0.5 and 0.3 leave 0.2 for the identity rotation, while translations stay at their
    // weighted sum. With no sources the fill is 1 and the rotation becomes the identity.
    const float fill = std::clamp(1.0f - sum, 0.0f, 1.0f);
    ForEachSelected(selection, [&](Member member) {
        xform& to = destination.*member;
        to.q = QuatNormalize(to.q + float4(0.0f, 0.0f, 0.0f, fill));
    });
    if (selection.root && sum > 0.0f)
        destination.m_GravityWeight /= sum;
}

void MotionOutputLerp(MotionOutput& destination, const MotionOutput& source, bool generic, bool human,
                      const HumanPoseMask& mask, float k)
{
    // Negated because a comparison with NaN is false, which sends NaN to the copy too.
    if (!(k < 1.0f - 0.000001f))
    {
        MotionOutputCopy(destination, source, generic, human, mask);
        return;
    }
    const Selection selection = Select(generic, human, mask);
    const float4 weight(k);
    ForEachSelected(selection, [&](Member member) {
        destination.*member = XformBlend(destination.*member, source.*member, weight);
    });
    if (selection.root)
        destination.m_GravityWeight += (source.m_GravityWeight - destination.m_GravityWeight) * k;
}
} // namespace vorlix
