#pragma once
// The SDL2 input source of window runs (see SdlInput.cpp for the mapping).
// Threads: main thread only.

#include <string>

namespace ShellKit
{
class Application;
class InputRecorder;

// Starts SDL's video, events and game-controller subsystems.
bool StartSdlInput(std::string& error);
// Hands every pending SDL event to app; window pixels times pointsPerPixel
// give key-window points. Each touch delivered (the mouse's and the
// fingers') is also recorded, at the run loop's time, when recorder is given.
void PumpSdlInput(Application& app, double pointsPerPixel, InputRecorder* recorder = nullptr);
} // namespace ShellKit
