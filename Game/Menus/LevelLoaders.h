#pragma once
// Two scripts that change the level from a scene of their own. Neither
// remembers a request: each asks again every frame its test holds, until
// the load replaces the scene (by the next frame).
//
// TapLevelLoader loads build index 0 when its element is tapped (the first
// touch ends over it, wherever it began), or in the editor when a back key
// is released. TimedLevelLoader loads levelName (build index 1 when empty)
// once the real time since start-up passes Start's time plus delay, so a
// time scale of 0 does not hold it back.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace KeltoEngine
{
class GUIElement;
}

namespace Game
{
using namespace Aotrun;

class TapLevelLoader : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TapLevelLoader, KeltoEngine::ScriptBehaviour)

public:
    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, element);

    // The per-frame test, which the camera scene's sequencer calls; Update
    // runs it in scenes without one (a second load of index 0 in a frame
    // is harmless).
    KELTO_METHOD(public_virtual, void, CheckReturn, ());
    KELTO_METHOD(public_virtual, void, Update, ());
};

class TimedLevelLoader : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(TimedLevelLoader, KeltoEngine::ScriptBehaviour)

public:
    // Seconds from Start to the load (1).
    KELTO_FIELD(public, float, delay);
    // Real time since start-up of the load, set by Start.
    KELTO_FIELD(public, float, loadTime);
    // The level to load; empty: build index 1.
    KELTO_FIELD(public, Ref<System::String>, levelName);

    void ctor();
    KELTO_METHOD(public_virtual, void, Start, ());
    // Loads in every frame whose real time lies strictly after loadTime.
    KELTO_METHOD(public_virtual, void, Update, ());
};
} // namespace Game
