#include "Game/Menus/LevelMenuE.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void LevelMenuE::PlaySound(int32_t number) { NotBuilt("LevelMenuE::PlaySound"); }
void LevelMenuE::SetBusy(bool busy) { NotBuilt("LevelMenuE::SetBusy"); }
void LevelMenuE::SetClaimButtonVisible(bool visible) { NotBuilt("LevelMenuE::SetClaimButtonVisible"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::LevelMenuE, "Assembly-CSharp", "Game", "LevelMenuE") {}
