/*
 * Reads one shared flag a single time, in Start, so a later change of the flag neither removes nor
 * restores the object.
 */
#include "Game/Menus/Title/ConditionalObject.h"

#include "Game/State/GameState.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void ConditionalObject::Start()
{
    if (!GameState::Statics().optionalObjectsEnabled)
        Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::ConditionalObject, "Assembly-CSharp", "Game", "ConditionalObject") {}
