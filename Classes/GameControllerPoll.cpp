// Game controllers into the engine's joystick axes and keys, once per frame;
// the hardware keyboard's keys into the engine's keys as they change.
#include "Classes/MotionSensors.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/DeviceProfile.h"
#include "Platform/ShellKit/GameController.h"
#include "Platform/ShellKit/HardwareKeyboard.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
struct ControllerLookup
{
    bool lookedUp = false;
    bool available = false; // the controller class exists
};
ControllerLookup s_ControllerLookup;
// Written by the pause handler, read and cleared by the poll: they may run on
// different threads.
std::atomic<uint8_t> s_PauseFlags[kKeltoPausableControllers];

void ReportButton(int joystick, int button, bool pressed)
{
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    EngineSetKeyState(EngineKeyCodeFromName(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    EngineSetKeyState(EngineKeyCodeFromName(name), pressed);
}

void PollController(ShellKit::GameController& controller, int index)
{
    if (!controller.pauseHandler)
        controller.pauseHandler = [](ShellKit::GameController& pressed) { KeltoGameControllerPausePressed(&pressed); };
    const int joystick = index + 1;
    const ShellKit::GamepadState& s = controller.GetState();
    const bool extended = controller.HasExtendedProfile();
    if (extended)
    {
        EngineSetJoystickAxis(joystick, 0, s.leftX);
        EngineSetJoystickAxis(joystick, 1, -s.leftY);
        EngineSetJoystickAxis(joystick, 2, s.rightX);
        EngineSetJoystickAxis(joystick, 3, -s.rightY);
    }
    else
    {
        EngineSetJoystickAxis(joystick, 0, s.dpadX);
        EngineSetJoystickAxis(joystick, 1, -s.dpadY);
    }
    ReportButton(joystick, 4, s.up);
    ReportButton(joystick, 5, s.right);
    ReportButton(joystick, 6, s.down);
    ReportButton(joystick, 7, s.left);
    ReportButton(joystick, 14, s.a);
    ReportButton(joystick, 13, s.b);
    ReportButton(joystick, 12, s.y);
    ReportButton(joystick, 15, s.x);
    ReportButton(joystick, 8, s.leftShoulder);
    ReportButton(joystick, 9, s.rightShoulder);
    if (extended)
    {
        ReportButton(joystick, 10, s.leftTrigger);
        ReportButton(joystick, 11, s.rightTrigger);
    }
    const bool paused = index < kKeltoPausableControllers && s_PauseFlags[index].exchange(0) != 0;
    ReportButton(joystick, 0, paused);
}
} // namespace

void KeltoLoadGameControllerFramework()
{
    // Keys go to the engine as the events arrive, between frames: a key
    // pressed and released within one frame is still seen going down.
    ShellKit::HardwareKeyboard::keyChangedHandler = [](const std::string& name, bool pressed) {
        EngineSetKeyState(EngineKeyCodeFromName(name.c_str()), pressed);
    };
    if (s_ControllerLookup.lookedUp)
        return;
    s_ControllerLookup.lookedUp = true;
    s_ControllerLookup.available = ShellKit::GetDeviceProfile().hasGameControllers;
}

void KeltoGameControllerPausePressed(const void* controller)
{
    const auto& list = ShellKit::GameController::Controllers();
    const auto it = std::find(list.begin(), list.end(), controller);
    const long index = it - list.begin();
    if (it != list.end() && index < kKeltoPausableControllers)
        s_PauseFlags[index].fetch_xor(1);
}

void KeltoPollGameControllers(void)
{
    if (!s_ControllerLookup.available)
        return;
    // A copy: a handler may connect or disconnect controllers.
    const std::vector<ShellKit::GameController*> controllers = ShellKit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        PollController(*controllers[i], static_cast<int>(i));
}

void ResetGameControllerPoll()
{
    ShellKit::HardwareKeyboard::keyChangedHandler = nullptr;
    s_ControllerLookup = ControllerLookup();
    for (auto& flag : s_PauseFlags)
        flag.store(0);
}
