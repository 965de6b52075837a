/*
 * Advances one axis by a frame, turning key, mouse or joystick readings of the input manager into
 * value and rawValue. Step picks the routine by type and wraps it in the inversion. Joystick and
 * mouse axes are computed afresh each time, while key axes move on from the previous value, so
 * that value must survive between frames.
 */
#include "Runtime/Managers/InputAxis.h"

#include "Runtime/Managers/InputManager.h"

#include <algorithm>

namespace
{
// The second test catches a key pressed and released within one frame, which is no longer held but
// still counts for that frame.
bool IsHeld(const InputManager& input, int32_t code)
{
    return input.GetKeysHeld().Test(code) || input.GetKeysDown().Test(code);
}
} // namespace

bool InputAxis::IsAnyButtonHeld(const InputManager& input) const
{
    return IsHeld(input, positiveButton) || IsHeld(input, negativeButton) || IsHeld(input, altPositiveButton) ||
           IsHeld(input, altNegativeButton);
}

void InputAxis::Step(const InputManager& input, float dt)
{
    // Leaves before the inversion: rawValue is negated below without being restored first, so an
    // axis that no routine rewrites would change sign every frame.
    if (type != kKeyOrButton && type != kMouseMovement && type != kJoystickAxis)
        return;
    // The stored value is the reported one: undo the last step's inversion.
    if (invert)
        value = -value;
    switch (type)
    {
    case kJoystickAxis:
        StepJoystick(input);
        break;
    case kMouseMovement:
        StepMouse(input);
        break;
    default:
        StepKeys(input, dt);
        break;
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::StepJoystick(const InputManager& input)
{
    const float reading = input.GetJoystickAxis(joyNum, axis);
    rawValue = reading;
    const float scaled = sensitivity * reading;
    // With dead 0.19 and sensitivity 1, a reading of 0.6 gives (0.6 - 0.19) / 0.81, about 0.51,
    // and 0.1 gives 0. Rescaling makes the value start from 0 at the edge of the dead zone instead
    // of jumping to 0.19.
    if (scaled > 1.0f)
        value = 1.0f;
    else if (scaled < -1.0f)
        value = -1.0f;
    else if (-dead < scaled && scaled < dead)
        value = 0.0f;
    // Outside the dead zone the rest of the range maps onto (0, 1].
    else if (scaled > 0.0f)
        value = (scaled - dead) / (1.0f - dead);
    else
        value = -((-scaled - dead) / (1.0f - dead));
}

void InputAxis::StepMouse(const InputManager& input)
{
    float movement;
    switch (axis)
    {
    case 0:
        movement = input.GetMouseMotion().x;
        break;
    case 1:
        movement = input.GetMouseMotion().y;
        break;
    case 3:
        movement = input.GetMouseScrollDelta().x;
        break;
    // Axis 2, used by the default "Mouse ScrollWheel" axis, arrives here.
    default:
        movement = input.GetMouseScrollDelta().y;
        break;
    }
    rawValue = movement;
    value = sensitivity * movement;
}

void InputAxis::StepKeys(const InputManager& input, float dt)
{
    const bool positive = IsHeld(input, positiveButton) || IsHeld(input, altPositiveButton);
    const bool negative = IsHeld(input, negativeButton) || IsHeld(input, altNegativeButton);
    rawValue = 0.0f;
    // Opposite keys freeze the value where it is, without gravity, while rawValue reads 0.
    if (positive && negative)
        return;
    if (positive)
    {
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            // From -0.5 with sensitivity and gravity 3 and dt 0.1, this gives -0.2 and the pull
            // below then gives 0.1.
            value += dt * sensitivity;
            // Still on the other side: gravity pulls towards 0 as well.
            if (value < 0.0f)
                value += dt * gravity;
        }
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= dt * sensitivity;
            if (value > 0.0f)
                value -= dt * gravity;
        }
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else
        ApplyGravity(dt);
}

void InputAxis::ApplyGravity(float dt)
{
    if (gravity == 0.0f)
        return;
    if (value > 0.0f)
    {
        // A step larger than what is left stops at 0: 0.1 less 0.3 would otherwise swing to -0.2.
        value -= gravity * dt;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += gravity * dt;
        if (value > 0.0f)
            value = 0.0f;
    }
}
