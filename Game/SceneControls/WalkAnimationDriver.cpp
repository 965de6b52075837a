/*
 * Chooses a clip by an ordered chain of tests in which the first match ends the frame: a landing
 * clip still running, then the airborne state, then rest, then the main direction of movement. The
 * airborne flag and idleIndex are the memory between frames. Start must run first, because it
 * finds the controller and sets the wrap modes on which the landing tests rely.
 */
#include "Game/SceneControls/WalkAnimationDriver.h"

#include "Game/SceneControls/WorldAnchoredLabel.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Random.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/CharacterController.h"

#include "Platform/Aotrun/ClassBuilder.h"

namespace Game
{
using namespace KeltoEngine;

// Numbers start at 1 but positions in idleClipNames start at 0, so IdleClip(1) is at position 0 of
// the default list. A number outside 1 to 7 gives the eighth clip.
Ref<System::String> WalkAnimationDriver::IdleClip(int32_t number)
{
    switch (number)
    {
    case 1: return "Idle1"_s;
    case 2: return "Idle2"_s;
    case 3: return "Idle3"_s;
    case 4: return "Idle4"_s;
    case 5: return "Idle5"_s;
    case 6: return "Idle6"_s;
    case 7: return "Idle7"_s;
    default: return "Idle8"_s;
    }
}
Ref<System::String> WalkAnimationDriver::AirborneClip() { return "Airborne"_s; }
Ref<System::String> WalkAnimationDriver::LandInPlaceClip() { return "LandInPlace"_s; }
Ref<System::String> WalkAnimationDriver::LandMovingClip() { return "LandMoving"_s; }
Ref<System::String> WalkAnimationDriver::ForwardClip() { return "WalkForward"_s; }
Ref<System::String> WalkAnimationDriver::BackwardClip() { return "WalkBackward"_s; }
Ref<System::String> WalkAnimationDriver::RightClip() { return "StrafeRight"_s; }
Ref<System::String> WalkAnimationDriver::LeftClip() { return "StrafeLeft"_s; }

void WalkAnimationDriver::ctor()
{
    runSpeedReference = 6;
    backSpeedReference = 3;
    strafeSpeedReference = 4;
    riseThreshold = 2;
    idleClipNames = New<System::Collections::Generic::List<System::String>>();
    for (int32_t i = 1; i <= 8; ++i)
        idleClipNames->Add(IdleClip(i));
}

void WalkAnimationDriver::Start()
{
    controller = GetComponent<CharacterController>();
    ownTransform = get_transform();
    // The general mode is set before the modes of single clips, so that those have the last word.
    targetAnimation->set_wrapMode(WrapMode::Loop);
    targetAnimation->get_Item(AirborneClip())->set_wrapMode(WrapMode::HoldLastFrame);
    targetAnimation->get_Item(LandInPlaceClip())->set_wrapMode(WrapMode::HoldLastFrame);
    targetAnimation->get_Item(LandMovingClip())->set_wrapMode(WrapMode::HoldLastFrame);
    // Idle clips 1 to 3 loop; the others play once and hold. A scene that
    // lists fewer idle clips has fewer to set.
    for (int32_t i = 3; i < 8 && i < idleClipNames->get_Count(); ++i)
        targetAnimation->get_Item(idleClipNames->get_Item(i))->set_wrapMode(WrapMode::HoldLastFrame);
    stateLabel = GetComponent<WorldAnchoredLabel>();
}

void WalkAnimationDriver::Update() { SelectClip(); }

void WalkAnimationDriver::SelectClip()
{
    const Vector3 velocity = controller->get_velocity();
    const Vector3 horizontal(velocity.x, 0, velocity.z);
    const float speed = horizontal.get_magnitude();
    // Measured along the character's own up axis. Walking off a ledge gives a negative rise and
    // does not set airborne; a jump faster than riseThreshold does, and the flag then stays set
    // through the fall until a grounded frame clears it.
    const float rise = Vector3::Dot(ownTransform->get_up(), velocity);
    const bool grounded = controller->get_isGrounded();
    if (!grounded && rise > static_cast<float>(riseThreshold))
        airborne = true;

    // The landing clips hold their last frame and so count as playing once
    // done: their normalised time tells whether they are still running.
    if (targetAnimation->IsPlaying(LandMovingClip()) &&
        targetAnimation->get_Item(LandMovingClip())->get_normalizedTime() < 1 && speed > 0)
        return;
    // Unlike the moving landing, this one runs to its end even if the character starts to walk.
    // Once done, it must be replaced here, or its held last frame would keep matching this test.
    if (targetAnimation->IsPlaying(LandInPlaceClip()))
    {
        if (targetAnimation->get_Item(LandInPlaceClip())->get_normalizedTime() < 1)
            return;
        targetAnimation->Play(IdleClip(1));
        ShowState(IdleClip(1));
        return;
    }
    if (airborne)
    {
        if (!grounded)
        {
            targetAnimation->Play(AirborneClip());
            ShowState(AirborneClip());
            return;
        }
        // First grounded frame after a flight. Clearing airborne below makes the landing start
        // once; the tests above then let it run on in later frames.
        Ref<System::String> landing = speed > 0 ? LandMovingClip() : LandInPlaceClip();
        targetAnimation->Play(landing);
        ShowState(landing);
        airborne = false;
        return;
    }
    if (speed <= 0)
    {
        // Looping and held idle clips both go on counting as playing, so a new idle is drawn after
        // some other clip has taken over, not at the end of the current one.
        if (targetAnimation->IsPlaying(idleClipNames->get_Item(idleIndex)))
            return;
        // The upper bound is exclusive: a list of 8 names gives positions 0 to 7.
        idleIndex = Random::Range(0, idleClipNames->get_Count());
        Ref<System::String> idle = idleClipNames->get_Item(idleIndex);
        targetAnimation->CrossFade(idle);
        ShowState(idle);
        return;
    }

    const float forward = Vector3::Dot(ownTransform->get_forward(), horizontal);
    const float right = Vector3::Dot(ownTransform->get_right(), horizontal);
    float reference;
    Ref<System::String> clip;
    // Both values are signed speeds along the character's axes, and a tie goes to the sideways
    // clips: forward 3 with right -3 plays the left one.
    if (Mathf::Abs(forward) <= Mathf::Abs(right))
    {
        reference = strafeSpeedReference;
        clip = right <= 0 ? LeftClip() : RightClip();
    }
    else if (forward <= 0)
    {
        // Forward cannot be 0 here, since its size is greater than that of right, so this branch
        // means truly backward.
        reference = backSpeedReference;
        clip = BackwardClip();
    }
    else
    {
        reference = runSpeedReference;
        clip = ForwardClip();
    }
    // Clamped to the reference first: a reference below 1 never reaches the
    // full rate, and a reference of 0 plays at the slowest.
    const float t = Mathf::Clamp(Mathf::Abs(speed / reference), 0.0f, reference);
    // At speed 3 with a reference of 6, t is 0.5 and the rate is 0.25 + 0.75 * 0.5 = 0.625; at
    // speed 6 it is 1.
    targetAnimation->get_Item(clip)->set_speed(Mathf::Lerp(0.25f, 1, t));
    if (clip == ForwardClip() &&
        (targetAnimation->IsPlaying(LandMovingClip()) || targetAnimation->IsPlaying(IdleClip(1))))
        targetAnimation->Play(clip);
    else
        targetAnimation->CrossFade(clip);
    ShowState(clip);
}

void WalkAnimationDriver::ShowState(Ref<System::String> clipName)
{
    if (stateLabel)
        stateLabel->SetText(clipName);
}

// Stops Update and with it the clip choice, but a direct call to SelectClip still works.
void WalkAnimationDriver::DisableAnimation() { set_enabled(false); }
} // namespace Game

KELTO_REGISTER_CLASS(Game::WalkAnimationDriver, "Assembly-CSharp", "Game", "WalkAnimationDriver") {}
