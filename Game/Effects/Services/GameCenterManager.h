#pragma once
// Game.GameCenterManager: the leaderboard and achievement service component, one per run.
// Declared ahead of its own work with only what the game state uses; its
// own work completes it.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class GameCenterManager : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(GameCenterManager, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
