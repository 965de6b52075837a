#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Animation/Vorlix/Clip/Clip.h"
#include "Runtime/Animation/Vorlix/Skeleton/Skeleton.h"
#include "Runtime/Animation/Vorlix/Values/ValueArray.h"

#include "Runtime/Core/Log/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vorlix
{
namespace
{
// The stream's cursor is a 32-bit byte offset.
constexpr uint32_t kMaxStreamedWords = 0x1FFFFFFFu;

bool Refuse(int instanceID, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(int instanceID, const char* format, ...)
{
    char text[256] = "Invalid animation data: ";
    const size_t prefix = std::strlen(text);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + prefix, sizeof text - prefix, format, args);
    va_end(args);
    ErrorStringObject(text, instanceID);
    return false;
}

bool ValidateStream(const StreamedClip& streamed, int instanceID)
{
    if (streamed.dataSize > kMaxStreamedWords)
        return Refuse(instanceID, "the streamed data of %u words is larger than a clip can address.",
                      streamed.dataSize);
    if (streamed.dataSize != 0 && streamed.data.IsNull())
        return Refuse(instanceID, "the clip has %u streamed data words but no data.", streamed.dataSize);
    // The frames the sampler can reach: it stops at the first frame that does not fit.
    const uint32_t* words = streamed.data.Get();
    const uint32_t size = streamed.dataSize;
    uint32_t position = 0;
    while (size - position >= 2)
    {
        const uint32_t keys = words[position + 1];
        if (keys > (size - position - 2) / 5)
            break;
        for (uint32_t k = 0; k < keys; ++k)
        {
            const uint32_t word = position + 2 + 5 * k;
            if (words[word] >= streamed.curveCount)
                return Refuse(instanceID, "the streamed key at word %u animates curve %u, outside the %u streamed curves.",
                              word, words[word], streamed.curveCount);
        }
        position += 2 + 5 * keys;
    }
    return true;
}

bool ValidateDense(const DenseClip& dense, int instanceID)
{
    if (dense.m_SampleArraySize != 0 && dense.m_SampleArray.IsNull())
        return Refuse(instanceID, "the dense sample array of %u values has no data.", dense.m_SampleArraySize);
    if (dense.m_CurveCount == 0)
        return true;
    if (dense.m_FrameCount <= 0)
        return Refuse(instanceID, "the clip's %u dense curves have %d frames.", dense.m_CurveCount, dense.m_FrameCount);
    const uint64_t needed = uint64_t(dense.m_FrameCount) * dense.m_CurveCount;
    if (dense.m_SampleArraySize < needed)
        return Refuse(instanceID, "the dense samples hold %u values, fewer than %d frames of %u curves.",
                      dense.m_SampleArraySize, dense.m_FrameCount, dense.m_CurveCount);
    return true;
}
} // namespace

bool ValidateValueArrayConstant(const ValueArrayConstant& constant, int instanceID)
{
    if (constant.m_Count != 0 && constant.m_ValueArray.IsNull())
        return Refuse(instanceID, "the value constant has %u entries but no entry array.", constant.m_Count);
    uint32_t counts[11] = {};
    const ValueConstant* entries = constant.m_ValueArray.Get();
    for (uint32_t i = 0; i < constant.m_Count; ++i)
        if (IsStoredValueType(entries[i].m_Type))
            ++counts[entries[i].m_Type == uint32_t(ValueType::Trigger) ? uint32_t(ValueType::Bool) : entries[i].m_Type];
    for (uint32_t i = 0; i < constant.m_Count; ++i)
    {
        const ValueConstant& entry = entries[i];
        if (!IsStoredValueType(entry.m_Type))
            continue;
        const uint32_t slot = entry.m_Type == uint32_t(ValueType::Trigger) ? uint32_t(ValueType::Bool) : entry.m_Type;
        if (entry.m_Index >= counts[slot])
            return Refuse(instanceID, "value %u (type %u) has index %u, outside the %u values of its type.", i,
                          entry.m_Type, entry.m_Index, counts[slot]);
    }
    return true;
}

bool ValidateSkeleton(const Skeleton& skeleton, int instanceID)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return Refuse(instanceID, "the skeleton has %u nodes but no node or ID array.", skeleton.m_Count);
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return Refuse(instanceID, "the skeleton has %u axes but no axes array.", skeleton.m_AxesCount);
    const Node* nodes = skeleton.m_Node.Get();
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const int32_t parent = nodes[i].m_ParentId;
        if (i == 0 && parent != -1)
            return Refuse(instanceID, "skeleton node 0 must be the root, but its parent is %d.", parent);
        if (i != 0 && (parent < 0 || uint32_t(parent) >= i))
            return Refuse(instanceID, "skeleton node %u has parent %d, which does not come before it.", i, parent);
        const int32_t axes = nodes[i].m_AxesId;
        if (axes != -1 && (axes < 0 || uint32_t(axes) >= skeleton.m_AxesCount))
            return Refuse(instanceID, "skeleton node %u has axes %d, outside the %u axes.", i, axes,
                          skeleton.m_AxesCount);
    }
    return true;
}

bool ValidateSkeletonPose(const SkeletonPose& pose, const Skeleton& skeleton, int instanceID)
{
    if (pose.m_Count != 0 && pose.m_X.IsNull())
        return Refuse(instanceID, "the skeleton pose has %u transforms but no transform array.", pose.m_Count);
    if (pose.m_Count < skeleton.m_Count)
        return Refuse(instanceID, "the skeleton pose has %u transforms, fewer than the %u nodes of its skeleton.",
                      pose.m_Count, skeleton.m_Count);
    return true;
}

bool ValidateClip(const Clip& clip, int instanceID)
{
    if (!ValidateStream(clip.m_StreamedClip, instanceID) || !ValidateDense(clip.m_DenseClip, instanceID))
        return false;
    if (clip.m_ConstantClip.curveCount != 0 && clip.m_ConstantClip.data.IsNull())
        return Refuse(instanceID, "the clip has %u constant curves but no constant data.", clip.m_ConstantClip.curveCount);
    const ValueArrayConstant* binding = clip.m_Binding.Get();
    return binding == nullptr || ValidateValueArrayConstant(*binding, instanceID);
}

bool ValidateIndexMap(const int32_t* map, uint32_t count, uint32_t targetCount, const char* what, int instanceID)
{
    if (count != 0 && map == nullptr)
        return Refuse(instanceID, "an index map of %u entries has no data.", count);
    for (uint32_t i = 0; i < count; ++i)
        if (map[i] != -1 && (map[i] < 0 || uint32_t(map[i]) >= targetCount))
            return Refuse(instanceID, "index map entry %u is %d, outside the %u %s.", i, map[i], targetCount, what);
    return true;
}
} // namespace vorlix
