/*
 * Gives hand records their empty defaults and carries a hand pose's finger muscle values over to
 * the skeleton's local pose, one phalange at a time.
 */
#include "Runtime/Animation/Vorlix/Human/Hand.h"

#include "Runtime/Animation/Vorlix/Skeleton/SkeletonMuscle.h"

#include <algorithm>
#include <iterator>

namespace vorlix
{
Hand::Hand()
{
    // -1 marks a phalange without a bone. HandPoseToSkeletonPose skips those, so a fresh Hand
    // changes no skeleton.
    std::fill(std::begin(m_HandBoneIndex), std::end(m_HandBoneIndex), -1);
}

HandPose::HandPose() : m_GrabX(), m_Override(0.0f), m_CloseOpen(0.0f), m_InOut(0.0f), m_Grab(0.0f)
{
    std::fill(std::begin(m_DoFArray), std::end(m_DoFArray), 0.0f);
}

void HandPoseCopyMuscles(const HandPose& source, HandPose& destination)
{
    std::copy(std::begin(source.m_DoFArray), std::end(source.m_DoFArray), destination.m_DoFArray);
}

void HandPoseToSkeletonPose(const Hand& hand, const Skeleton& skeleton, const HandPose& handPose,
                            SkeletonPose& local)
{
    for (int32_t finger = 0; finger < kFingerCount; ++finger)
        for (int32_t phalange = 0; phalange < kPhalangeCount; ++phalange)
        {
            const int32_t node = hand.m_HandBoneIndex[finger * kPhalangeCount + phalange];
            if (node < 0)
                continue;
            float lanes[3];
            for (int32_t lane = 0; lane < 3; ++lane)
            {
                // A negative part means that no muscle drives this lane, which then stays 0.
                // Otherwise it counts within the finger, so the muscles of finger 2 start at 2 *
                // kFingerMuscleCount.
                const int32_t part = PhalangeMuscle(phalange, lane);
                lanes[lane] = part < 0 ? 0.0f : handPose.m_DoFArray[finger * kFingerMuscleCount + part];
            }
            SkeletonSetDoF(skeleton, local, float4(lanes[0], lanes[1], lanes[2], 0.0f), node);
        }
}
} // namespace vorlix
