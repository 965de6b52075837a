#pragma once
// Game.MusicPlayer: clips played on the audio manager's looping source, the
// first at start when playOnStart (an empty list then raises
// IndexOutOfRangeException).
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundLibrary.h"

#include "ScriptingApi/Audio/AudioClip.h"

namespace Game
{
class MusicPlayer : public SoundLibrary
{
    KELTO_MANAGED_CLASS(MusicPlayer, SoundLibrary)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, clips);
    // The looping source's priority (0).
    KELTO_FIELD(public, int32_t, priority);
    KELTO_FIELD(public, bool, loop);
    // Default true.
    KELTO_FIELD(public, bool, playOnStart);
    // The music's own volume before the music volume factor (1).
    KELTO_FIELD(public, float, volume);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());
    // Nothing when index is not below the clip count.
    KELTO_METHOD(public_virtual, void, PlayTrack, (int32_t index));
    KELTO_METHOD(public_virtual, void, PlayTrack, (int32_t index, bool trackLoop));
    KELTO_METHOD(public_virtual, void, Stop, ());
    KELTO_METHOD(public_virtual, void, Pause, ());
};
} // namespace Game
