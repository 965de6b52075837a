#pragma once
// Game.BattleModeSwitch: lets one chapter scene hold the battle of more than
// one game mode. Each listed object belongs to the mode at the same place of
// objectModes; on waking the switch leaves active the objects of the current
// game mode and deactivates the others. A mode none of them belongs to (the
// third mode has scenes of its own) shows the main mode's objects. Main
// thread only.

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/ScriptBehaviour.h"

namespace Game
{
using namespace Aotrun;

class BattleModeSwitch : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(BattleModeSwitch, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<Array<KeltoEngine::GameObject>>, modeObjects);
    // The game mode of each of modeObjects; a missing entry counts as 0.
    KELTO_FIELD(public, Ref<Array<int32_t>>, objectModes);

    // The mode whose objects stay active (mode, or 0 when none is of mode),
    // after switching every listed object to it.
    KELTO_METHOD(public_virtual, int32_t, ShowMode, (int32_t mode));

private:
    void Awake();
};
} // namespace Game
