// SDL2 events into the application: the mouse is one finger, touch-screen
// fingers are fingers, text input and a few keys go to the first responder,
// every key is also a key of the hardware keyboard, game controllers follow
// SDL's, window focus and close are lifecycle events.
#include "Platform/ShellKit/SdlInput.h"

#include "Platform/ShellKit/Application.h"
#include "Platform/ShellKit/GameController.h"
#include "Platform/ShellKit/HardwareKeyboard.h"
#include "Platform/ShellKit/InputRecorder.h"
#include "Platform/ShellKit/RunLoop.h"
#include "Platform/ShellKit/SdlLibrary.h"
#include "Platform/ShellKit/ShellKit_Local.h"

#include <map>

namespace ShellKit
{
namespace
{
// SDL touch fingers get fingers from here on; the mouse is finger 0.
constexpr int kFirstTouchFinger = 1;

// The handle is closed by hand when the device is removed; destroying an entry doesn't close it.
struct SdlController
{
    SDL_GameController* handle;
    std::shared_ptr<GameController> controller;
};
// Keyed by SDL's instance id, which stays with a device while it is connected, unlike the device
// index of an added event.
std::map<SDL_JoystickID, SdlController> s_Controllers;
// Holds a finger only from its down event to its up event.
std::map<SDL_FingerID, int> s_Fingers;

float Axis(SDL_GameController* c, SDL_GameControllerAxis axis)
{
    // SDL axes run from -32768 to 32767, so 16384 gives about 0.5 and the lowest value falls just
    // below -1.
    return float(Sdl().SDL_GameControllerGetAxis(c, axis)) / 32767.0f;
}

// Reads the controller's whole state afresh instead of following single button events, so a button
// pressed and released between two calls leaves no trace.
void RefreshController(SdlController& entry)
{
    SDL_GameController* c = entry.handle;
    GamepadState s;
    s.leftX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    // SDL's stick Y grows downwards; negated, up is positive, as in dpadY below.
    s.leftY = -Axis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.rightX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.rightY = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    s.up = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
    s.down = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    s.left = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    s.right = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    // Right alone gives 1, left alone -1, and both together cancel to 0.
    s.dpadX = float(int(s.right) - int(s.left));
    s.dpadY = float(int(s.up) - int(s.down));
    s.a = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A);
    s.b = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B);
    s.x = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_X);
    s.y = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_Y);
    s.leftShoulder = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    s.rightShoulder = Sdl().SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    // SDL reports triggers as axes from 0 to 32767; here they become buttons that count as pressed
    // past the halfway point, 16384 itself not included.
    s.leftTrigger = Sdl().SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 16384;
    s.rightTrigger = Sdl().SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16384;
    entry.controller->SetState(s);
}
// The hardware keyboard's name of an SDL key, or "" for a key it lacks.
std::string KeyName(SDL_Keycode key)
{
    static const std::map<SDL_Keycode, const char*> kWords = {
        {SDLK_BACKSPACE, "backspace"}, {SDLK_TAB, "tab"}, {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"},
        {SDLK_ESCAPE, "escape"}, {SDLK_SPACE, "space"}, {SDLK_DELETE, "delete"}, {SDLK_INSERT, "insert"},
        {SDLK_HOME, "home"}, {SDLK_END, "end"}, {SDLK_PAGEUP, "page up"}, {SDLK_PAGEDOWN, "page down"},
        {SDLK_UP, "up"}, {SDLK_DOWN, "down"}, {SDLK_LEFT, "left"}, {SDLK_RIGHT, "right"},
        {SDLK_LSHIFT, "left shift"}, {SDLK_RSHIFT, "right shift"}, {SDLK_LCTRL, "left ctrl"},
        {SDLK_RCTRL, "right ctrl"}, {SDLK_LALT, "left alt"}, {SDLK_RALT, "right alt"}, {SDLK_LGUI, "left cmd"},
        {SDLK_RGUI, "right cmd"}, {SDLK_CAPSLOCK, "caps lock"}, {SDLK_PAUSE, "pause"}, {SDLK_MENU, "menu"},
        {SDLK_APPLICATION, "menu"}, {SDLK_F1, "f1"}, {SDLK_F2, "f2"}, {SDLK_F3, "f3"}, {SDLK_F4, "f4"},
        {SDLK_F5, "f5"}, {SDLK_F6, "f6"}, {SDLK_F7, "f7"}, {SDLK_F8, "f8"}, {SDLK_F9, "f9"}, {SDLK_F10, "f10"},
        {SDLK_F11, "f11"}, {SDLK_F12, "f12"},
    };
    // The table is searched first because backspace, tab, return, escape, space and delete also
    // have codes below 128 and would otherwise be taken for characters.
    if (auto found = kWords.find(key); found != kWords.end())
        return found->second;
    // The main block's keys are their unshifted character.
    const std::string name(1, key > 0 && key < 128 ? char(key) : '\0');
    // SDLK_a is 97 and gives "a". Codes outside 1 to 127 give a single NUL character, not an empty
    // string, and IsKeyName judges that as well.
    return HardwareKeyboard::IsKeyName(name) ? name : std::string();
}
// A touch to the application, and to the recording when there is one.
void DeliverTouch(Application& app, InputRecorder* recorder, int finger, TouchPhase phase, Point location)
{
    // Recorded before delivery, so the time stamp doesn't include whatever HandleTouch spends.
    if (recorder)
    {
        InputEvent event;
        event.time = RunLoop::Main().Now();
        event.type = InputEventType::Touch;
        event.finger = finger;
        event.phase = phase;
        event.location = location;
        recorder->RecordTouch(event);
    }
    app.HandleTouch(finger, phase, location);
}
} // namespace

bool StartSdlInput(std::string& error)
{
    // This also loads the SDL table, so it has to succeed before PumpSdlInput, which calls Sdl()
    // without a check.
    return StartSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS, error);
}

// Empties the event queue first and then polls the open controllers, so their state is refreshed
// on each call, even when no event came.
void PumpSdlInput(Application& app, double pointsPerPixel, InputRecorder* recorder)
{
    SDL_Event e;
    while (Sdl().SDL_PollEvent(&e))
    {
        switch (e.type)
        {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also makes mouse events out of touches. Those carry SDL_TOUCH_MOUSEID and are
            // left out, or one touch would arrive both as finger 0 and as its own finger.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                DeliverTouch(app, recorder, 0, e.type == SDL_MOUSEBUTTONDOWN ? TouchPhase::Began : TouchPhase::Ended,
                             Point{e.button.x * pointsPerPixel, e.button.y * pointsPerPixel});
            break;
        case SDL_MOUSEMOTION:
            // The state field holds the buttons down during the motion, so moving the mouse
            // without the left button gives no touch.
            if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
                DeliverTouch(app, recorder, 0, TouchPhase::Moved, Point{e.motion.x * pointsPerPixel, e.motion.y * pointsPerPixel});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            // Finger positions are fractions of the window, so its size is needed: x 0.25 in a
            // window 800 wide at 0.5 points per pixel is 100 points. If the window isn't found,
            // the size stays 0 and the touch lands at the origin.
            SDL_Window* window = Sdl().SDL_GetWindowFromID(e.tfinger.windowID);
            int w = 0, h = 0;
            if (window)
                Sdl().SDL_GetWindowSize(window, &w, &h);
            if (e.type == SDL_FINGERDOWN && !s_Fingers.count(e.tfinger.fingerId))
            {
                // One more than the highest number in use: with 1 and 2 down, lifting 1 and
                // touching again gives 3. Once all fingers are up, numbering starts at 1 again.
                int next = kFirstTouchFinger;
                for (const auto& f : s_Fingers)
                    next = std::max(next, f.second + 1);
                s_Fingers[e.tfinger.fingerId] = next;
            }
            auto it = s_Fingers.find(e.tfinger.fingerId);
            // A move or release of a finger whose down event was never seen is dropped.
            if (it == s_Fingers.end())
                break;
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            DeliverTouch(app, recorder, it->second, phase,
                         Point{e.tfinger.x * w * pointsPerPixel, e.tfinger.y * h * pointsPerPixel});
            // Forgotten only after delivery, which still reads the number through the iterator.
            if (phase == TouchPhase::Ended)
                s_Fingers.erase(it);
            break;
        }
        // Typed characters come from here, with layout and shift applied; the key-down case passes
        // on only keys that produce no text.
        case SDL_TEXTINPUT: app.InsertText(e.text.text); break;
        case SDL_KEYUP: HardwareKeyboard::SetPressed(KeyName(e.key.keysym.sym), false); break;
        case SDL_KEYDOWN:
            // SDL repeats key-down events while a key is held, so a held backspace keeps calling
            // PressKey.
            HardwareKeyboard::SetPressed(KeyName(e.key.keysym.sym), true);
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER)
                app.PressKey("return");
            else if (e.key.keysym.sym == SDLK_BACKSPACE)
                app.PressKey("backspace");
            else if (e.key.keysym.sym == SDLK_ESCAPE)
                app.PressKey("cancel");
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            {
                // Key releases after this go to another window.
                HardwareKeyboard::ReleaseAll();
                app.HandleLifecycle(LifecycleEvent::ResignActive);
            }
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                app.HandleLifecycle(LifecycleEvent::BecomeActive);
            else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                app.Terminate();
            break;
        // SDL also sends this after its last window is closed, so one close can reach Terminate
        // twice.
        case SDL_QUIT: app.Terminate(); break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* handle = Sdl().SDL_GameControllerOpen(e.cdevice.which))
            {
                // In an added event, which is a device index; in removed and button events it is
                // the instance id, so that id is looked up for the map key.
                const SDL_JoystickID id = Sdl().SDL_JoystickInstanceID(Sdl().SDL_GameControllerGetJoystick(handle));
                auto controller = std::make_shared<GameController>(true);
                s_Controllers[id] = SdlController{handle, controller};
                GameController::Connect(controller);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = s_Controllers.find(e.cdevice.which); it != s_Controllers.end())
            {
                // The entry is erased last: it keeps the controller alive through Disconnect,
                // which gets only a raw pointer.
                GameController::Disconnect(it->second.controller.get());
                Sdl().SDL_GameControllerClose(it->second.handle);
                s_Controllers.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            // Start is taken as an event because RefreshController doesn't read it; a short press
            // is therefore not lost between polls.
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                if (auto it = s_Controllers.find(e.cbutton.which); it != s_Controllers.end())
                    it->second.controller->PressPause();
            break;
        default: break;
        }
    }
    for (auto& entry : s_Controllers)
        RefreshController(entry.second);
}
} // namespace ShellKit
