/*
 * Offers an event source four entry points; all are virtual, so a subclass can fill in a handler
 * and keep the routing of HandleEvent.
 */
#include "Game/Menus/Title/EmptyEventHandler.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void EmptyEventHandler::HandleEvent(int32_t code, int32_t kind)
{
    if (kind == 2)
        OnFirstEvent(code);
}

void EmptyEventHandler::OnFirstEvent(int32_t) {}
void EmptyEventHandler::OnSecondEvent(int32_t) {}
void EmptyEventHandler::OnThirdEvent(int32_t) {}
} // namespace Game

KELTO_REGISTER_CLASS(Game::EmptyEventHandler, "Assembly-CSharp", "Game", "EmptyEventHandler") {}
