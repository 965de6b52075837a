#include "Game/Menus/LevelMenuA.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void LevelMenuA::PlaySound(int32_t number) { NotBuilt("LevelMenuA::PlaySound"); }
void LevelMenuA::SetBusy(bool busy) { NotBuilt("LevelMenuA::SetBusy"); }
void LevelMenuA::ClearRewards() { NotBuilt("LevelMenuA::ClearRewards"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuA, "Assembly-CSharp", "Game", "LevelMenuA") {}
