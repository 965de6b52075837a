#pragma once
// Game.LevelMenuE: the profile editor, whose name entry sends the bonus code to the record screen. Declared here with the operations the record screen
// calls ahead of the screen's own work; each raises NotImplementedException
// naming it (see Game/Core/NotBuilt.h) until it is built. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/Managed.h"

#include <cstdint>

namespace Game
{
using namespace Aotrun;

class LevelMenuE : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(LevelMenuE, KeltoEngine::ScriptBehaviour)

public:
    // The interface sound of that number; silent without a sound player.
    KELTO_METHOD(public_virtual, void, PlaySound, (int32_t number));
    // Also passed to the input panel when there is one.
    KELTO_METHOD(public_virtual, void, SetBusy, (bool busy));
    // Nothing without a claim button.
    KELTO_METHOD(public_virtual, void, SetClaimButtonVisible, (bool visible));
};
} // namespace Game
