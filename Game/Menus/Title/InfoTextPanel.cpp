/*
 * Copies the notice from the shared game state to the screen in Start; the element and the label
 * are tested apart, so one missing does not stop the other.
 */
#include "Game/Menus/Title/InfoTextPanel.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/Behaviour.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void InfoTextPanel::Start()
{
    const GameState::StaticFields& s = GameState::Statics();
    if (!s.noticeEnabled)
        return;
    if (textElement)
        textElement->set_enabled(true);
    if (textLabel)
    {
        textLabel->set_enabled(true);
        textLabel->set_text(s.noticeText);
    }
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::InfoTextPanel, "Assembly-CSharp", "Game", "InfoTextPanel") {}
