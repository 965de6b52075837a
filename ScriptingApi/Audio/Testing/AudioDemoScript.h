#pragma once
// A script for runs of the whole player: a tap plays its own source's clip,
// and at frame 30 the clip of the "Point" object's source plays at a point
// (PlayClipAtPoint). It logs what it starts, with the game time.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace AudioDemoScripts
{
class AudioDemo : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(AudioDemo, KeltoEngine::ScriptBehaviour)
    KELTO_FIELD(private, bool, pointPlayed);

private:
    void Update();
};
} // namespace AudioDemoScripts

// Registers the "Assembly-CSharp" image with the demo script (before the
// scripting runtime starts).
void RegisterAudioDemoImage();
