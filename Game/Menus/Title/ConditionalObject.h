#pragma once
// Game.ConditionalObject: removes its object at start (at the end of that
// frame) unless the game state's optionalObjectsEnabled keeps it (the
// default). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
class ConditionalObject : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(ConditionalObject, KeltoEngine::ScriptBehaviour)

public:
    KELTO_METHOD(public_virtual, void, Start, ());
};
} // namespace Game
