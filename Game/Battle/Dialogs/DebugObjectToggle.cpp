/*
 * Copies one debug flag from GameState into the active state of the listed objects on waking, so
 * the flag must be set before this object wakes.
 */
#include "Game/Battle/Dialogs/DebugObjectToggle.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DebugObjectToggle::Awake()
{
    const bool shown = GameState::Statics().debugToggleA;
    if (!debugObjects)
        return;
    for (int32_t i = 0; i < debugObjects->Length(); ++i)
    {
        Ref<KeltoEngine::GameObject> target = debugObjects[i];
        if (target)
            target->SetActiveRecursively(shown);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DebugObjectToggle, "Assembly-CSharp", "Game", "DebugObjectToggle") {}
