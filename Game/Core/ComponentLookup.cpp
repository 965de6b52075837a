/*
 * Registers ComponentLookup with the runtime; its look-ups are header templates.
 */
#include "Game/Core/ComponentLookup.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::ComponentLookup, "Assembly-CSharp", "Game", "ComponentLookup") {}
