/*
 * Routes the engine's OnGUI call to the virtual DrawGui, the one place subclasses change.
 */
#include "Game/Plugins/KitGuiBehaviour.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void KitGuiBehaviour::DrawGui() {}

void KitGuiBehaviour::OnGUI() { DrawGui(); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::KitGuiBehaviour, "Assembly-CSharp-firstpass", "Game", "KitGuiBehaviour") {}
