#include "Game/Battle/Dialogs/FadePanel.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::FadePanel, "Assembly-CSharp", "Game", "FadePanel") {}
