#pragma once
// The SDL2 input source of window runs (see SdlInput.cpp for the mapping).
// Threads: main thread only.

#include <string>

namespace ShellKit
{
class Application;

// Starts SDL's video, events and game-controller subsystems.
bool StartSdlInput(std::string& error);
// Hands every pending SDL event to app; window pixels times pointsPerPixel
// give key-window points.
void PumpSdlInput(Application& app, double pointsPerPixel);
} // namespace ShellKit
