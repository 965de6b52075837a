/*
 * Registers the launch wave's class and marks it serializable.
 */
#include "Game/Effects/Targets/LaunchSpawnEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::LaunchSpawnEntry, "Assembly-CSharp", "Game", "LaunchSpawnEntry") { c.Serializable(); }
