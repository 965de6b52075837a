#pragma once
// Game.LevelMenuC: the record board (ranking): the ten ranking rows and the player's own. Declared here with the operations the record screen
// calls ahead of the screen's own work; each raises NotImplementedException
// naming it (see Game/Core/NotBuilt.h) until it is built. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuC : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuC, KeltoEngine::ScriptBehaviour)

public:
    // The interface sound of that number; silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t number));
    KELTO_METHOD(public_virtual, void, SetBusy, (bool busy));
    // Rows 0-9 from the ranking table, every further row the own record.
    KELTO_METHOD(public_virtual, void, RefreshRows, ());
};
} // namespace Game
