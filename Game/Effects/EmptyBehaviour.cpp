/*
 * Registers the class under its name; it has no methods to define.
 */
#include "Game/Effects/EmptyBehaviour.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::EmptyBehaviour, "Assembly-CSharp", "Game", "EmptyBehaviour") {}
