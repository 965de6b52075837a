/*
 * Start fixes a deadline in real time, and Update destroys the object once that deadline has
 * passed and the animation is no longer playing.
 */
#include "Game/Effects/DestroyAfterAnimation.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Time;

void DestroyAfterAnimation::ctor() { minimumTime = 1.0f; }

// Started at 12 s with the default of 1, the object is kept until at least 13 s.
void DestroyAfterAnimation::Start() { earliestTime = Time::get_realtimeSinceStartup() + minimumTime; }

void DestroyAfterAnimation::Update()
{
    if (!GetComponent<KeltoEngine::Animation>()->get_isPlaying() && earliestTime <= Time::get_realtimeSinceStartup())
        Destroy(get_gameObject());
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::DestroyAfterAnimation, "Assembly-CSharp", "Game", "DestroyAfterAnimation") {}
