#include "Game/Enemies/DestructibleAnimated.h"

#include "Game/Core/NotBuilt.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"

namespace Game
{
// Not built yet: each raises, naming itself.
void DestructibleAnimated::SetDamage(int32_t) { NotBuilt("DestructibleAnimated::SetDamage"); }
void DestructibleAnimated::PlayReversed(int32_t) { NotBuilt("DestructibleAnimated::PlayReversed"); }
bool DestructibleAnimated::ApplyDamage(int32_t) { NotBuilt("DestructibleAnimated::ApplyDamage"); }
void DestructibleAnimated::Remove() { NotBuilt("DestructibleAnimated::Remove"); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DestructibleAnimated, "Assembly-CSharp", "Game", "DestructibleAnimated") {}
