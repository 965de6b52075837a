#pragma once
// Animator constants the data builder makes with the animation runtime's
// record builder (Runtime/Animation/Testing/AnimatorAssetSamples.h). JSON
// descriptions ask for them with "constant": "humanoid" on an Avatar,
// "generic" on an AnimatorController (whose "m_AnimationClips" must then
// list two clips).

#include <string>

class Avatar;
class AnimatorController;

// False with error for an unknown kind.
bool FillGeneratedAvatar(Avatar& avatar, const std::string& kind, std::string& error);
bool FillGeneratedController(AnimatorController& controller, const std::string& kind, std::string& error);
