#pragma once
// Game.IntervalSoundPlayer: a SoundPlayer that plays its preset sound again
// and again while isOn: the first one second after start, then after
// between interval - randomOffset and interval seconds of scaled game time,
// and only once the previous sound's source is gone or has stopped playing
// (a pooled source lives on after its sound).
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"

namespace Game
{
class IntervalSoundPlayer : public SoundPlayer
{
    KELTO_MANAGED_CLASS(IntervalSoundPlayer, SoundPlayer)

    KELTO_FIELD(public, bool, isOn);
    KELTO_FIELD(public, int32_t, soundCategory);
    // The clip is firstIndex, plus a random 0 .. indexCount - 1 when
    // indexCount is 2 or more.
    KELTO_FIELD(public, int32_t, firstIndex);
    KELTO_FIELD(public, int32_t, indexCount);
    // Default 128.
    KELTO_FIELD(public, int32_t, soundPriority);
    KELTO_FIELD(public, bool, soundInterruptible);
    // Seconds (5 and 3).
    KELTO_FIELD(public, float, interval);
    KELTO_FIELD(public, float, randomOffset);
    KELTO_FIELD(public, float, timer);
    KELTO_FIELD(public, Ref<AudioSource>, lastSource);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());
    // The preset sound at the own transform at the volume field; null
    // while off.
    KELTO_METHOD(public_override, Ref<AudioSource>, PlayConfigured, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
