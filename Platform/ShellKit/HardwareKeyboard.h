#pragma once
// HardwareKeyboard: the keyboard attached to the device (a Bluetooth or
// desktop keyboard, not the on-screen one): which of its keys are pressed,
// and a handler told of every change. Keys go by name, the engine's key
// names for the same keys ("a", "7", "left", "escape", "left shift", "f1",
// "page up"...). Presses come from SDL2 in window runs and from the input
// script's keyDown and keyUp events headless.
//
// Threads: main thread only.

#include <functional>
#include <string>

namespace ShellKit
{
class HardwareKeyboard
{
public:
    // Whether the keyboard has a key of that name.
    static bool IsKeyName(const std::string& name);

    // A press or release of a key; the handler hears of it when the key's
    // state changes (a repeated press while it is down is none). Unknown
    // names are ignored.
    static void SetPressed(const std::string& name, bool pressed);
    static bool IsPressed(const std::string& name);
    // Releases every pressed key (through the handler).
    static void ReleaseAll();

    // Unset: changes are only recorded.
    static std::function<void(const std::string& name, bool pressed)> keyChangedHandler;
};
} // namespace ShellKit
