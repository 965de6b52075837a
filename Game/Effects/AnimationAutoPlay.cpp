/*
 * Plays one named clip at start; a null or empty name returns before the Animation lookup, so the
 * component is not needed then.
 */
#include "Game/Effects/AnimationAutoPlay.h"

#include "ScriptingApi/Animation/Animation.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void AnimationAutoPlay::Start()
{
    if (!System::String::IsNullOrEmpty(animationName.Get()))
        GetComponent<KeltoEngine::Animation>()->Play(animationName);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AnimationAutoPlay, "Assembly-CSharp", "Game", "AnimationAutoPlay") {}
