#pragma once
// Game.LevelMenuA: the inbox (rewards) list: the rewards fetched from the record service by pages, and the confirm button that asks the record screen to grant them. Declared here with the operations the record screen
// calls ahead of the screen's own work; each raises NotImplementedException
// naming it (see Game/Core/NotBuilt.h) until it is built. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuA : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuA, KeltoEngine::ScriptBehaviour)

public:
    // The interface sound of that number; silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t number));
    KELTO_METHOD(public_virtual, void, SetBusy, (bool busy));
    // No rewards waiting: the count 0, the first page, the list laid out again, the waiting marker hidden.
    KELTO_METHOD(public_virtual, void, ClearRewards, ());
};
} // namespace Game
