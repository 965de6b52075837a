#include "Game/Effects/Services/GameCenterManager.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::GameCenterManager, "Assembly-CSharp", "Game", "GameCenterManager") {}
