#pragma once
// Game.SelfDestroyer: destroys the game object that carries it when
// DestroyOwnObject is called by name (a message or an animation event).

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class SelfDestroyer : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(SelfDestroyer, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public, void, DestroyOwnObject, ());
};
} // namespace Game
