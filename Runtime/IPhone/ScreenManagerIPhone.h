#pragma once
// ScreenManagerIPhone: this platform's screen manager. It keeps the size and
// orientation the engine asks for apart from the surface the shell really
// has: the shell reports its surface (UpdateSurfaceSize, SetScreenSize) and
// the requested size is turned to suit the orientation. The state lives in
// one record of the unit (ScreenState), which the shell's entry points read
// and write also while no instance exists; making an instance starts it
// afresh.
//
// Thread: main thread only.

#include "Runtime/IPhone/ScreenManager.h"

#include <cstdint>

// The unit's record; sides of 0 or less mean "none requested".
struct ScreenState
{
    int32_t surfaceWidth = 0;  // the shell's drawing surface, pixels
    int32_t surfaceHeight = 0;
    int32_t screenWidth = 0;   // what the engine is told
    int32_t screenHeight = 0;
    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    int32_t orientation = 0;          // current, corrected to the surface's shape
    int32_t requestedOrientation = 0; // 5: autorotation
};

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Resets the unit's record.
    ScreenManagerIPhone();

    // The base stores the pending request; then the requested size is
    // stored, turned to the requested orientation (the current one under
    // autorotation) when both sides are above 0.
    void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    // True; the surface size only comes from the shell.
    bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    // (screen width, screen height, 60).
    Resolution GetCurrentResolution() const override;
    // 15 while the system idle timer is enabled, -1 while it is disabled; -1
    // disables it, any other value enables it.
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    // The shell's dots per inch.
    float GetDPI() const override;
    // Stores it here and in the record, then turns the requested size to it
    // (autorotation never turns it).
    void SetRequestedOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override;
    // Orientation reaches the engine only from the shell: prints
    // "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation".
    void SetScreenOrientation(int32_t orientation) override;

protected:
    void OnAllowedOrientationsChanged() override;
};

// --- The unit's operations for the shell's entry points.

const ScreenState& GetScreenState();
// The shell's surface size and interface orientation: the orientation is
// corrected to the surface's shape, the requested size turned to it, and
// the screen size becomes the requested size (each side above 0) or the
// surface's.
void UpdateSurfaceSize(int32_t width, int32_t height, int32_t orientation);
// The shell recreated its surface at this size: the screen size, and the
// window rectangle of the rendering core when it is there.
void SetScreenSize(int32_t width, int32_t height);
// Each side the requested one when above 0, else the screen's.
void GetRequestedRenderingSize(int32_t& width, int32_t& height);
