#pragma once
// Game.KeyInputController: the game's one source of keyboard and pad input,
// a behaviour on a game object of its own that survives scene loads. Each
// Update rebuilds, from the keys Input reports this frame:
// - buttonMask, one bit per game action (see ReadKeys in the .cpp);
// - keyAimDelta, a speed that ramps up while arrow keys stay held;
// and on request two stick deltas from the stick offsets.
//
// The stick offsets and times, the stick-held flags, deviceAvailable,
// deviceCount and inputMode are inputs for a device layer that does not
// exist here: nothing in the game writes them, so they keep their initial
// values unless a caller sets them.
//
// One live controller at a time (instance); a second one destroys its own
// game object when it wakes. Main thread only; buttonMask holds from this
// controller's Update to the next, so a script updated before it reads the
// previous frame's values.

#include "ScriptingApi/Core/ScriptBehaviour.h"
#include "ScriptingApi/Math/Vector2.h"

#include "Platform/Aotrun/Managed.h"

namespace Game
{
using namespace Aotrun;

class KeyInputController : public KeltoEngine::ScriptBehaviour
{
    KELTO_MANAGED_CLASS(KeyInputController, KeltoEngine::ScriptBehaviour)

    // The class-name text: the component name AddComponent takes and the
    // game object's first name.
    static constexpr const char* kClassName = "KeyInputController";

    // Action bits of buttonMask.
    KELTO_CONSTANT(public, int32_t, Up, 1);
    KELTO_CONSTANT(public, int32_t, Down, 2);
    KELTO_CONSTANT(public, int32_t, Left, 4);
    KELTO_CONSTANT(public, int32_t, Right, 8);
    KELTO_CONSTANT(public, int32_t, Menu, 16);
    KELTO_CONSTANT(public, int32_t, Pause, 32);
    KELTO_CONSTANT(public, int32_t, Return, 64);
    KELTO_CONSTANT(public, int32_t, LeftShift, 128);
    KELTO_CONSTANT(public, int32_t, RightShift, 256);
    KELTO_CONSTANT(public, int32_t, ActionC, 512);
    KELTO_CONSTANT(public, int32_t, ActionA, 1024);
    KELTO_CONSTANT(public, int32_t, ActionB, 2048);
    KELTO_CONSTANT(public, int32_t, ActionD, 4096);

    // 1: key navigation; other values only pick the status text.
    KELTO_FIELD(public, int32_t, inputMode);
    KELTO_FIELD(public, bool, deviceAvailable);
    KELTO_FIELD(public, Ref<System::String>, statusText);
    // The keys seen this frame, for debugging only.
    KELTO_FIELD(public, Ref<System::String>, pressedKeyNames);
    KELTO_FIELD(public, int32_t, deviceCount);
    KELTO_FIELD(public, KeltoEngine::Vector2, leftStickOffset);
    KELTO_FIELD(public, KeltoEngine::Vector2, rightStickOffset);
    KELTO_FIELD(public, bool, leftStickHeld);
    KELTO_FIELD(public, bool, rightStickHeld);
    KELTO_FIELD(public, int32_t, buttonMask);
    // Direction bits kept from frame to frame: a reversal restarts the ramp.
    KELTO_FIELD(public, int32_t, latchedDirections);
    KELTO_FIELD(public, float, keyRampTime);
    KELTO_FIELD(public, float, keyHoldTime);
    KELTO_FIELD(public, float, stickRampTime);
    KELTO_FIELD(public, float, leftStickTime);
    KELTO_FIELD(public, float, rightStickTime);
    KELTO_FIELD(public, float, minKeySpeed);
    KELTO_FIELD(public, float, maxKeySpeed);
    // Both components always equal.
    KELTO_FIELD(public, KeltoEngine::Vector2, keyAimDelta);
    KELTO_FIELD(public, float, stickDivisorX);
    KELTO_FIELD(public, float, stickDivisorY);
    KELTO_FIELD(public, float, stickStartDivisor);
    KELTO_FIELD(public, KeltoEngine::Vector2, stickDeadZone);
    // 1: the adaptive stick mapping; other values the timed one.
    KELTO_FIELD(public, int32_t, stickMode);
    KELTO_FIELD(public, float, statusDuration);
    KELTO_FIELD(public, float, statusHideTime);

    struct StaticFields
    {
        KELTO_STATIC_FIELDS
        KELTO_FIELD(public, Ref<KeyInputController>, instance);
    };
    KELTO_STATICS(StaticFields)

    // A new game object with the controller added by class name; its Awake
    // has set instance (or destroyed the object) when this returns.
    KELTO_METHOD(public_static, Ref<KeltoEngine::GameObject>, CreateInstance, ());

    // On an editor platform (0, 7) always; elsewhere only with inputMode 1.
    KELTO_METHOD(public, bool, IsKeyNavigationActive, ());
    // Any of bits set in this frame's mask.
    KELTO_METHOD(public, bool, IsButtonDown, (int32_t bits));
    KELTO_METHOD(public, bool, IsAnyDirectionLatched, ());
    KELTO_METHOD(public, bool, IsStickHeld, ());
    KELTO_METHOD(public, KeltoEngine::Vector2, GetLeftStickDelta, ());
    KELTO_METHOD(public, KeltoEngine::Vector2, GetRightStickDelta, ());

    // The frame's work of Update: ReadKeys, then UpdateKeyAim.
    KELTO_METHOD(public, void, PollInput, ());
    KELTO_METHOD(public, void, ReadKeys, ());
    KELTO_METHOD(public, void, UpdateKeyAim, ());
    KELTO_METHOD(public, void, ComposeStatus, ());

    KELTO_METHOD(public, int32_t, GetInputMode, ());
    KELTO_METHOD(public, void, SetInputMode, (int32_t value));
    KELTO_METHOD(public, bool, GetDeviceAvailable, ());
    KELTO_METHOD(public, void, SetDeviceAvailable, (bool value));
    KELTO_METHOD(public, int32_t, GetButtonMask, ());
    KELTO_METHOD(public, void, SetButtonMask, (int32_t value));
    KELTO_METHOD(public, float, GetMinKeySpeed, ());
    KELTO_METHOD(public, void, SetMinKeySpeed, (float value));
    KELTO_METHOD(public, float, GetMaxKeySpeed, ());
    KELTO_METHOD(public, void, SetMaxKeySpeed, (float value));
    KELTO_METHOD(public, KeltoEngine::Vector2, GetKeyAimDelta, ());
    KELTO_METHOD(public, void, SetKeyAimDelta, (KeltoEngine::Vector2 value));
    KELTO_METHOD(public, float, GetStickDivisorX, ());
    KELTO_METHOD(public, void, SetStickDivisorX, (float value));
    KELTO_METHOD(public, float, GetStickDivisorY, ());
    KELTO_METHOD(public, void, SetStickDivisorY, (float value));
    KELTO_METHOD(public, float, GetStickStartDivisor, ());
    KELTO_METHOD(public, void, SetStickStartDivisor, (float value));
    KELTO_METHOD(public, KeltoEngine::Vector2, GetStickDeadZone, ());
    KELTO_METHOD(public, void, SetStickDeadZone, (KeltoEngine::Vector2 value));
    KELTO_METHOD(public, int32_t, GetStickMode, ());
    KELTO_METHOD(public, void, SetStickMode, (int32_t value));

    void ctor();

private:
    void Awake();
    void Update();
    // One axis of UpdateKeyAim: first and second are the pair's bits,
    // keepMask the other axis's bits.
    void StepAxis(int32_t first, int32_t second, int32_t keepMask);
    void HoldDirection(int32_t bit, int32_t opposite);
    KeltoEngine::Vector2 StickDelta(KeltoEngine::Vector2 offset, float time);
};
} // namespace Game
