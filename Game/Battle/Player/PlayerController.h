#pragma once
// Game.PlayerController: the player's behaviour on the object with the
// player tag (aiming and firing by touch, its weapons and sounds). Declared
// here with only what the dialogs call ahead of its own work; each
// operation not built yet raises NotImplementedException naming it (see
// Game/Core/NotBuilt.h). Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class PlayerController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(PlayerController, KeltoEngine::ScriptBehaviour)

public:
    // Plays sound soundIndex of the player's sound set on the player's own
    // audio source: 0 ordinary actions, 1 cancel and give up.
    KELTO_METHOD(public_virtual, void, AddWeaponSound, (int32_t soundIndex));
};
} // namespace Game
