/*
 * Keeps one record of the drawing surface, the size the engine is told and the size it asked for,
 * and turns a requested size so that its longer side agrees with the orientation. Requests arrive
 * through the class's overrides and surface reports through the free functions. The two meet in
 * UpdateSurfaceSize, which makes a stored request the screen size, so a request alone leaves
 * GetWidth and GetHeight as they were. The base class holds its own copy of the request, which is
 * not turned here.
 */
#include "Runtime/IPhone/ScreenManagerIPhone.h"

#include "Runtime/IPhone/EngineInterface.h"

#include "Platform/ShellKit/Application.h"

#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Core/Geometry/RectInt.h"
#include "Runtime/Core/Log/Log.h"

#include <utility>

namespace
{
ScreenState s_State;
// The idle timer's state when no application object exists (tests, tools).
bool s_IdleTimerDisabledWithoutApplication = false;

bool IsPortrait(int32_t orientation) { return orientation == kKeltoPortrait || orientation == kKeltoPortraitUpsideDown; }

bool IsLandscape(int32_t orientation)
{
    return orientation == kKeltoLandscapeLeft || orientation == kKeltoLandscapeRight;
}

bool HasRequestedSize() { return s_State.requestedWidth > 0 && s_State.requestedHeight > 0; }

// Swaps the requested sides when their shape contradicts the orientation.
void TurnRequestedSizeTo(int32_t orientation)
{
    // A side that was never requested is -1; compared as a length it could pass the shape test and
    // be swapped onto the other side.
    if (!HasRequestedSize())
        return;
    // A 1024x768 request under a portrait orientation becomes 768x1024. A square request never
    // turns, nor does any under kKeltoAutoRotation, which is neither portrait nor landscape here.
    if ((IsPortrait(orientation) && s_State.requestedHeight < s_State.requestedWidth) ||
        (IsLandscape(orientation) && s_State.requestedWidth < s_State.requestedHeight))
        std::swap(s_State.requestedWidth, s_State.requestedHeight);
}

// The surface's shape wins over the reported orientation, and a square surface keeps what was
// reported. The two directions are not inverses: kKeltoLandscapeLeft on a tall surface gives
// kKeltoPortraitUpsideDown, which on a wide one gives kKeltoLandscapeRight.
int32_t CorrectOrientationToShape(int32_t orientation, int32_t width, int32_t height)
{
    if (width < height)
    {
        if (orientation == kKeltoLandscapeLeft)
            return kKeltoPortraitUpsideDown;
        if (orientation == kKeltoLandscapeRight)
            return kKeltoPortrait;
    }
    else if (height < width)
    {
        if (orientation == kKeltoPortrait)
            return kKeltoLandscapeLeft;
        if (orientation == kKeltoPortraitUpsideDown)
            return kKeltoLandscapeRight;
    }
    return orientation;
}

bool IsIdleTimerDisabled()
{
    if (ShellKit::Application* application = ShellKit::Application::Shared())
        return application->IsIdleTimerDisabled();
    return s_IdleTimerDisabledWithoutApplication;
}
} // namespace

// The record outlives any instance; without the reset a new one would start with the sizes,
// request and orientation left from before.
ScreenManagerIPhone::ScreenManagerIPhone() { s_State = ScreenState(); }

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    if (width > 0 && height > 0)
    {
        // Autorotation names no shape to turn to, so the orientation last reported by the shell
        // decides.
        const int32_t orientation = s_State.requestedOrientation == kKeltoAutoRotation ? s_State.orientation
                                                                                        : s_State.requestedOrientation;
        if ((width < height && IsLandscape(orientation)) || (height < width && IsPortrait(orientation)))
            std::swap(s_State.requestedWidth, s_State.requestedHeight);
    }
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t) { return true; }

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_State.screenWidth, s_State.screenHeight, 60};
}

// Only on or off is kept: a timeout of 30 set earlier reads back as 15.
int32_t ScreenManagerIPhone::GetSleepTimeout() const { return IsIdleTimerDisabled() ? -1 : 15; }

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    const bool disabled = timeout == -1;
    // Makes the same choice as IsIdleTimerDisabled, so a value is read back from where it was
    // written.
    if (ShellKit::Application* application = ShellKit::Application::Shared())
        application->SetIdleTimerDisabled(disabled);
    else
        s_IdleTimerDisabledWithoutApplication = disabled;
}

int32_t ScreenManagerIPhone::GetWidth() const { return s_State.screenWidth; }

int32_t ScreenManagerIPhone::GetHeight() const { return s_State.screenHeight; }

float ScreenManagerIPhone::GetDPI() const { return KeltoScreenDPI(); }

void ScreenManagerIPhone::SetRequestedOrientation(int32_t orientation)
{
    ScreenManager::SetRequestedOrientation(orientation);
    s_State.requestedOrientation = orientation;
    // Turns the stored request only; the screen size follows at the next UpdateSurfaceSize.
    TurnRequestedSizeTo(orientation);
}

int32_t ScreenManagerIPhone::GetScreenOrientation() const { return s_State.orientation; }

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::OnAllowedOrientationsChanged() { KeltoAttemptRotationToDeviceOrientation(); }

const ScreenState& GetScreenState() { return s_State; }

void UpdateSurfaceSize(int32_t width, int32_t height, int32_t orientation)
{
    s_State.surfaceWidth = width;
    s_State.surfaceHeight = height;
    // The order matters: the request is turned to the corrected orientation, and the screen size
    // is taken from the turned request. A 640x1136 surface reported as kKeltoLandscapeRight
    // becomes kKeltoPortrait, so a 1024x768 request ends as a 768x1024 screen.
    s_State.orientation = CorrectOrientationToShape(orientation, width, height);
    TurnRequestedSizeTo(s_State.orientation);
    s_State.screenWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.surfaceWidth;
    s_State.screenHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.surfaceHeight;
}

// Leaves the surface size and the request untouched, so the next UpdateSurfaceSize replaces the
// size set here.
void SetScreenSize(int32_t width, int32_t height)
{
    s_State.screenWidth = width;
    s_State.screenHeight = height;
    if (const auto setWindowRect = GetGfxDeviceServices().setWindowRect)
        setWindowRect(RectInt{0, 0, width, height});
}

void GetRequestedRenderingSize(int32_t& width, int32_t& height)
{
    // Falls back to the screen size, not the surface's. Right after a request this already gives
    // the new size while GetWidth still gives the old one.
    width = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.screenWidth;
    height = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.screenHeight;
}
