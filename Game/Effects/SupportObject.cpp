/*
 * Keeps the amount last handed to it, replacing any earlier one as is.
 */
#include "Game/Effects/SupportObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SupportObject::SetAmount(float value) { amount = value; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SupportObject, "Assembly-CSharp", "Game", "SupportObject") {}
