/*
 * Turns keys into a per-frame action mask and a ramped aim speed, and turns stored stick offsets
 * into deltas when asked. Update runs PollInput, where ReadKeys must come first because
 * UpdateKeyAim takes the held directions from the fresh buttonMask. latchedDirections and
 * keyHoldTime carry the ramp from one frame to the next. The stick getters do not depend on that
 * pass: they compute from the offsets, times and tuning values at the moment of the call.
 */
#include "Game/Toolkit/KeyInputController.h"

#include "ScriptingApi/Core/Application.h"
#include "ScriptingApi/Core/Debug.h"
#include "ScriptingApi/Core/GameObject.h"
#include "ScriptingApi/Core/Time.h"
#include "ScriptingApi/Input/Input.h"
#include "ScriptingApi/Math/Mathf.h"

#include "Platform/Aotrun/ClassBuilder.h"

#include <cmath>

namespace Game
{
using KeltoEngine::Debug;
using KeltoEngine::Input;
using KeltoEngine::Mathf;
using KeltoEngine::Vector2;

// Named, not anonymous: jumbo batches share one anonymous namespace.
namespace KeyIn
{
// Key codes of the engine's key table.
constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyPause = 19;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kKeyC = 99;
constexpr int32_t kKeyE = 101;
constexpr int32_t kKeyR = 114;
constexpr int32_t kKeyX = 120;
constexpr int32_t kKeyUp = 273;
constexpr int32_t kKeyDown = 274;
constexpr int32_t kKeyRight = 275;
constexpr int32_t kKeyLeft = 276;
constexpr int32_t kKeyRightShift = 303;
constexpr int32_t kKeyLeftShift = 304;
constexpr int32_t kKeyMenu = 319;

// The named keys A to D: a pad's four face buttons (A, B, X, Y) under the
// input manager's key names, as the shell reports a game controller.
Ref<System::String> NamedKeyA() { return "joystick button 14"_s; }
Ref<System::String> NamedKeyB() { return "joystick button 13"_s; }
Ref<System::String> NamedKeyC() { return "joystick button 15"_s; }
Ref<System::String> NamedKeyD() { return "joystick button 12"_s; }

constexpr const char* kNoKeyText = "(none)";
constexpr const char* kEscapeText = "[escape]";

// Up, Down, Left and Right of the header, 15 together; it has to change with those constants.
constexpr int32_t kDirectionBits = 1 | 2 | 4 | 8;

bool Held(int32_t key) { return Input::GetKey(key); }
bool Pressed(int32_t key) { return Input::GetKeyDown(key); }
bool HeldNamed(Ref<System::String> name) { return Input::GetKey(name); }
bool PressedNamed(Ref<System::String> name) { return Input::GetKeyDown(name); }

// Dead zone then divisor on one axis.
float MapAxis(float value, float zone, float divisor)
{
    // Subtracting the zone lets the output grow from 0 at its edge instead of jumping. With zone
    // 16 and divisor 10, a value of 36 gives 2, -36 gives -2 and 10 gives 0.
    if (value >= zone)
        return (value - zone) / divisor;
    if (value <= -zone)
        return (value + zone) / divisor;
    return 0;
}
} // namespace KeyIn

void KeyInputController::ctor()
{
    // UpdateKeyAim divides by this, so it must stay above 0.
    keyRampTime = 0.3f;
    stickRampTime = 0.3f;
    minKeySpeed = 1.0f;
    maxKeySpeed = 12.0f;
    stickDivisorX = 10.0f;
    stickDivisorY = 15.0f;
    stickStartDivisor = 20.0f;
    stickDeadZone = Vector2(16, 16);
    statusDuration = 2.0f;
}

Ref<KeltoEngine::GameObject> KeyInputController::CreateInstance()
{
    Ref<KeltoEngine::GameObject> object = New<KeltoEngine::GameObject>(System::String::New(kClassName));
    // The component is named by text, so kClassName has to stay in step with the name registered
    // at the end of the file.
    object->AddComponent(System::String::New(kClassName));
    if (Debug::get_isDebugBuild())
        Debug::Log("KeyInputController: created"_s);
    return object;
}

void KeyInputController::Awake()
{
    if (Statics().instance)
    {
        // Destroys the whole game object, along with whatever else is attached to it. The return
        // below keeps instance pointing at the first controller.
        KeltoEngine::Object::Destroy(get_gameObject());
        if (Debug::get_isDebugBuild())
            Debug::Log("KeyInputController: one is already live; this one is destroyed"_s);
        return;
    }
    Statics().instance = this;
    get_gameObject()->set_name(GetType()->ToString());
    KeltoEngine::Object::DontDestroyOnLoad(this);
    if (Debug::get_isDebugBuild())
        Debug::Log("KeyInputController: live"_s);
    ComposeStatus();
}

void KeyInputController::Update() { PollInput(); }

void KeyInputController::PollInput()
{
    ReadKeys();
    UpdateKeyAim();
}

void KeyInputController::ReadKeys()
{
    // Cleared before the early return, so that released keys drop out of the mask.
    buttonMask = 0;
    if (!Input::get_anyKey())
    {
        // With nothing held the ramp is forgotten, and the next arrow press starts again from the
        // slow end.
        latchedDirections = 0;
        keyHoldTime = 0;
        pressedKeyNames = System::String::New(KeyIn::kNoKeyText);
        return;
    }
    pressedKeyNames = ""_s;
    // Rows read with Held (the arrows and ActionA) stay set for as long as the key is down. Rows
    // read with Pressed are set only in the frame the key goes down, so a caller sees them once
    // per press.
    struct Row
    {
        int32_t bit;
        bool down;
        const char* name;
    };
    // In this order; the left arrow comes first, so appending to the empty
    // text is the same as replacing it.
    const Row rows[] = {
        {Left, KeyIn::Held(KeyIn::kKeyLeft), "[left]"},
        {Right, KeyIn::Held(KeyIn::kKeyRight), "[right]"},
        {Up, KeyIn::Held(KeyIn::kKeyUp), "[up]"},
        {Down, KeyIn::Held(KeyIn::kKeyDown), "[down]"},
        {ActionA, KeyIn::HeldNamed(KeyIn::NamedKeyA()) || KeyIn::Held(KeyIn::kKeyX), "[x]"},
        {ActionB, KeyIn::PressedNamed(KeyIn::NamedKeyB()) || KeyIn::Pressed(KeyIn::kKeyE), "[e]"},
        {ActionC, KeyIn::PressedNamed(KeyIn::NamedKeyC()) || KeyIn::Pressed(KeyIn::kKeyC), "[c]"},
        {ActionD, KeyIn::PressedNamed(KeyIn::NamedKeyD()) || KeyIn::Pressed(KeyIn::kKeyR), "[r]"},
        {LeftShift, KeyIn::Pressed(KeyIn::kKeyLeftShift), "[left shift]"},
        {RightShift, KeyIn::Pressed(KeyIn::kKeyRightShift), "[right shift]"},
        {Pause, KeyIn::Pressed(KeyIn::kKeyPause) || KeyIn::Pressed(KeyIn::kKeyEscape), "[pause]"},
        {Return, KeyIn::Pressed(KeyIn::kKeyReturn), "[return]"},
        {Menu, KeyIn::Pressed(KeyIn::kKeyMenu), "[menu]"},
    };
    // Keys held together add up: Left and Up give the mask 4 | 1 = 5 and the text "[left][up]".
    for (const Row& row : rows)
    {
        if (!row.down)
            continue;
        buttonMask |= row.bit;
        pressedKeyNames = pressedKeyNames + System::String::New(row.name);
    }
    // Escape shares the Pause bit with the pause key; only the text tells them apart, and it
    // replaces all names gathered so far.
    if (KeyIn::Pressed(KeyIn::kKeyEscape))
        pressedKeyNames = System::String::New(KeyIn::kEscapeText);
}

// Adds frame time while a direction goes on and starts over when its opposite was latched. After
// 0.2 seconds of Left, a switch to Right swaps the latch and sets the time to 0, and counting
// resumes in the next frame.
void KeyInputController::HoldDirection(int32_t bit, int32_t opposite)
{
    if ((latchedDirections & opposite) != 0)
    {
        // A reversal restarts the ramp.
        latchedDirections ^= opposite;
        latchedDirections |= bit;
        keyHoldTime = 0;
    }
    else
    {
        latchedDirections |= bit;
        keyHoldTime += KeltoEngine::Time::get_deltaTime();
    }
}

// When both keys of a pair are held, first wins, so Left beats Right and Up beats Down. When
// neither is held, only this axis's latch bits are dropped. The ramp time stays, because
// UpdateKeyAim gets here only with some direction held, which must then be on the other axis.
void KeyInputController::StepAxis(int32_t first, int32_t second, int32_t keepMask)
{
    if ((buttonMask & first) != 0)
        HoldDirection(first, second);
    else if ((buttonMask & second) == 0)
        latchedDirections &= keepMask;
    else
        HoldDirection(second, first);
}

void KeyInputController::UpdateKeyAim()
{
    if ((buttonMask & KeyIn::kDirectionBits) == 0)
    {
        keyAimDelta = Vector2(0, 0);
        keyHoldTime = 0;
        return;
    }
    // Each held axis adds the frame time: two axes ramp twice as fast.
    StepAxis(Left, Right, Up | Down);
    // Runs after the horizontal step on the same keyHoldTime, so a vertical reversal also discards
    // the time that step has just added.
    StepAxis(Up, Down, Left | Right);
    if (keyHoldTime > keyRampTime)
        keyHoldTime = keyRampTime;
    // The clamp above keeps the ratio at 1 or less. With the defaults, 0.15 of 0.3 seconds is
    // halfway from 1 to 12, a speed of 6.5.
    const float speed = Mathf::Lerp(minKeySpeed, maxKeySpeed, keyHoldTime / keyRampTime);
    // Holds the speed without a sign; which way to aim has to be read from the direction bits in
    // buttonMask.
    keyAimDelta = Vector2(speed, speed);
}

// Picks a dead zone and one divisor per axis, then lets MapAxis apply them. The left and right
// sticks share the mode and tuning and differ only in the offset and time passed in.
Vector2 KeyInputController::StickDelta(Vector2 offset, float time)
{
    Vector2 zone;
    float dx;
    float dy;
    if (stickMode == 1)
    {
        // A larger offset divides by less: the further, the faster.
        zone = Vector2(1, 1);
        // An offset of 90 is halfway, so the divisor is 1.25 and the result (90 - 1) / 1.25 =
        // 71.2. At 180 the divisor is 0.5 and the result 358.
        dx = Mathf::Lerp(2.0f, 0.5f, std::fabs(offset.x) / 180.0f);
        dy = Mathf::Lerp(2.0f, 0.5f, std::fabs(offset.y) / 180.0f);
    }
    else
    {
        zone = stickDeadZone;
        if (time < stickRampTime)
        {
            // With the defaults the horizontal divisor runs from 20 to 30 during the ramp, and the
            // vertical one is half as large again. An offset of 66 at half the ramp gives (66 -
            // 16) / 25 = 2; once the ramp is over, the divisor 10 gives 5.
            dx = Mathf::Lerp(stickStartDivisor, stickStartDivisor + stickDivisorX, time / stickRampTime);
            dy = dx + dx / 2;
        }
        else
        {
            dx = stickDivisorX;
            dy = stickDivisorY;
        }
    }
    if (!(offset != Vector2(0, 0)))
        return Vector2(0, 0);
    // The vertical delta is the negated displacement: a stick pushed up aims
    // with a negative delta, as the player controller expects.
    return Vector2(KeyIn::MapAxis(offset.x, zone.x, dx), -KeyIn::MapAxis(offset.y, zone.y, dy));
}

Vector2 KeyInputController::GetLeftStickDelta() { return StickDelta(leftStickOffset, leftStickTime); }
Vector2 KeyInputController::GetRightStickDelta() { return StickDelta(rightStickOffset, rightStickTime); }

bool KeyInputController::IsKeyNavigationActive()
{
    const int32_t platform = KeltoEngine::Application::get_platform();
    return platform == 0 || platform == 7 || inputMode == 1;
}

// One shared bit is enough: asking for Left | Right (12) while only Left (4) is held leaves 4, so
// the answer is true.
bool KeyInputController::IsButtonDown(int32_t bits) { return (bits & buttonMask) > 0; }
bool KeyInputController::IsAnyDirectionLatched() { return latchedDirections > 0; }
bool KeyInputController::IsStickHeld() { return leftStickHeld || rightStickHeld; }

void KeyInputController::ComposeStatus()
{
    switch (inputMode)
    {
    case 1: statusText = "Key navigation: device "_s + deviceAvailable + ", "_s + deviceCount + " connected"_s; break;
    case 2: statusText = "Pad input: device "_s + deviceAvailable + ", "_s + deviceCount + " connected"_s; break;
    case 0: statusText = "Touch input: device "_s + deviceAvailable + ", "_s + deviceCount + " connected"_s; break;
    default: statusText = "Unknown input mode: device "_s + deviceAvailable; break;
    }
    // A point on the real-time clock, not a remaining time: composed at 10 seconds with a duration
    // of 2, it holds 12. Each call moves it on.
    statusHideTime = KeltoEngine::Time::get_realtimeSinceStartup() + statusDuration;
    if (Debug::get_isDebugBuild())
        Debug::Log(statusText);
}

int32_t KeyInputController::GetInputMode() { return inputMode; }
// Only stores the value. IsKeyNavigationActive follows at its next call, but statusText keeps the
// old mode until ComposeStatus runs again.
void KeyInputController::SetInputMode(int32_t value) { inputMode = value; }
bool KeyInputController::GetDeviceAvailable() { return deviceAvailable; }
void KeyInputController::SetDeviceAvailable(bool value) { deviceAvailable = value; }
int32_t KeyInputController::GetButtonMask() { return buttonMask; }
// A mask set from outside lasts until the next ReadKeys, which rebuilds it from zero.
void KeyInputController::SetButtonMask(int32_t value) { buttonMask = value; }
float KeyInputController::GetMinKeySpeed() { return minKeySpeed; }
void KeyInputController::SetMinKeySpeed(float value) { minKeySpeed = value; }
float KeyInputController::GetMaxKeySpeed() { return maxKeySpeed; }
void KeyInputController::SetMaxKeySpeed(float value) { maxKeySpeed = value; }
Vector2 KeyInputController::GetKeyAimDelta() { return keyAimDelta; }
// The next UpdateKeyAim overwrites this value, whether or not an arrow key is held.
void KeyInputController::SetKeyAimDelta(Vector2 value) { keyAimDelta = value; }
float KeyInputController::GetStickDivisorX() { return stickDivisorX; }
void KeyInputController::SetStickDivisorX(float value) { stickDivisorX = value; }
float KeyInputController::GetStickDivisorY() { return stickDivisorY; }
void KeyInputController::SetStickDivisorY(float value) { stickDivisorY = value; }
float KeyInputController::GetStickStartDivisor() { return stickStartDivisor; }
void KeyInputController::SetStickStartDivisor(float value) { stickStartDivisor = value; }
Vector2 KeyInputController::GetStickDeadZone() { return stickDeadZone; }
void KeyInputController::SetStickDeadZone(Vector2 value) { stickDeadZone = value; }
int32_t KeyInputController::GetStickMode() { return stickMode; }
void KeyInputController::SetStickMode(int32_t value) { stickMode = value; }
} // namespace Game

KELTO_REGISTER_CLASS(Game::KeyInputController, "Assembly-CSharp", "Game", "KeyInputController") {}
