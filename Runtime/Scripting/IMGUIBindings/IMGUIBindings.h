#pragma once
// The internal calls of the immediate-mode GUI's style classes: GUIStyle,
// GUIStyleState and RectOffset. Each is registered under its managed name
// with the full argument list ("KeltoEngine.RectOffset::set_left(System.Int32)").
// They live above the native GUI (Runtime/IMGUI), so the engine's start-up
// list registers them after the scripting layer's own.
//
// Thread: main thread, before any script runs.

#include <cstdint>

void RegisterIMGUIInternalCalls();

// The names RegisterIMGUIInternalCalls registers (count into count).
const char* const* GetIMGUIInternalCallNames(int32_t& count);

// Forgets the built-in default skin found by Internal_GetDefaultSkin, so the
// next request loads it again (tests that swap the resources).
void ForgetGUIDefaultSkin();
