/*
 * Start schedules Expire by name, and Expire ends the game object.
 */
#include "Game/SceneUtilities/Behaviours/DelayedDestroy.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void DelayedDestroy::ctor() { delay = 1.0f; }

// The string must match the method's name, so renaming Expire means changing it here too.
void DelayedDestroy::Start() { Invoke("Expire"_s, delay); }

void DelayedDestroy::Expire()
{
    // Must precede the destruction, which would take attached children along.
    if (releaseChildren)
        get_transform()->DetachChildren();
    KeltoEngine::Object::DestroyObject(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DelayedDestroy, "Assembly-CSharp", "Game", "DelayedDestroy") {}
