/*
 * Works on two animations: Start and Update set the speed of the object's own one and then stop it
 * once, while Halt, StopTarget and PlayTarget act on target and do nothing when it is null.
 */
#include "Game/Effects/AnimationControl.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using KeltoEngine::Animation;
using KeltoEngine::AnimationState;

void AnimationControl::ctor()
{
    speed = 1.0f;
    stopOnFirstUpdate = true;
}

void AnimationControl::Start()
{
    Ref<Animation> own = GetComponent<Animation>();
    if (!own)
        return;
    Ref<System::Collections::IEnumerator> states = own->GetEnumerator();
    while (states->MoveNext())
        Cast<AnimationState>(states->get_Current())->set_speed(speed);
}

void AnimationControl::Update()
{
    if (!stopOnFirstUpdate)
        return;
    // Cleared before the lookup, so the stop is tried once even without an Animation; setting the
    // flag again asks for another.
    stopOnFirstUpdate = false;
    if (Ref<Animation> own = GetComponent<Animation>())
        own->Stop();
}

void AnimationControl::Halt() { StopTarget(); }

void AnimationControl::StopTarget()
{
    if (target)
        target->Stop();
}

void AnimationControl::PlayTarget()
{
    // The playing test keeps repeated calls from disturbing a running clip.
    if (target && !target->get_isPlaying())
        target->Play();
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::AnimationControl, "Assembly-CSharp", "Game", "AnimationControl") {}
