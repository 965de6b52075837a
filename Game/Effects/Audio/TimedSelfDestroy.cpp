/*
 * Destroys the whole game object it sits on: Start schedules this lifetime seconds ahead, 5 unless
 * changed before then.
 */
#include "Game/Effects/Audio/TimedSelfDestroy.h"

#include "ScriptingApi/Core/GameObject.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void TimedSelfDestroy::ctor() { lifetime = 5.0f; }

void TimedSelfDestroy::Start() { Destroy(get_gameObject(), lifetime); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::TimedSelfDestroy, "Assembly-CSharp", "Game", "TimedSelfDestroy") {}
