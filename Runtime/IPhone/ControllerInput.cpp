/*
 * Passes controller axes and key states to the input manager, which is looked up afresh on each
 * call.
 */
#include "Runtime/IPhone/ControllerInput.h"

#include "Runtime/Managers/InputManager.h"

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManager())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetInputKeyState(int32_t key, bool down)
{
    if (InputManager* input = GetInputManager())
        input->ReportKey(key, down);
}
