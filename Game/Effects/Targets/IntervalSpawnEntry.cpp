/*
 * Registers the interval wave's class and marks it serializable.
 */
#include "Game/Effects/Targets/IntervalSpawnEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::IntervalSpawnEntry, "Assembly-CSharp", "Game", "IntervalSpawnEntry") { c.Serializable(); }
