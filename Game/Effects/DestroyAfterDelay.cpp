/*
 * Hands the delay to the engine once, at start, so a later change of it has no effect.
 */
#include "Game/Effects/DestroyAfterDelay.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DestroyAfterDelay::Start() { Destroy(get_gameObject(), delay); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DestroyAfterDelay, "Assembly-CSharp", "Game", "DestroyAfterDelay") {}
