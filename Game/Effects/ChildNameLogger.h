#pragma once
// Game.ChildNameLogger: at start logs, in every build, the object name of
// each GUI texture in its hierarchy, then of each transform (its own object
// included, active objects only), in hierarchy order. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class ChildNameLogger : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ChildNameLogger, KeltoEngine::ScriptBehaviour)

private:
    void Start();
};
} // namespace Game
