#pragma once
// The game's audio classes: the audio manager, the sound components and
// timed self-destruction.

namespace Game
{
void RegisterGameAudioClasses();
}
