/*
 * Turns the component's preset fields into arguments for the inherited SoundPlayer calls, with
 * isOn gating both ways of playing.
 */
#include "Game/Effects/Audio/PresetSoundPlayer.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void PresetSoundPlayer::ctor()
{
    soundPriority = 128;
    soundVolume = 1.0f;
}

// The empty override keeps inherited Start code from playing a sound.
void PresetSoundPlayer::Start() {}

Ref<AudioSource> PresetSoundPlayer::PlayConfigured()
{
    if (!isOn)
        return Ref<AudioSource>();
    return Play(soundIndex, soundPriority, soundCategory, soundInterruptible, soundVolume);
}

void PresetSoundPlayer::PlayOn(Ref<AudioSource> source)
{
    if (!isOn)
        return;
    // Set first, because the call below is given no volume.
    source->set_volume(soundVolume);
    SoundPlayer::PlayOn(source, soundIndex, soundCategory, soundInterruptible);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::PresetSoundPlayer, "Assembly-CSharp", "Game", "PresetSoundPlayer") {}
