#pragma once
// Game.SplashLoader: the splash scene's script, on an object with a GUI
// texture. Shows each picture of frames for frameInterval seconds (one new
// picture per frame at most, so a long frame skips none), holds the last one
// for holdTime seconds, then loads the scene after the splash by its plain
// name, again every frame until the scene is replaced. Counts scaled time:
// a time scale of 0 holds the sequence.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Rendering/Texture.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class SplashLoader : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SplashLoader, KeltoEngine::ScriptBehaviour)

public:
    // The pictures in playing order (at least one).
    KELTO_FIELD(public, Ref<Array<KeltoEngine::Texture>>, frames);
    KELTO_FIELD(public, float, frameInterval);
    KELTO_FIELD(public, float, holdTime);
    // Seconds since the last picture change.
    KELTO_FIELD(public, float, timer);
    // The next picture to show: the number shown so far.
    KELTO_FIELD(public, int32_t, frameIndex);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    KELTO_METHOD(public_virtual, void, Update, ());
    // The picture at frameIndex on the object's GUI texture; frameIndex + 1.
    // An index outside frames raises IndexOutOfRangeException.
    KELTO_METHOD(public_virtual, void, ShowNextFrame, ());
    KELTO_METHOD(public_virtual, void, LoadNextScene, ());
};
} // namespace Game
