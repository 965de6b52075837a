/*
 * Passes entries of a clip list to the sound manager's one looping source, so a new track replaces
 * the one playing there, and Stop and Pause act on whatever that source holds, even if another
 * component started it.
 */
#include "Game/Effects/Audio/MusicPlayer.h"

#include "Game/Effects/Audio/SoundManager.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void MusicPlayer::ctor()
{
    playOnStart = true;
    volume = 1.0f;
}

void MusicPlayer::Start()
{
    if (playOnStart)
        SoundManager::PlayMusic(clips[0], loop, priority, volume);
}

void MusicPlayer::PlayTrack(int32_t index) { PlayTrack(index, loop); }

void MusicPlayer::PlayTrack(int32_t index, bool trackLoop)
{
    if (index < clips->Length())
        SoundManager::PlayMusic(clips[index], trackLoop, priority, volume);
}

void MusicPlayer::Stop() { SoundManager::StopLoop(); }

void MusicPlayer::Pause() { SoundManager::PauseLoop(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::MusicPlayer, "Assembly-CSharp", "Game", "MusicPlayer") {}
