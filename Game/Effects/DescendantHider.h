#pragma once
// Game.DescendantHider: at start deactivates every descendant of its
// object; the object itself stays active. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class DescendantHider : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(DescendantHider, KeltoEngine::ScriptBehaviour)

private:
    void Start();
};
} // namespace Game
