#pragma once
// Former names of serialized fields of the runtime constants: older asset
// data stores these fields under the old names, which are read into the new
// fields. The Animator's class initialisation registers each row with the
// serialization layer's RegisterRenamedField (type name, old, new); the
// runtime itself sits below that layer and only lists them.

#include <cstddef>

namespace vorlix
{
struct RenamedField
{
    const char* typeName;
    const char* oldName;
    const char* newName;
};

inline constexpr RenamedField kRenamedFields[] = {
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
};
inline constexpr size_t kRenamedFieldCount = sizeof(kRenamedFields) / sizeof(kRenamedFields[0]);
} // namespace vorlix
