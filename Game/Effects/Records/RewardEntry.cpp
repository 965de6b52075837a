/*
 * Registers the reward value under its managed names; the registration body adds nothing.
 */
#include "Game/Effects/Records/RewardEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::RewardEntry, "Assembly-CSharp", "Game", "RewardEntry") {}
