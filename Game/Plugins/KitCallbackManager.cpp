/*
 * Keeps a manager's object through level loads, so that late native results still find it.
 */
#include "Game/Plugins/KitCallbackManager.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void KitCallbackManager::Awake() { DontDestroyOnLoad(get_gameObject()); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::KitCallbackManager, "Assembly-CSharp-firstpass", "Game", "KitCallbackManager") {}
