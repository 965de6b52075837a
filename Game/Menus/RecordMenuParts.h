#pragma once
// What the record edition's menu screens share: the tap test of their
// touch buttons and the sound routine that keeps the first sound's source
// for the sounds after it.

#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Toolkit/TouchButton.h"

#include "ScriptingApi/Audio/AudioSource.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
// The component the screens look up on their own object.
inline constexpr const char kSoundPlayerClassName[] = "SoundPlayer";

// Held (normal, pressed tints) and then tapped (pressed, highlight) in
// this frame.
bool ButtonFires(const Aotrun::Ref<TouchButton>& button);
// Nothing without a player; the first sound (or one after its source was
// destroyed) plays on a new source, kept in source; later ones on it.
void PlayScreenSound(const Aotrun::Ref<SoundPlayer>& player, Aotrun::Ref<KeltoEngine::AudioSource>& source,
                     int32_t clip);
} // namespace Game
