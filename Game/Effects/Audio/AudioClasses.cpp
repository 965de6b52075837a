/*
 * Calls GetClass on the audio classes one by one and drops the results, so the calls matter only
 * for their effect. The list is explicit: this function covers no class that is not named in it.
 */
#include "Game/Effects/Audio/AudioClasses.h"

#include "Game/Effects/Audio/GameDataSoundPlayer.h"
#include "Game/Effects/Audio/IntervalSoundPlayer.h"
#include "Game/Effects/Audio/MusicPlayer.h"
#include "Game/Effects/Audio/PresetSoundPlayer.h"
#include "Game/Effects/Audio/RandomClipPlayer.h"
#include "Game/Effects/Audio/SoundEntry.h"
#include "Game/Effects/Audio/SoundLibrary.h"
#include "Game/Effects/Audio/SoundManager.h"
#include "Game/Effects/Audio/SoundPlayer.h"
#include "Game/Effects/Audio/TimedSelfDestroy.h"

namespace Game
{
void RegisterGameAudioClasses()
{
    TimedSelfDestroy::GetClass();
    SoundEntry::GetClass();
    SoundManager::GetClass();
    SoundLibrary::GetClass();
    // Listed ahead of IntervalSoundPlayer and GameDataSoundPlayer, which derive from it.
    SoundPlayer::GetClass();
    PresetSoundPlayer::GetClass();
    IntervalSoundPlayer::GetClass();
    RandomClipPlayer::GetClass();
    GameDataSoundPlayer::GetClass();
    MusicPlayer::GetClass();
}
} // namespace Game
