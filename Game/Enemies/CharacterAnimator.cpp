/*
 * Turns pair numbers into crossfades on the object's Animation. Awake numbers the component's
 * states and runs the two Init hooks, Start sets the wrap modes, and callers then ask for names,
 * durations or playback by pair. Name lookups go through clipNames, so Awake has to run first. The
 * running checks read the state of the component's current clip, which the death path sets, while
 * facingSide and lastPair keep the latest choice between calls.
 */
#include "Game/Enemies/CharacterAnimator.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Transform.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/KeltoScript/KeltoScriptArray.h"
#include "Platform/Aotrun/Coroutine.h"

namespace Game
{
using KeltoEngine::Animation;
using KeltoEngine::AnimationState;
using KeltoEngine::WrapMode;
using KeltoScript::Lang::KeltoScriptArray;

namespace
{
constexpr float kDefaultFade = 0.3f;
}

void CharacterAnimator::ctor()
{
    moveSpeedThreshold = 1.0f;
    clipNames = New<KeltoScriptArray>();
}

void CharacterAnimator::cctor()
{
    Statics().crossFadeTime = 0.3f;
    Statics().shortCrossFadeTime = 0.15f;
    Statics().animationSpeed = 1.0f;
}

void CharacterAnimator::InitHoldClips() {}

void CharacterAnimator::InitLoopClips() {}

void CharacterAnimator::Awake()
{
    Ref<System::Collections::IEnumerator> states = GetComponent<Animation>()->GetEnumerator();
    for (int32_t index = 0; states->MoveNext(); ++index)
    {
        Ref<AnimationState> state = Cast<AnimationState>(states->get_Current());
        // The place in this enumeration becomes the clip index, so the model's state order has to
        // match the pair numbers a layout sets.
        clipNames->set_Item(index, state->get_name());
        state->set_speed(Statics().animationSpeed);
    }
    // These virtual calls land in the layout's overrides, so holdClips is filled before Start
    // reads it.
    InitHoldClips();
    InitLoopClips();
}

void CharacterAnimator::Start()
{
    Ref<Animation> animation = GetComponent<Animation>();
    // Loop goes on first as the general mode; the held clips then get their own mode one by one.
    animation->set_wrapMode(WrapMode::Loop);
    // The base class alone has no layout: nothing is held.
    if (holdClips)
        for (int32_t index : *holdClips)
            animation->get_Item(Cast<System::String>(clipNames->get_Item(index)))->set_wrapMode(WrapMode::HoldLastFrame);
    // An enemy killed in the frame it appeared asks for its death before
    // this Start runs: stopping that clip would hold its time at 0, and the
    // body, never removed, would stop every later shot.
    if (!deathStarted)
        animation->Stop();
}

// While locked, the side found last is returned whatever the yaw. Unlocked, yaw 90 gives 1, while
// 180 and 270 give 0.
int32_t CharacterAnimator::GetFacingSide()
{
    if (!facingLocked)
    {
        const float yaw = get_transform()->get_eulerAngles().y;
        facingSide = yaw >= 0.0f && yaw < 180.0f;
    }
    return facingSide ? 1 : 0;
}

void CharacterAnimator::SetFacingLocked(bool locked) { facingLocked = locked; }

Ref<System::String> CharacterAnimator::GetClipName(int32_t pair)
{
    // Stores the pair without the side: pair 4 at yaw 90 names clip 5 but leaves lastPair at 4.
    lastPair = pair;
    return Cast<System::String>(clipNames->get_Item(pair + GetFacingSide()));
}

float CharacterAnimator::GetClipDuration(int32_t pair)
{
    return StateOfClip(pair + GetFacingSide())->get_length() / Statics().animationSpeed;
}

void CharacterAnimator::SetMovePair(int32_t pair) { movePair = pair; }
void CharacterAnimator::SetStandPair(int32_t pair) { standPair = pair; }
void CharacterAnimator::SetDeathPair(int32_t pair) { deathPair = pair; }
void CharacterAnimator::SetStunPair(int32_t pair) { stunPair = pair; }
void CharacterAnimator::SetRecoverPair(int32_t pair) { recoverPair = pair; }
int32_t CharacterAnimator::GetStunPair() { return stunPair; }
int32_t CharacterAnimator::GetRecoverPair() { return recoverPair; }
int32_t CharacterAnimator::GetLastPair() { return lastPair; }

void CharacterAnimator::PlayDeath() { CrossFadeToDeath(kDefaultFade); }

void CharacterAnimator::PlayDeath(float fade) { CrossFadeToDeath(fade); }

void CharacterAnimator::CrossFadeToDeath(float fade)
{
    Ref<Animation> animation = GetComponent<Animation>();
    deathStarted = true;
    // The integer Range excludes its upper bound, so death pair 8 plays clip 8 or 9, whatever the
    // facing.
    const int32_t index = deathPair + KeltoEngine::Random::Range(0, 2);
    // Making this the current clip lets CurrentState, and so IsClipRunning, follow the death.
    animation->set_clip(StateOfClip(index)->get_clip());
    animation->CrossFade(animation->get_clip()->get_name(), fade);
}

bool CharacterAnimator::IsClipRunning() { return IsClipRunning(0.0f); }

// With length 2, extra 0.5 and speed 1 this is true while the state's time is below 2.5.
bool CharacterAnimator::IsClipRunning(float extra)
{
    Ref<AnimationState> state = CurrentState();
    return state->get_time() < (state->get_length() + extra) / Statics().animationSpeed;
}

bool CharacterAnimator::IsClipRunningAfter(float elapsed, float delay) { return IsClipRunningAfter(elapsed, delay, 0.0f); }

bool CharacterAnimator::IsClipRunningAfter(float elapsed, float delay, float extra)
{
    // Equality still rewinds: with delay 0.5 at speed 1, calls at 0.2 and 0.5 reset the clip and
    // one at 0.6 lets it run.
    if (!(elapsed > delay / Statics().animationSpeed))
        CurrentState()->set_time(0.0f);
    return IsClipRunning(extra);
}

// Goes through GetClipName, so lastPair becomes the move or stand pair.
void CharacterAnimator::PlayMove(float speed)
{
    const int32_t pair = speed > moveSpeedThreshold ? movePair : standPair;
    GetComponent<Animation>()->CrossFade(GetClipName(pair), kDefaultFade);
}

Ref<AnimationState> CharacterAnimator::CurrentState()
{
    Ref<Animation> animation = GetComponent<Animation>();
    return animation->get_Item(animation->get_clip()->get_name());
}

Ref<AnimationState> CharacterAnimator::StateOfClip(int32_t index)
{
    return GetComponent<Animation>()->get_Item(Cast<System::String>(clipNames->get_Item(index)));
}
} // namespace Game

KELTO_REGISTER_CLASS(Game::CharacterAnimator, "Assembly-CSharp", "Game", "CharacterAnimator") {}
