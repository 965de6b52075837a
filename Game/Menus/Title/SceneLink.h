#pragma once
// Game.SceneLink: leaves for the scene named in sceneName through the game
// state's fade panel (0.5 s), when its object's GUI element is tapped. A
// second tap while the load is under way does nothing (the fade panel drops
// requests while a scene load runs). Without a GUI element on its object
// nothing ever taps it. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class SceneLink : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SceneLink, KeltoEngine::ScriptBehaviour)

public:
    // Passed to the fade panel unchanged; it adds the tablet variant.
    KELTO_FIELD(public, Ref<System::String>, sceneName);

    KELTO_METHOD(public_virtual, void, Update, ());
    KELTO_METHOD(public_virtual, void, LoadLinkedScene, ());
};
} // namespace Game
