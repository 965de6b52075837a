#include "Game/Menus/LevelMenuC.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void LevelMenuC::PlaySound(int32_t number) { NotBuilt("LevelMenuC::PlaySound"); }
void LevelMenuC::SetBusy(bool busy) { NotBuilt("LevelMenuC::SetBusy"); }
void LevelMenuC::RefreshRows() { NotBuilt("LevelMenuC::RefreshRows"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuC, "Assembly-CSharp", "Game", "LevelMenuC") {}
