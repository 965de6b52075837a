#pragma once
// Game.RandomClipPlayer: a SoundPlayer that picks one clip of its list at
// random when it wakes (never the last one unless anyClip) and plays it at
// start, with the delay field when it is set, unless silent.
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"

namespace Game
{
class RandomClipPlayer : public SoundPlayer
{
    KELTO_MANAGED_CLASS(RandomClipPlayer, SoundPlayer)

public:
    // Development-build errors: an index beyond the list (the text, the
    // index, the second text, the clip count), and an empty list.
    static constexpr const char* kIndexError = "RandomClipPlayer: clip index ";
    static constexpr const char* kIndexErrorCount = " is not below the clip count ";
    static constexpr const char* kNoClipsError = "RandomClipPlayer: there are no clips";

    // Set: nothing plays at start.
    KELTO_FIELD(public, bool, silent);
    KELTO_FIELD(public, int32_t, clipIndex);
    // Default true; false keeps the last clip out of the draw.
    KELTO_FIELD(public, bool, anyClip);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());
    KELTO_METHOD(public_virtual, void, SetSilent, (bool flag));
    KELTO_METHOD(public_virtual, void, Awake, ());
    KELTO_METHOD(public_virtual, void, SelectClip, (int32_t index));
    KELTO_METHOD(public_virtual, void, SelectLastClip, ());
    KELTO_METHOD(public_virtual, Ref<AudioSource>, PlaySelected, ());
    KELTO_METHOD(public_virtual, Ref<AudioSource>, PlaySelectedDelayed, ());
};
} // namespace Game
