#include "Game/Menus/LevelMenuC.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::LevelMenuC, "Assembly-CSharp", "Game", "LevelMenuC") {}
