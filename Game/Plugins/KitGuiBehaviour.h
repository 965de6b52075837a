#pragma once
// Game.KitGuiBehaviour: the plugin kit's base of behaviours that draw an
// immediate-mode GUI: the GUI pass calls DrawGui, which a subclass
// overrides (the base draws nothing).
//
// Thread: main thread only, inside GUI passes.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class KitGuiBehaviour : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(KitGuiBehaviour, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public_virtual, void, DrawGui, ());

private:
    void OnGUI();
};
} // namespace Game
