#pragma once
// InputManager: the global manager (class 13, context slot 1) that turns raw
// input into what game code asks for. The platform layer reports key and button
// transitions, joystick axis values and pointer movement into it; once per frame
// the player loop advances its virtual axes (InputAxis.h); scripts query keys,
// axes and virtual buttons by exact, case-sensitive name. A name no axis has
// reads as 0 or false.
//
// Stored in "mainData": the axis list "m_Axes" (a built-in default list of 18
// axes when nothing is stored). A stored list replaces the defaults entirely.
//
// Per frame, the player loop calls, in this order:
//   ReadFrameInput(isPlaying)  where the frame reads input, after the time
//                              manager advanced: the axes step (while playing)
//                              and the clear-input request is sampled;
//   ... fixed steps, Update, LateUpdate, rendering ...
//   FinishFrameInput()         at the end of the frame: the per-frame state
//                              ends, and when the clear-input request was set
//                              during the frame (set now, clear at the sample)
//                              all input state is cleared.
//
// Thread: main thread only (the platform reports between frames); no locks.

#include "Runtime/Managers/InputAxis.h"
#include "Runtime/Managers/KeyBitSet.h"

#include "Runtime/Objects/GlobalGameManager.h"

#include "Runtime/Core/Math/Vector2f.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class InputManager : public GlobalGameManager
{
    KELTO_DECLARE_OBJECT(InputManager, GlobalGameManager)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    static constexpr int32_t kJoystickRowCount = 12; // row 0: all joysticks combined
    static constexpr int32_t kJoystickAxisCount = 20;

    // The default axes, no keys down, pointer values 0, joystick values 0,
    // empty strings, touches drive the mouse.
    InputManager(MemLabel label, ObjectCreationMode mode);
    ~InputManager() override;

    // Builds the key-name tables the default axes and the stored buttons need.
    static void InitializeClass();

    // Runs ClearInputState.
    void CheckConsistency() override;
    // Empties the axes and the composition text, then MakeDefaultAxes.
    void ResetToDefaults() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Appends the 18 default axes ("Horizontal", "Vertical", "Fire1".."Fire3",
    // "Jump", the mouse axes, the joystick axes and buttons, "Submit", "Cancel").
    void MakeDefaultAxes();
    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

    // Virtual axes and buttons by name.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    // One of the four buttons of an axis of that name is down now or went down
    // this frame; axes of every type take part.
    bool GetButton(std::string_view name) const;
    // Key axes only: a button went down / up this frame.
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // Some key is down now or went down this frame.
    bool GetAnyKey() const;

    // Key state by code (KeyNames.h): down now, went down this frame, went up
    // this frame.
    const KeyBitSet& GetKeysHeld() const { return m_KeysHeld; }
    const KeyBitSet& GetKeysDown() const { return m_KeysDown; }
    const KeyBitSet& GetKeysUp() const { return m_KeysUp; }
    // For the platform layer: a key or button transition. Codes outside 1..569
    // are ignored; a repeated "down" while held and an "up" of a key that is
    // not held record no transition.
    void ReportKey(int32_t code, bool down);

    // Joystick values; joyNum 1..11 are the joysticks the platform writes, row
    // 0 is recomputed from them by every ProcessFrame. Out-of-range indices
    // are ignored and read as 0.
    void SetJoystickAxis(int32_t joyNum, int32_t axis, float value);
    float GetJoystickAxis(int32_t joyNum, int32_t axis) const;

    // Pointer state, written by the touch layer: position on the screen,
    // movement since the previous frame, scroll movement of this frame.
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseMotion() const { return m_MouseMotion; }
    void SetMouseMotion(const Vector2f& motion) { m_MouseMotion = motion; }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_MouseScrollDelta = delta; }

    // Text typed this frame and the input-method composition; nothing fills
    // them on this platform, scripts read them.
    std::string& GetInputString() { return m_InputString; }
    std::string& GetCompositionString() { return m_CompositionString; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetImeCompositionMode() const { return m_ImeCompositionMode; }
    void SetImeCompositionMode(int32_t mode) { m_ImeCompositionMode = mode; }

    // The clear-input request watched by FinishFrameInput; the GUI repaint
    // clears it.
    bool GetClearInputRequest() const { return m_ClearInputRequest; }
    void SetClearInputRequest(bool request) { m_ClearInputRequest = request; }
    // The application has been asked to quit (scripts, the player's quit
    // request); the shell ends the application after the frame.
    bool GetQuitRequested() const { return m_QuitRequested; }
    void SetQuitRequested(bool requested) { m_QuitRequested = requested; }
    // The touch layer drives the mouse buttons and pointer from touches.
    bool GetTouchesDriveMouse() const { return m_TouchesDriveMouse; }
    void SetTouchesDriveMouse(bool drive) { m_TouchesDriveMouse = drive; }

    // The player loop's input step (see the head comment).
    void ReadFrameInput(bool isPlaying);
    void FinishFrameInput();

    // The parts of the frame steps: combines the joysticks into row 0, then
    // steps every axis in list order with the time manager's current delta.
    void ProcessFrame();
    // Ends the per-frame state: the keys' down and up transitions, pointer
    // movement, scroll and typed text. Held keys, axis values, joystick values
    // and the pointer position persist.
    void EndFrame();
    // Zeroes every axis value, key bit, joystick value, pointer movement and
    // scroll; the pointer position and the strings stay.
    void ClearInputState();

private:
    template<class Query>
    bool AnyAxisNamed(std::string_view name, Query&& query) const;

    std::vector<InputAxis> m_Axes;
    KeyBitSet m_KeysHeld;
    KeyBitSet m_KeysDown;
    KeyBitSet m_KeysUp;
    Vector2f m_MouseMotion{0.0f, 0.0f};
    Vector2f m_MouseScrollDelta{0.0f, 0.0f};
    Vector2f m_MousePosition{0.0f, 0.0f};
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount] = {};
    std::string m_InputString;
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos{0.0f, 0.0f};
    bool m_ClearInputRequest = false;
    bool m_ClearInputRequestAtRead = false; // the request as the frame read input
    int32_t m_ImeCompositionMode = 0;
    bool m_QuitRequested = false;
    bool m_TouchesDriveMouse = true;
};

// The input manager of context slot 1; null before the global managers exist.
InputManager* GetInputManager();
