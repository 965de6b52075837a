/*
 * Switches a scene's listed objects to one game mode when it wakes: Awake hands the current mode
 * to ShowMode, which settles the mode to show and then switches the objects in two passes.
 */
#include "Game/Battle/BattleModeSwitch.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
namespace
{
int32_t ModeAt(const Ref<Array<int32_t>>& modes, int32_t index)
{
    return modes != nullptr && index < modes->get_Length() ? modes[index] : 0;
}
} // namespace

int32_t BattleModeSwitch::ShowMode(int32_t mode)
{
    const int32_t count = modeObjects == nullptr ? 0 : modeObjects->get_Length();
    int32_t shown = 0;
    // With modes 0, 1, 1 a request for 1 shows 1, while a request for 2 finds no match and leaves
    // 0.
    for (int32_t i = 0; i < count; ++i)
        if (ModeAt(objectModes, i) == mode)
            shown = mode;
    // Hide first, so the shown mode's objects wake with the others gone.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < count; ++i)
        {
            const bool show = ModeAt(objectModes, i) == shown;
            Ref<KeltoEngine::GameObject> object = modeObjects[i];
            // Pass 0 only deactivates and pass 1 only activates; empty entries are skipped.
            if (object != nullptr && show == (pass == 1))
                object->SetActive(show);
        }
    return shown;
}

void BattleModeSwitch::Awake() { ShowMode(GameState::Statics().currentMode); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::BattleModeSwitch, "Assembly-CSharp", "Game", "BattleModeSwitch") {}
