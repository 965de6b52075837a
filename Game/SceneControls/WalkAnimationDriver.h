#pragma once
// Game.WalkAnimationDriver: picks the clip a walking character's legacy
// animation plays from its character controller's velocity, every frame:
// one of eight idle clips at rest, a forward, backward or sideways clip
// whose playback rate follows the speed, an airborne clip and two landing
// clips. Each clip it starts is shown on the object's WorldAnchoredLabel
// when there is one.
//
// The walkers write their walk speed into runSpeedReference at their start.
// The scene gives targetAnimation (holding every clip named below) and a
// character controller on the same object. Main thread only.

#include "ScriptingApi/Core/ScriptBehaviour.h"

#include "Platform/Aotrun/List.h"

namespace KeltoEngine
{
class Animation;
class CharacterController;
class Transform;
} // namespace KeltoEngine

namespace Game
{
using namespace Aotrun;

class WorldAnchoredLabel;

class WalkAnimationDriver : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(WalkAnimationDriver, KeltoEngine::ScriptBehaviour)

    KELTO_FIELD(public, Ref<KeltoEngine::Animation>, targetAnimation);
    // Horizontal speeds (units per second) at which the forward, backward
    // and sideways clips play at full rate.
    KELTO_FIELD(public, float, runSpeedReference);
    KELTO_FIELD(public, float, backSpeedReference);
    KELTO_FIELD(public, float, strafeSpeedReference);
    KELTO_FIELD(public, Ref<KeltoEngine::CharacterController>, controller);
    KELTO_FIELD(public, Ref<KeltoEngine::Transform>, ownTransform);
    KELTO_FIELD(public, bool, airborne);
    // Upward speed above which an ungrounded character is airborne.
    KELTO_FIELD(public, int32_t, riseThreshold);
    KELTO_FIELD(public, int32_t, idleIndex);
    // Idle clip 1 first; positions 3 to 7 hold their last frame. A scene may
    // list fewer.
    KELTO_FIELD(public, Ref<System::Collections::Generic::List<System::String>>, idleClipNames);
    // Null when the object has no label.
    KELTO_FIELD(public, Ref<WorldAnchoredLabel>, stateLabel);

    // The clips the character's animation must hold.
    static Ref<System::String> IdleClip(int32_t number); // 1 to 8
    static Ref<System::String> AirborneClip();
    static Ref<System::String> LandInPlaceClip();
    static Ref<System::String> LandMovingClip();
    static Ref<System::String> ForwardClip();
    static Ref<System::String> BackwardClip();
    static Ref<System::String> RightClip();
    static Ref<System::String> LeftClip();

    void ctor();
    void Start();
    KELTO_METHOD(public, void, SelectClip, ());
    KELTO_METHOD(public_virtual, void, ShowState, (Ref<System::String> clipName));
    KELTO_METHOD(public, void, DisableAnimation, ());

private:
    void Update();
};
} // namespace Game
