/*
 * Watches the walk scene and logs its changes as text lines, which the frame test compares
 * exactly, in order and to two decimals. Update keeps the previous frame's values in fields and
 * compares them with the current ones, so a steady walk adds no lines. A label change picks the
 * clip to measure, and later updates derive its playback rate from how far its time advances.
 * LogDolly reports the camera when a pinch ends and once at a fixed frame.
 */
#include "Game/SceneControls/Tests/WalkProbe.h"

#include "ScriptingApi/Animation/Animation.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/Bounds.h"
#include "ScriptingApi/Physics/CharacterController.h"
#include "ScriptingApi/Physics/Collider.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>
#include <cstdio>

namespace Game::Tests
{
using namespace KeltoEngine;

namespace
{
Ref<System::String> Fixed(float value)
{
    char text[32];
    // Adding 0.0 turns a negative zero positive, so it prints as 0.00 and not -0.00.
    std::snprintf(text, sizeof(text), "%.2f", double(value) + 0.0);
    return System::String::New(text);
}

bool IsMovingClip(const Ref<System::String>& clip)
{
    return clip == WalkAnimationDriver::ForwardClip() || clip == WalkAnimationDriver::BackwardClip() ||
           clip == WalkAnimationDriver::RightClip() || clip == WalkAnimationDriver::LeftClip();
}
} // namespace

void WalkProbe::Update()
{
    Ref<Transform> body = walker->get_transform();
    if (walker->walking != wasWalking)
    {
        wasWalking = walker->walking;
        const Vector3 at = body->get_position();
        const Vector3 target = walker->walkTarget;
        if (wasWalking)
            Debug::Log("WalkProbe: walking from "_s + Fixed(at.x) + ", "_s + Fixed(at.z) + " to "_s + Fixed(target.x) +
                       ", "_s + Fixed(target.z));
        else
            Debug::Log("WalkProbe: arrived "_s + Fixed(std::hypot(target.x - at.x, target.z - at.z)) +
                       " from the target"_s);
    }

    Vector3 velocity = walker->controller->get_velocity();
    velocity.y = 0;
    // Read before the shift: with 1 and 2 stored and 3 measured now, this is 1, and 2 and 3 are
    // kept.
    const float speedRead = speedBefore;
    speedBefore = lastSpeed;
    lastSpeed = velocity.get_magnitude();

    // A clip started this frame advances from the next animation pass on.
    if (measuredClip)
    {
        const float time = driver->targetAnimation->get_Item(measuredClip)->get_time();
        if (measuredTime >= 0)
        {
            const float rate = (time - measuredTime) / Time::get_deltaTime();
            // Compared with the last logged rate, not the last frame's, so a slow drift is still
            // logged once it adds up to more than 0.05.
            if (std::fabs(rate - loggedRate) > 0.05f)
            {
                loggedRate = rate;
                Debug::Log("WalkProbe: "_s + measuredClip + " plays at rate "_s + Fixed(rate) + " for speed "_s +
                           Fixed(speedRead));
            }
        }
        measuredTime = time;
    }
    if (!(label->labelText == shown))
    {
        shown = label->labelText;
        Debug::Log("WalkProbe: label "_s + shown);
        // Skips the object's name and the " : " after it: for "Walker : Idle3", 6 + 3 = 9 leaves
        // "Idle3".
        Ref<System::String> clip = shown->Substring(walker->get_gameObject()->get_name()->get_Length() + 3);
        measuredClip = IsMovingClip(clip) ? clip : nullptr;
        // No sample yet: the next update only stores the clip's time, and the one after gives the
        // first rate.
        measuredTime = -1;
        loggedRate = 0;
    }

    const bool pinching = walker->gestureState == TouchWalkState::Pinching;
    if (wasPinching && !pinching)
        LogDolly("after the pinch");
    wasPinching = pinching;
    if (Time::get_frameCount() == 215)
        LogDolly("settled");
}

void WalkProbe::LogDolly(const char* when)
{
    const float face = wall->GetComponent<Collider>()->get_bounds().get_max().z;
    // Measured along world z from the wall's highest z, so a negative value means the camera has
    // passed that face.
    const float inFront = dolly->get_transform()->get_position().z - face;
    Debug::Log("WalkProbe: "_s + System::String::New(when) + ": dolly "_s + Fixed(dolly->dolly) + " allowed "_s +
               Fixed(dolly->allowedDolly) + " applied "_s + Fixed(dolly->appliedDolly) + ", "_s + Fixed(inFront) +
               " in front of the wall"_s);
}
} // namespace Game::Tests

KELTO_REGISTER_CLASS(Game::Tests::WalkProbe, "Assembly-CSharp", "Game.Tests", "WalkProbe") {}
