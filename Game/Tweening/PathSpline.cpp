#include "Game/Tweening/PathSpline.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::PathSpline, "Assembly-CSharp", "Game", "PathSpline") {}
