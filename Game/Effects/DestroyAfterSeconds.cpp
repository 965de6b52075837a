/*
 * Asks for the delayed destruction once, at start, converting the whole seconds to the float that
 * Destroy takes.
 */
#include "Game/Effects/DestroyAfterSeconds.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DestroyAfterSeconds::ctor() { seconds = 5; }

void DestroyAfterSeconds::Start() { Destroy(get_gameObject(), static_cast<float>(seconds)); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::DestroyAfterSeconds, "Assembly-CSharp", "Game", "DestroyAfterSeconds") {}
