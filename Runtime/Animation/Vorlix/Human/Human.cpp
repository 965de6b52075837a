/*
 * Builds the default human constant and tears one down again. The constructor leaves every part
 * pointer to be filled later and turns the default masses into shares, while destruction walks
 * those same pointers to release each part.
 */
#include "Runtime/Animation/Vorlix/Human/Human.h"

#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include <algorithm>
#include <iterator>

namespace vorlix
{
Human::Human()
    : m_RootX(), m_HandlesCount(0), m_ColliderCount(0), m_Scale(1.0f), m_ArmTwist(0.5f), m_ForeArmTwist(0.5f),
      m_UpperLegTwist(0.5f), m_LegTwist(0.5f), m_ArmStretch(0.05f), m_LegStretch(0.05f), m_FeetSpacing(0.0f),
      m_HasLeftHand(false), m_HasRightHand(false)
{
    std::fill(std::begin(m_HumanBoneIndex), std::end(m_HumanBoneIndex), -1);
    std::fill(std::begin(m_ColliderIndex), std::end(m_ColliderIndex), -1);
    // Dividing by the total makes the shares sum to 1: the hips get 12 / 82.5, about 0.145.
    float sum = 0.0f;
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
        sum += HumanBoneDefaultMass(bone);
    for (int32_t bone = 0; bone < HumanBoneCount; ++bone)
        m_HumanBoneMass[bone] = HumanBoneDefaultMass(bone) / sum;
}

Human* CreateHuman(memory::Allocator& allocator) { return memory::Construct<Human>(allocator, 16); }

void DestroyHuman(Human* human, memory::Allocator& allocator)
{
    if (human == nullptr)
        return;
    // The parts go first because their pointers are stored inside the human, which is freed last.
    memory::Free(allocator, human->m_ColliderArray.Get());
    memory::Free(allocator, human->m_Handles.Get());
    memory::Free(allocator, human->m_RightHand.Get());
    memory::Free(allocator, human->m_LeftHand.Get());
    DestroySkeletonPose(human->m_SkeletonPose.Get(), allocator);
    DestroySkeleton(human->m_Skeleton.Get(), allocator);
    memory::Free(allocator, human);
}
} // namespace vorlix
