#pragma once
// Game.EmptyMarker: a behaviour without fields or operations that marks
// scene objects.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
class EmptyMarker : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(EmptyMarker, KeltoEngine::ScriptBehaviour)
};
} // namespace Game
