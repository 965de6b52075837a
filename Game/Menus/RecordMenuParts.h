#pragma once
// What the record edition's menu screens share: the sound player's class
// name and the tap test of their touch buttons.

#include "Game/Toolkit/TouchButton.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
// The component the screens look up on their own object.
inline constexpr const char kSoundPlayerClassName[] = "SoundPlayer";

// Held (normal, pressed tints) and then tapped (pressed, highlight) in
// this frame.
bool ButtonFires(const Aotrun::Ref<TouchButton>& button);
} // namespace Game
