/*
 * Finds the animation state under the default clip's own name and sets its speed;
 * animationComponent and its clip must be assigned before Start.
 */
#include "Game/Effects/AnimationSpeedSetter.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
void AnimationSpeedSetter::ctor() { speed = 1.0f; }

void AnimationSpeedSetter::Start()
{
    Ref<KeltoEngine::Animation> animation = animationComponent;
    animation->get_Item(animation->get_clip()->get_name())->set_speed(speed);
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AnimationSpeedSetter, "Assembly-CSharp", "Game", "AnimationSpeedSetter") {}
