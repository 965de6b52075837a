#pragma once
// A recording stand-in for the engine behind the flat interface: every call
// the shell makes is logged by name (frames as "frame" or "last frame"), the
// answers come from the fields below, and like the real engine it calls the
// shell back (graphics ready inside EngineInitGraphics, a present after each
// frame it runs).

#include <functional>
#include <string>
#include <vector>

struct FakeEngine
{
    std::vector<std::string> log;
    bool paused = false;
    int displayLinkFPS = 60;      // EngineGetDisplayLinkFPS
    int highestSupportedApi = -1; // the player setting: -1 every API, else APIs up to it
    unsigned surfaceWidth = 0, surfaceHeight = 0;
    int frames = 0;
    std::function<void()> duringFrame; // runs inside each loop step
};

FakeEngine& Engine();
void ResetEngine();
