#include "Game/Battle/Hits/HitReceiver.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void HitReceiver::OnHit() {}
} // namespace Game

KELTO_REGISTER_CLASS(Game::HitReceiver, "Assembly-CSharp", "Game", "HitReceiver") {}
