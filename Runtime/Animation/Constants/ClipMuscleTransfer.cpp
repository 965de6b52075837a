/*
 * Checks a muscle clip in three steps, stopping at the first failure: the clip itself, then the
 * index slots, then the delta count. The last two are both measured against the clip's curve
 * count.
 */
#include "Runtime/Animation/Constants/ClipMuscleTransfer.h"

#include "Runtime/Animation/Vorlix/Validation/ConstantValidation.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

namespace ConstantTransfer
{
bool ValidateClipMuscleConstant(const vorlix::ClipMuscleConstant& constant, int instanceID)
{
    const vorlix::Clip* clip = constant.m_Clip.Get();
    if (clip != nullptr && !vorlix::ValidateClip(*clip, instanceID))
        return false;
    // Without a clip the count is 0, so every slot must then be −1.
    const uint32_t curveCount = clip != nullptr ? vorlix::GetClipCurveCount(*clip) : 0;
    for (int32_t slot = 0; slot < vorlix::kClipCurveIndexCount; ++slot)
    {
        const int32_t curve = constant.m_IndexArray[slot];
        // The sign is tested before the cast, since −1 as unsigned would exceed any count. With 10
        // curves, −1 to 9 pass and 10 fails.
        if (curve < -1 || (curve >= 0 && uint32_t(curve) >= curveCount))
        {
            LogWithMode(FormatString("Invalid animation data: the muscle clip's slot %d names curve %d of %u.", slot,
                                     curve, curveCount),
                        kModeError, instanceID, __LINE__);
            return false;
        }
    }
    // Only a nonzero count below curveCount fails; a larger one passes.
    if (constant.m_ValueArrayDeltaCount != 0 && constant.m_ValueArrayDeltaCount < curveCount)
    {
        LogWithMode(FormatString("Invalid animation data: the muscle clip has %u value deltas for %u curves.",
                                 constant.m_ValueArrayDeltaCount, curveCount),
                    kModeError, instanceID, __LINE__);
        return false;
    }
    return true;
}
} // namespace ConstantTransfer
