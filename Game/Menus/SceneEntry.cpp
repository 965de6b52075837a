/*
 * Registers the entry type as serializable, so that a scene can store its list.
 */
#include "Game/Menus/SceneEntry.h"

#include "Platform/Aotrun/ClassBuilder.h"

KELTO_REGISTER_CLASS(Game::SceneEntry, "Assembly-CSharp", "Game", "SceneEntry") { c.Serializable(); }
