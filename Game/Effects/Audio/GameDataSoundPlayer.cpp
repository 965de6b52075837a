/*
 * Fills the inherited clips from the equipped items at start and plays from the separate altClips
 * list, which Start leaves alone. Both play methods fetch the clip with ClipAt and hand it to
 * SoundManager with the component's settings.
 */
#include "Game/Effects/Audio/GameDataSoundPlayer.h"

#include "Game/Effects/Audio/SoundManager.h"
#include "Game/State/GameState.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void GameDataSoundPlayer::ctor() { loadFromGameData = true; }

void GameDataSoundPlayer::Start()
{
    if (!loadFromGameData || !clips)
        return;
    // The array's length decides how much is loaded: entry 5 asks for slot 2 with true, its second
    // sound.
    for (int32_t i = 0; i < clips->Length(); ++i)
        clips[i] = GameState::LoadEquippedSound(Div(i, 2), Rem(i, 2) == 1);
}

Ref<AudioSource> GameDataSoundPlayer::Play(int32_t index)
{
    Ref<KeltoEngine::AudioClip> clip = ClipAt(altClips, index);
    if (!clip)
        return Ref<AudioSource>();
    return SoundManager::PlayAt(get_transform(), priority, clip, category, interruptible, lifetime, volume);
}

void GameDataSoundPlayer::PlayOn(Ref<AudioSource> source, int32_t index)
{
    if (!source)
        return;
    Ref<KeltoEngine::AudioClip> clip = ClipAt(altClips, index);
    // Without a clip the source is left as it is.
    if (clip)
        SoundManager::Play(source, clip, category, interruptible, volume);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::GameDataSoundPlayer, "Assembly-CSharp", "Game", "GameDataSoundPlayer") {}
