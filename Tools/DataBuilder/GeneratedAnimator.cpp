/*
 * Fills animator assets from the animation runtime's sample builders; each function accepts
 * exactly one kind string, and for any other it sets error and returns false before it touches the
 * asset.
 */
#include "Tools/DataBuilder/GeneratedAnimator.h"

#include "Runtime/Animation/Testing/AnimatorAssetSamples.h"

bool FillGeneratedAvatar(Avatar& avatar, const std::string& kind, std::string& error)
{
    if (kind != "humanoid")
    {
        error = "an Avatar's \"constant\" is \"humanoid\"";
        return false;
    }
    FillSampleHumanoidAvatar(avatar);
    return true;
}

bool FillGeneratedController(AnimatorController& controller, const std::string& kind, std::string& error)
{
    if (kind != "generic")
    {
        error = "an AnimatorController's \"constant\" is \"generic\"";
        return false;
    }
    FillSampleGenericController(controller);
    return true;
}
