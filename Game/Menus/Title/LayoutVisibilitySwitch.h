#pragma once
// Game.LayoutVisibilitySwitch: keeps its object on the screen layout it
// belongs to (the phone's, or the tablet's with showOnTablet) and
// deactivates the object's whole tree on the other, once, when it starts.
// Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class LayoutVisibilitySwitch : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LayoutVisibilitySwitch, KeltoEngine::ScriptBehaviour)

public:
    // The object belongs to the tablet layout (default false: the phone's).
    KELTO_FIELD(public, bool, showOnTablet);

    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
