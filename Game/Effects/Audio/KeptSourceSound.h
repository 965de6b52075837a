#pragma once
// The menus' sound pattern: a screen keeps the source its first sound got
// and plays every later sound on it, so its sounds cut each other off
// instead of piling up.
//
// Thread: main thread only.

#include "Game/Effects/Audio/SoundPlayer.h"

namespace Game
{
// Clip index of player, on source while it is alive, else on a new source.
// Answers the source to keep: source itself without a player.
inline Aotrun::Ref<KeltoEngine::AudioSource> PlayOnKeptSource(const Aotrun::Ref<SoundPlayer>& player,
                                                              const Aotrun::Ref<KeltoEngine::AudioSource>& source,
                                                              int32_t index)
{
    if (!player)
        return source;
    if (!source)
        return player->Play(index);
    player->PlayOn(source, index);
    return source;
}
} // namespace Game
