#pragma once
// InputAxis: one virtual axis of the input manager, a named mapping from keys,
// mouse movement or a joystick axis to a value. Key axes move towards their
// target at `sensitivity` units per second and fall back at `gravity`; key and
// joystick values stay within [-1, 1]; mouse values are not clamped. Several
// axes may share a name: queries by name take the value of largest magnitude.
//
// Stored in "mainData" as part of the input manager (type "InputAxis",
// version 3); buttons are stored by key name and held by key code. `value` and
// `rawValue` are runtime state, never stored.
//
// Thread: main thread only.

#include "Runtime/Managers/KeyNames.h"

#include <cstdint>
#include <string>

class InputManager;

struct InputAxis
{
    static constexpr const char* kTypeName = "InputAxis";
    static constexpr bool kMightContainPPtr = false;
    // Seven string counts, three floats, two bools and their padding, three ints.
    static constexpr size_t kMinStreamSize = 56;

    enum Type : int32_t
    {
        kKeyOrButton = 0,
        kMouseMovement = 1,
        kJoystickAxis = 2,
    };

    std::string m_Name;
    std::string descriptiveName;         // display text only
    std::string descriptiveNegativeName; // display text only
    int32_t positiveButton = 0;          // key codes; 0 = none
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    int32_t joyNum = 0; // 0: all joysticks combined, 1..11: one joystick
    int32_t type = kKeyOrButton;
    float value = 0.0f;    // smoothed value, already inverted when `invert` is set
    float rawValue = 0.0f; // unsmoothed reading of the last step
    int32_t axis = 0;      // which mouse or joystick axis
    float gravity = 0.0f;  // units per second back to 0 (key axes)
    float dead = 0.001f;   // joystick dead zone
    float sensitivity = 0.1f; // key axes: units per second; mouse and joystick: factor
    bool snap = false;     // key axes: jump to 0 when the opposite direction is pressed
    bool invert = false;   // negate the reported values

    // One frame of the axis; dt is the frame's delta in seconds. Axes of an
    // unknown type do not change.
    void Step(const InputManager& input, float dt);
    // What raw queries report: rawValue for key axes, else value.
    float GetRawReading() const { return type == kKeyOrButton ? rawValue : value; }
    // Whether one of the four buttons is down now or went down this frame.
    bool IsAnyButtonHeld(const InputManager& input) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void StepJoystick(const InputManager& input);
    void StepMouse(const InputManager& input);
    void StepKeys(const InputManager& input, float dt);
    void ApplyGravity(float dt);
};

template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // Meta flag of the fields the settings window shows; the player does not
    // interpret it.
    constexpr uint32_t kMetaSetting = 0x800;
    constexpr bool kReading = TransferFunction::IsReading();
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");

    // Buttons are stored by name: a code without a name is written as "", a
    // name that no key has reads as 0 (no key).
    int32_t* const buttons[] = {&negativeButton, &positiveButton, &altNegativeButton, &altPositiveButton};
    const char* const buttonFields[] = {"negativeButton", "positiveButton", "altNegativeButton", "altPositiveButton"};
    for (int i = 0; i < 4; ++i)
    {
        std::string name;
        if constexpr (!kReading)
            name = KeyCodeToKeyName(*buttons[i]);
        transfer.Transfer(name, buttonFields[i], kMetaSetting);
        if constexpr (kReading)
            *buttons[i] = StringToKeyCode(name);
    }

    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity", kMetaSetting);
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type", kMetaSetting);
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}
