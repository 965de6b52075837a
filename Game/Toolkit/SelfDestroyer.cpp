/*
 * Destroys the whole game object, so the other components on it go too.
 */
#include "Game/Toolkit/SelfDestroyer.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void SelfDestroyer::DestroyOwnObject() { Destroy(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::SelfDestroyer, "Assembly-CSharp", "Game", "SelfDestroyer") {}
