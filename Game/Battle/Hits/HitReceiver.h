#pragma once
// Game.HitReceiver: the base of every behaviour that reacts to being hit.
// The player's shots and the explosions call OnHit on the objects they reach;
// the base does nothing.

#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
class HitReceiver : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(HitReceiver, KeltoEngine::ScriptBehaviour)

    KELTO_METHOD(public_virtual, void, OnHit, ());
};
} // namespace Game
