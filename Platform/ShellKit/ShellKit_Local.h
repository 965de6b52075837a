#pragma once
// What only the kit's own files (and its tests) share.

#include <cstdint>
#include <string>
#include <vector>

namespace ShellKit
{
class Window;

// SDL_InitSubSystem once per subsystem; false with SDL's error.
bool StartSdlSubsystem(uint32_t flags, std::string& error);

// The application's window list (windows register while they live) and the
// key window (null when none).
void RegisterWindow(Window* window);
void UnregisterWindow(Window* window);
const std::vector<Window*>& GetWindows();
Window* GetKeyWindow();
} // namespace ShellKit
