#pragma once
// Game.LevelMenuC: the record board of the record edition. Declared here as
// the type the record card and the record screen refer to; the board's own
// work completes it.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
class LevelMenuC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuC, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
