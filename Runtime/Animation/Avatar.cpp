/*
 * Loads the avatar constant and guards its lifetime: users are warned before a read overwrites it,
 * and a constant that fails the checks is dropped along with its memory. The node map built by
 * CheckConsistency lives in the constant's allocator too, so one Reset frees both and m_Avatar has
 * to be nulled with it. The human bone and muscle name lists at the end are separate and are built
 * once, on first use.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Constants/AnimatorConstantTransfer.h"

#include "Runtime/Animation/Vorlix/Avatar/Avatar.h"
#include "Runtime/Animation/Vorlix/Human/Hand.h"
#include "Runtime/Animation/Vorlix/Human/Human.h"
#include "Runtime/Animation/Vorlix/Human/HumanBody.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"

#include "Runtime/Objects/MessageIdentifiers.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

KELTO_IMPLEMENT_OBJECT(Avatar)

Avatar::Avatar(MemLabel label, ObjectCreationMode mode) : NamedObject(label, mode), m_Users(this) {}

Avatar::~Avatar()
{
    // Users hear this while the constant is still readable and the list still linked; after Clear
    // nobody would be reached.
    m_Users.SendNotification(kOnDidModifyAvatar);
    m_Users.Clear();
    m_TOS.clear();
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

void Avatar::AwakeAfterLoad(AwakeMode mode)
{
    Super::AwakeAfterLoad(mode);
    // On a first load this is the only notice, because Transfer sends one only when a constant was
    // already held.
    m_Users.SendNotification(kOnDidModifyAvatar);
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    const vorlix::Human* human = m_Avatar != nullptr ? m_Avatar->m_Human.Get() : nullptr;
    const vorlix::Skeleton* humanSkeleton = human != nullptr ? human->m_Skeleton.Get() : nullptr;
    const vorlix::Skeleton* skeleton = m_Avatar != nullptr ? m_Avatar->m_AvatarSkeleton.Get() : nullptr;
    if (humanSkeleton == nullptr || humanSkeleton->m_Count == 0 || skeleton == nullptr)
        return;
    const uint32_t nodes = humanSkeleton->m_Count;
    if (m_Avatar->m_HumanSkeletonIndexCount == nodes)
        return;
    auto* map = static_cast<int32_t*>(m_Allocator.Allocate(nodes * sizeof(int32_t), alignof(int32_t)));
    // On failure the constant keeps its stored array and count.
    if (map == nullptr)
        return;
    // The map is filled before the constant points to it, and the count is set last, one entry per
    // human node.
    vorlix::SkeletonBuildIndexMap(map, *humanSkeleton, *skeleton);
    m_Avatar->m_HumanSkeletonIndexArray.Set(map);
    m_Avatar->m_HumanSkeletonIndexCount = nodes;
}

bool Avatar::IsHuman() const
{
    const vorlix::Human* human = m_Avatar != nullptr ? m_Avatar->m_Human.Get() : nullptr;
    return human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton->m_Count > 0;
}

std::string Avatar::StringFromID(uint32_t id) const
{
    const auto found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : std::string();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        // Animators drop what they hold of a constant about to be overwritten.
        if (m_Avatar != nullptr)
            m_Users.SendNotification(kOnDidModifyAvatar);
    }
    transfer.Transfer(m_AvatarSize, "m_AvatarSize");
    const bool complete =
        ConstantTransfer::TransferAssetConstant(m_Avatar, m_AvatarSize, m_Allocator, "m_Avatar", transfer);
    if constexpr (TransferFunction::IsReading())
    {
        if (m_Avatar != nullptr &&
            (!complete || !ConstantTransfer::ValidateAvatarConstant(*m_Avatar, GetInstanceID())))
        {
            LogWithMode(FormatString("The avatar '%s' holds an avatar constant that %s; it keeps none.", GetName(),
                                     complete ? "cannot be used" : "is cut short or inconsistent"),
                        kModeError, GetInstanceID(), __LINE__);
            // Nulled together with the Reset, or m_Avatar would point into freed blocks. The read
            // then goes on to m_TOS, so the name table is still loaded when the constant is
            // dropped.
            m_Avatar = nullptr;
            m_Allocator.Reset();
        }
    }
    transfer.Transfer(m_TOS, "m_TOS");
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Avatar)

namespace
{
std::vector<std::string> BuildBoneNames()
{
    std::vector<std::string> names;
    for (int32_t bone = 0; bone < 24; ++bone)
        names.push_back(vorlix::HumanBoneName(bone));
    // Each hand runs finger by finger: k = 7 gives finger 2, phalange 1, which is entry 24 + 7 =
    // 31 on the left and 24 + 15 + 7 = 46 on the right.
    for (const char* side : {"Left ", "Right "})
        for (int32_t k = 0; k < 15; ++k)
            names.push_back(std::string(side) + vorlix::FingerName(k / 3) + " " + vorlix::PhalangeName(k % 3));
    return names;
}

std::vector<std::string> BuildMuscleNames()
{
    std::vector<std::string> names;
    for (int32_t muscle = 0; muscle < 52; ++muscle)
        names.push_back(vorlix::MuscleName(muscle));
    // Four muscles to a finger here, so k = 7 is finger 1, muscle 3: entry 59 on the left, 79 on
    // the right.
    for (const char* side : {"Left ", "Right "})
        for (int32_t k = 0; k < 20; ++k)
            names.push_back(std::string(side) + vorlix::FingerName(k / 4) + " " + vorlix::FingerMuscleName(k % 4));
    return names;
}
} // namespace

const std::vector<std::string>& GetHumanBoneNames()
{
    static const std::vector<std::string> s_Names = BuildBoneNames();
    return s_Names;
}

const std::vector<std::string>& GetHumanMuscleNames()
{
    static const std::vector<std::string> s_Names = BuildMuscleNames();
    return s_Names;
}
