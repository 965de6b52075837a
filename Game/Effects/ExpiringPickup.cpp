#include "Game/Effects/ExpiringPickup.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Rendering/Material.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
int32_t ExpiringPickup::TakeValue() { NotBuilt("ExpiringPickup::TakeValue"); }
int32_t ExpiringPickup::GetKind() { NotBuilt("ExpiringPickup::GetKind"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::ExpiringPickup, "Assembly-CSharp", "Game", "ExpiringPickup") {}
