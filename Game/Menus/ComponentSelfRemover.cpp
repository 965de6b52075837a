/*
 * Start goes through the virtual RemoveSelf, which hands Destroy the component rather than its
 * game object.
 */
#include "Game/Menus/ComponentSelfRemover.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game::Menus
{
void SelfRemover::RemoveSelf() { Destroy(this); }

void SelfRemover::Start() { RemoveSelf(); }
} // namespace Game::Menus

KELTO_REGISTER_CLASS(Game::Menus::SelfRemover, "Assembly-CSharp", "Game.Menus", "SelfRemover") {}
