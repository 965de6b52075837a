#include "Game/Menus/LevelMenuG.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void LevelMenuG::PlaySound(int32_t) { NotBuilt("LevelMenuG::PlaySound"); }
void LevelMenuG::Show(bool) { NotBuilt("LevelMenuG::Show"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuG, "Assembly-CSharp", "Game", "LevelMenuG") {}
