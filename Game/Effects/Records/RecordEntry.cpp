/*
 * Registers the RecordEntry class with the runtime and adds no behaviour.
 */
#include "Game/Effects/Records/RecordEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::RecordEntry, "Assembly-CSharp", "Game", "RecordEntry") {}
