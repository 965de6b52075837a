/*
 * Holds only the registration of a class without code.
 */
#include "Game/Menus/Title/EmptyMarker.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::EmptyMarker, "Assembly-CSharp", "Game", "EmptyMarker") {}
