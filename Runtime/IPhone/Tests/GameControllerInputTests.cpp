// A game controller of the SDL2 stand-in (a virtual SDL game controller)
// through the application kit, the shell's poll at the end of the input step
// and the engine's controller entries into the input manager.
#include "Runtime/IPhone/EngineInterface.h"

#include "Runtime/IPhone/Tests/FakeShell.h"
#include "Runtime/IPhone/Tests/TouchInputTestFixture.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/GameController.h"
#include "Platform/ShellKit/SdlInput.h"

#include "Runtime/Managers/InputManager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>

using IPhoneTest::Shell;
using IPhoneTest::TouchInputTest;

namespace
{
// A name that resolves to key code 0 reads as not held, so a false result can also mean the name
// is unknown.
bool IsKeyHeld(const InputManager& input, const char* name)
{
    const int key = EngineKeyCodeFromName(name);
    return key != 0 && input.GetKeysHeld().Test(key);
}

// Sets two keys for each button: one for the numbered joystick and one without a number. Joystick
// 1, button 14 sets both "joystick 1 button 14" and "joystick button 14" to the same state.
void ReportControllerButton(int joystick, int button, bool pressed)
{
    char name[32];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    EngineSetKeyState(EngineKeyCodeFromName(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    EngineSetKeyState(EngineKeyCodeFromName(name), pressed);
}

// The shell's poll for the extended profile, as far as this test needs it:
// the sticks to axes 0-3 with y negated, A, B, Y, X to buttons 14, 13, 12, 15.
void PollControllersLikeTheShell()
{
    const auto& controllers = ShellKit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
    {
        // The engine entries count joysticks from one, so controllers[0] reports as joystick 1.
        const int joystick = static_cast<int>(i) + 1;
        const ShellKit::GamepadState& state = controllers[i]->GetState();
        EngineSetJoystickAxis(joystick, 0, state.leftX);
        // Up is positive in the controller state but negative on the engine's axis, so a fully
        // raised stick, leftY 1, is passed on as -1.
        EngineSetJoystickAxis(joystick, 1, -state.leftY);
        EngineSetJoystickAxis(joystick, 2, state.rightX);
        EngineSetJoystickAxis(joystick, 3, -state.rightY);
        ReportControllerButton(joystick, 14, state.a);
        ReportControllerButton(joystick, 13, state.b);
        ReportControllerButton(joystick, 12, state.y);
        ReportControllerButton(joystick, 15, state.x);
    }
}

class GameControllerInputTest : public TouchInputTest
{
protected:
    // The controller list is reached through static functions and outlives the test's Application.
    // Emptying it here keeps a pad left connected by a failed ASSERT from showing up in the next
    // test.
    void TearDown() override
    {
        ShellKit::GameController::DisconnectAll();
        TouchInputTest::TearDown();
    }
};
} // namespace

TEST_F(GameControllerInputTest, SdlControllerAxesAndButtonsReachTheInputManager)
{
    // No display needed: SDL's dummy video driver carries the events.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    ASSERT_TRUE(ShellKit::StartSdlInput(error)) << error;
    ShellKit::ApplicationDelegate delegate;
    ShellKit::Application app(delegate);
    // The fake shell reaches the engine's joystick entries through this hook, so it has to be set
    // before the first pump.
    Shell().pollGameControllers = &PollControllersLikeTheShell;

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Using the controller enum's own limits as counts lets the SDL_CONTROLLER_ values serve
    // directly as raw axis and button indices below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Kelto test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The virtual setters take an open joystick, while detaching takes the device index, so both
    // are kept.
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ShellKit::PumpSdlInput(app, 1.0);
    ASSERT_EQ(ShellKit::GameController::Controllers().size(), 1u) << "the controller connects";

    // 16384 out of 32767 is about 0.50002, hence the 1e-3 tolerance on the expected 0.5. Nothing
    // reaches the input manager until the pump and NextFrame have run.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32767);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    ShellKit::PumpSdlInput(app, 1.0);
    NextFrame();
    EXPECT_NEAR(m_Input->GetJoystickAxis(1, 0), 0.5f, 1e-3f);
    EXPECT_NEAR(m_Input->GetJoystickAxis(1, 1), -1.0f, 1e-3f) << "up is negative";
    EXPECT_NEAR(m_Input->GetJoystickAxis(1, 2), -1.0f, 1e-3f);
    // Joystick 2 has no pad and must stay at rest, which shows that the values went to joystick 1
    // alone.
    EXPECT_EQ(m_Input->GetJoystickAxis(2, 0), 0.0f);
    EXPECT_TRUE(IsKeyHeld(*m_Input, "joystick 1 button 14"));
    EXPECT_TRUE(IsKeyHeld(*m_Input, "joystick button 14"));
    EXPECT_FALSE(IsKeyHeld(*m_Input, "joystick 1 button 13"));

    // A is released and B pressed within one step, so the next frame must show button 14 in the
    // keys-up set and button 13 held.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    ShellKit::PumpSdlInput(app, 1.0);
    NextFrame();
    EXPECT_FALSE(IsKeyHeld(*m_Input, "joystick 1 button 14"));
    EXPECT_TRUE(m_Input->GetKeysUp().Test(EngineKeyCodeFromName("joystick 1 button 14")));
    EXPECT_TRUE(IsKeyHeld(*m_Input, "joystick 1 button 13"));

    // The pad is closed and detached while the application still exists, because the controller
    // list drops it only when the following pump handles the removal.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    ShellKit::PumpSdlInput(app, 1.0);
    EXPECT_TRUE(ShellKit::GameController::Controllers().empty()) << "the controller disconnects";
}
