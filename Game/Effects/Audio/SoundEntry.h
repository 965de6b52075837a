#pragma once
// Game.SoundEntry: one effect source the audio manager keeps track of, with
// what it was played as.
//
// Thread: main thread only.

#include "ScriptingApi/Audio/AudioSource.h"

namespace Game
{
using namespace Aotrun;

class SoundEntry : public System::Object
{
    KELTO_MANAGED_CLASS(SoundEntry, System::Object)

    KELTO_FIELD(public, Ref<KeltoEngine::AudioSource>, source);
    // A later sound may evict this one, and a later play on the same source
    // may re-target the entry.
    KELTO_FIELD(public, bool, interruptible);
    // The source's voice priority when the entry was made or re-targeted;
    // smaller is more important.
    KELTO_FIELD(public, int32_t, priority);
    // The caller's sound category; 3 and 4 have limits of their own.
    KELTO_FIELD(public, int32_t, category);

    KELTO_CTOR(public, (Ref<KeltoEngine::AudioSource> entrySource, int32_t entryCategory, bool entryInterruptible,
                        int32_t entryPriority));
};
} // namespace Game
