/*
 * Fills the record that ties an audio source to its category, interruptible flag and priority,
 * which SoundManager compares when places run out.
 */
#include "Game/Effects/Audio/SoundEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SoundEntry::ctor(Ref<KeltoEngine::AudioSource> entrySource, int32_t entryCategory, bool entryInterruptible,
                      int32_t entryPriority)
{
    source = entrySource;
    category = entryCategory;
    interruptible = entryInterruptible;
    priority = entryPriority;
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::SoundEntry, "Assembly-CSharp", "Game", "SoundEntry") {}
