#include "Game/Battle/Player/PlayerController.h"

#include "Game/Core/NotBuilt.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void PlayerController::AddWeaponSound(int32_t) { NotBuilt("PlayerController::AddWeaponSound"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::PlayerController, "Assembly-CSharp", "Game", "PlayerController") {}
