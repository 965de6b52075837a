#pragma once
// Game.FadePanel: the loading panel that fades between scenes; the game state holds one.
// Declared ahead of its own work with only what the game state uses; its
// own work completes it.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class FadePanel : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(FadePanel, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
