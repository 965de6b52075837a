#pragma once
// Game.IntroMovie: plays a full-screen movie (black background, full
// controls, fitted inside the screen) each time its screen element is
// tapped. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Text/GUIElement.h"

namespace Game
{
using namespace Aotrun;

class IntroMovie : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(IntroMovie, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::GUIElement>, button);
    // A file of the bundle's raw data unless absolute or a URL.
    KELTO_FIELD(public, Ref<System::String>, moviePath);

    void ctor();

private:
    void Update();
};
} // namespace Game
