#pragma once
// Game.PresetSoundPlayer: a SoundPlayer with one preset sound (clip index,
// priority, category, interruptible flag and volume of its own), played on
// request while isOn is set; nothing at start.
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"

namespace Game
{
class PresetSoundPlayer : public SoundPlayer
{
    KELTO_MANAGED_CLASS(PresetSoundPlayer, SoundPlayer)

    KELTO_FIELD(public, bool, isOn);
    KELTO_FIELD(public, int32_t, soundCategory);
    KELTO_FIELD(public, int32_t, soundIndex);
    // Default 128.
    KELTO_FIELD(public, int32_t, soundPriority);
    KELTO_FIELD(public, bool, soundInterruptible);
    // Default 1.
    KELTO_FIELD(public, float, soundVolume);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());
    // The preset sound at the own transform; null while off.
    KELTO_METHOD(public_override, Ref<AudioSource>, PlayConfigured, ());
    // The preset sound on source at soundVolume; nothing while off. Its own
    // operation beside the inherited PlayOn forms.
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source));
    using SoundPlayer::PlayOn;
};
} // namespace Game
