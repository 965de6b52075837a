#pragma once
// Game.GameDataSoundPlayer: a SoundPlayer whose clips come from the
// equipped items at start (when loadFromGameData): entries 2s and 2s + 1
// are the two sounds of equipment slot s. A second list, altClips, serves
// its own Play (index) and PlayOn (source, index); the inherited forms play
// from clips (call them as SoundPlayer::Play and SoundPlayer::PlayOn).
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"

namespace Game
{
class GameDataSoundPlayer : public SoundPlayer
{
    KELTO_MANAGED_CLASS(GameDataSoundPlayer, SoundPlayer)

    // Default true.
    KELTO_FIELD(public, bool, loadFromGameData);
    KELTO_FIELD(public, Ref<Array<KeltoEngine::AudioClip>>, altClips);

    void ctor();

    KELTO_METHOD(public_override, void, Start, ());
    // altClips' clip at index at the own transform with the fields'
    // settings; null when index is not below its count.
    KELTO_METHOD(public, Ref<AudioSource>, Play, (int32_t index));
    using SoundPlayer::Play;
    // altClips' clip at index on source at the volume field; nothing for a
    // null source or an index beyond the list.
    KELTO_METHOD(public, void, PlayOn, (Ref<AudioSource> source, int32_t index));
    using SoundPlayer::PlayOn;
};
} // namespace Game
