#pragma once
// GameController: a connected game controller as the extended (two sticks,
// triggers) or standard (directional pad, four buttons, shoulders) profile.
// Controllers come from SDL2 in window runs; tests add their own.
//
// Threads: main thread only.

#include <functional>
#include <memory>
#include <vector>

namespace ShellKit
{
struct GamepadState
{
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0; // -1..1, y up
    float dpadX = 0, dpadY = 0;                         // -1, 0 or 1, y up
    bool up = false, right = false, down = false, left = false;
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftTrigger = false, rightTrigger = false;
};

class GameController
{
public:
    explicit GameController(bool extendedProfile) : m_Extended(extendedProfile) {}

    // Connected controllers in connection order (indices shift on removal).
    static const std::vector<GameController*>& Controllers();
    static void Connect(std::shared_ptr<GameController> controller);
    static void Disconnect(GameController* controller);
    static void DisconnectAll();

    bool HasExtendedProfile() const { return m_Extended; }
    const GamepadState& GetState() const { return m_State; }
    void SetState(const GamepadState& state) { m_State = state; }

    // Called when the pause button is pressed; unset: nothing happens.
    std::function<void(GameController&)> pauseHandler;
    void PressPause();

private:
    bool m_Extended;
    GamepadState m_State;
};
} // namespace ShellKit
