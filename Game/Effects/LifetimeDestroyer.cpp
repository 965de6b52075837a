/*
 * Adds up frame time and, once the sum passes the limit, destroys the whole object rather than
 * just this component.
 */
#include "Game/Effects/LifetimeDestroyer.h"

#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void LifetimeDestroyer::ctor() { lifetime = 3.0f; }

void LifetimeDestroyer::Update()
{
    elapsed = elapsed + KeltoEngine::Time::get_deltaTime();
    // A sum of exactly lifetime waits for another frame.
    if (elapsed > lifetime)
        Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::LifetimeDestroyer, "Assembly-CSharp", "Game", "LifetimeDestroyer") {}
