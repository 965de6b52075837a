#pragma once
// Game.SoundLibrary: the base of the game's sound components: a sound
// category and an interruptible flag handed to the audio manager. At start
// it plays its object's own audio source (its clip) through the manager; a
// source without a clip is an error of the scene (logged in development
// builds).
//
// Thread: main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class SoundLibrary : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SoundLibrary, KeltoEngine::ScriptBehaviour)

public:
    // Logged when the object's source has no clip.
    static constexpr const char* kNoClipError = "SoundLibrary: the audio source has no clip";

    // The category handed to the manager (default 0; 3 and 4 are limited).
    KELTO_FIELD(public, int32_t, category);
    KELTO_FIELD(public, bool, interruptible);

    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
