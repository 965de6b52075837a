#pragma once
// Game-controller input: what the shell's controller poll reports, into the
// input manager. Nothing happens without an input manager.
//
// Thread: main thread only.

#include <cstdint>

// A joystick axis value; ignored when the input manager has no such joystick
// or axis.
void SetJoystickAxis(int32_t joystick, int32_t axis, float value);
// A key's state by code; the press or release edge is recorded for the frame.
void SetInputKeyState(int32_t key, bool down);
