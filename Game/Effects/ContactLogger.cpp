#include "Game/Effects/ContactLogger.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::ContactLogger, "Assembly-CSharp", "Game", "ContactLogger") {}
