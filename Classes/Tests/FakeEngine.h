#pragma once
// A recording stand-in for the engine behind the flat interface: every call
// the shell makes is logged by name (frames as "frame" or "last frame"), the
// answers come from the fields below, and like the real engine it calls the
// shell back (graphics ready inside EngineInitGraphics, a present after each
// frame it runs).

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;

// An engine surface over the shell's GL objects, as the fake keeps it.
struct FakeSurface
{
    bool color = true;
    unsigned texture = 0, renderbuffer = 0, framebuffer = 0;
    int width = 0, height = 0, samples = 0;
    bool deep = false; // 32-bit colour / 24-bit depth
};

// One touch as the engine received it.
struct FakeTouch
{
    std::string call; // "began", "moved", "ended", "cancelled"
    int phase = 0;
    double x = 0, y = 0; // in the main view's points
    size_t allTouches = 0;
};

struct FakeEngine
{
    std::vector<std::string> log;
    bool paused = false;
    int displayLinkFPS = 60;      // EngineGetDisplayLinkFPS
    int highestSupportedApi = -1; // the player setting: -1 every API, else APIs up to it
    unsigned surfaceWidth = 0, surfaceHeight = 0;
    int surfaceOrientation = 0;
    int frames = 0;
    std::function<void()> duringFrame; // runs inside each loop step

    // Screen and settings answers.
    int screenOrientation = 1;     // EngineGetScreenOrientation
    int autorotationBits = 15;     // EngineIsAutorotationAllowed
    unsigned requestedWidth = 0;   // EngineGetRequestedRenderingSize; 0 each: the screen's
    unsigned requestedHeight = 0;
    int antiAliasing = 0;          // EngineGetQualityAntiAliasing
    bool use32bitColor = true;
    bool use24bitDepth = true;
    std::vector<std::string> hiddenExtensions; // EngineHasGLExtension: the context's, but these
    // Each frame clears the render target to this colour (RGBA 0-1).
    float clearColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    bool screenshotRequested = false;

    // Surfaces made and alive, the target set, the main buffers.
    std::vector<std::unique_ptr<FakeSurface>> surfaces;
    FakeSurface* targetColor = nullptr;
    FakeSurface* mainColor = nullptr;
    FakeSurface* mainDepth = nullptr;
    int blits = 0;
    std::vector<FakeTouch> touches;
    // On Metal: the engine's Metal device, made in EngineInitGraphics on
    // the shell's Metal device, and drawing each frame's clear.
    GfxDevice* metalDevice = nullptr;

    // Sensors, controllers, views and ads: each call is logged as text in
    // sensorLog ("EngineSetGravity 0 0 0", "key joystick 1 button 14 1",
    // "axis 1 0 0.5").
    std::vector<std::string> sensorLog;
    int accelerometerFrequency = 60;     // EngineAccelerometerFrequency
    int targetResolutionSetting = 0;     // EngineTargetResolutionSetting
    std::vector<std::string> keyNames;   // EngineKeyCodeFromName: index + 1, 0 when absent
    std::vector<std::string> viewModes;  // "set <view> <mode>" / "remove <view>"
};

// Whether surface is one the fake made and has not destroyed.
bool IsLiveSurface(const void* surface);

FakeEngine& Engine();
// The accelerometer readings queued so far (from any thread), as text.
std::vector<std::string> QueuedAccelerations();
void ClearQueuedAccelerations();
void ResetEngine();
