#pragma once
// ScreenManager: the engine's view of the display - its size, the pending
// resolution request, full screen, orientation and the allowed
// autorotation, cursor state and dots per inch. One instance exists while
// the engine runs: the platform's subclass, created by the engine start and
// destroyed by its clean-up (GetScreenManager). The base gives the default
// answers below; the platform overrides what it knows.
//
// Thread: main thread only.

#include "Runtime/PlatformServices/ScreenResolution.h"

#include <cstdint>
#include <vector>

class LowerResBlitTexture;


class ScreenManager
{
public:
    // Allowed-orientation bits.
    enum OrientationBits : int32_t
    {
        kPortraitBit = 1,
        kPortraitUpsideDownBit = 2,
        kLandscapeLeftBit = 4,
        kLandscapeRightBit = 8,
    };

    ScreenManager() = default;
    // Destroys the reduced-resolution blit texture, when made.
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request; fullscreen -1 none, 0 windowed, 1 full screen; -1
    // in any field means "not requested".
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate);
    // Once per frame (the player loop): a pending size request goes through
    // SetResolutionImmediate and is cleared; then a pending full-screen-only
    // request is applied when it changes IsFullscreen. True when either ran.
    virtual bool ApplyRequestedResolution();
    // Base: false (nothing can be changed).
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // Base: empty.
    virtual std::vector<Resolution> GetResolutions() const;
    // Base: (GetWidth, GetHeight, 0).
    virtual Resolution GetCurrentResolution() const;
    // Base: true / nothing.
    virtual bool GetShowCursor() const;
    virtual void SetShowCursor(bool show);
    // Base: false / nothing.
    virtual bool GetLockCursor() const;
    virtual void SetLockCursor(bool lock);
    // Base: true / nothing.
    virtual bool GetAllowCursorHide() const;
    virtual void SetAllowCursorHide(bool allow);
    // Seconds before the display dims; -1: never (the base).
    virtual int32_t GetSleepTimeout() const;
    virtual void SetSleepTimeout(int32_t timeout);
    // Base: true / nothing.
    virtual bool GetAllowFullscreenSwitch() const;
    virtual void SetAllowFullscreenSwitch(bool allow);
    virtual bool GetCursorInsideWindow() const;
    // Stores the flag, then SetShowCursor(GetShowCursor()) so the platform
    // applies the cursor's visibility again.
    virtual void SetCursorInsideWindow(bool inside);
    virtual int32_t GetWidth() const;
    virtual int32_t GetHeight() const;
    // Base: 0.
    virtual float GetDPI() const;
    virtual bool IsFullscreen() const;
    // Base: false.
    virtual bool IsStereoscopic() const;
    // Whether pointer input must be ignored. Base: false.
    virtual bool GetIgnorePointer() const;
    virtual void SetRequestedOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() const;
    virtual void SetScreenOrientation(int32_t orientation);
    // Each value rounded (value + 0.5, truncated).
    virtual void SetWidthAndHeight(float width, float height);
    // Sets or clears the bits of the allowed orientations, then lets the
    // platform re-evaluate its interface orientation.
    virtual void SetIsOrientationEnabled(int32_t bits, bool enabled);

    // False also releases the cursor lock (pausing, quitting).
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    bool IsOrientationEnabled(int32_t bit) const { return (m_AllowedOrientations & bit) != 0; }
    // The allowed set from the player settings' four autorotation flags
    // (portrait, portrait upside down, landscape right, landscape left).
    void EnableOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                              bool landscapeLeft);
    // A default screen orientation setting 0..3 requests 1, 2, 4, 3; other
    // values request nothing (the platform's start-up turns setting 4,
    // autorotation, into a request for 5 itself).
    void SetOrientationFromDefault(int32_t defaultOrientation);
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }

    // The texture a frame rendered at reduced resolution is presented
    // through; made on first use (hidden) and kept.
    LowerResBlitTexture* GetLowerResBlitTexture();

    // The pending request (-1: none).
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

protected:
    // After the allowed orientations changed. Base: nothing.
    virtual void OnAllowedOrientationsChanged() {}

    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullscreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_AllowCursorLock = true;
    bool m_CursorInsideWindow = false;
    bool m_Fullscreen = false;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_AllowedOrientations = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;
    int32_t m_LowerResBlitTexture = 0; // instance ID
};

// The one instance, null outside the engine's run.
ScreenManager* GetScreenManager();
// Takes ownership of screenManager (null destroys the current one).
void SetScreenManager(ScreenManager* screenManager);
