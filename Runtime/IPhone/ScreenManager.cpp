/*
 * Keeps the screen's size, orientation and pending resolution request, and owns the one current
 * ScreenManager. A request is only stored by RequestResolution and takes effect when
 * ApplyRequestedResolution runs, with -1 marking a part that is not pending. Many methods here are
 * plain defaults that ignore their argument or return a constant, which a platform's manager can
 * replace. The texture for reduced-resolution frames is created on first use and goes with the
 * manager.
 */
#include "Runtime/IPhone/ScreenManager.h"

#include "Runtime/IPhone/EngineInterface_Local.h"
#include "Runtime/IPhone/MetalBlitTexture.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
ScreenManager* s_ScreenManager = nullptr;
} // namespace

// A second request before the next apply replaces the first one entirely, including parts it
// passes as -1.
void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyRequestedResolution()
{
    // Tells that a pending request was consumed, whatever SetResolutionImmediate returned.
    bool applied = false;
    // Both sizes are needed; a width or height alone stays pending.
    if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
    {
        // Comparing with 1 makes a full-screen part that is not pending (-1) count as windowed.
        SetResolutionImmediate(m_RequestedWidth, m_RequestedHeight, m_RequestedFullscreen == 1, m_RequestedRefreshRate);
        // Clearing the full-screen part too keeps the block below from handling the same request
        // again.
        m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = -1;
        applied = true;
    }
    if (m_RequestedFullscreen != -1)
    {
        const bool fullscreen = m_RequestedFullscreen != 0;
        // A request for the mode already in force is consumed without a resolution change.
        if (fullscreen != IsFullscreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
        m_RequestedFullscreen = -1;
        applied = true;
    }
    return applied;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t) { return false; }

std::vector<Resolution> ScreenManager::GetResolutions() const { return {}; }

Resolution ScreenManager::GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 0}; }

bool ScreenManager::GetShowCursor() const { return true; }
void ScreenManager::SetShowCursor(bool) {}
bool ScreenManager::GetLockCursor() const { return false; }
void ScreenManager::SetLockCursor(bool) {}
bool ScreenManager::GetAllowCursorHide() const { return true; }
void ScreenManager::SetAllowCursorHide(bool) {}
int32_t ScreenManager::GetSleepTimeout() const { return -1; }
void ScreenManager::SetSleepTimeout(int32_t) {}
bool ScreenManager::GetAllowFullscreenSwitch() const { return true; }
void ScreenManager::SetAllowFullscreenSwitch(bool) {}
bool ScreenManager::GetCursorInsideWindow() const { return m_CursorInsideWindow; }

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // Applies the show state again once the flag is stored, so a SetShowCursor that looks at the
    // flag sees the new value.
    SetShowCursor(GetShowCursor());
}

int32_t ScreenManager::GetWidth() const { return m_Width; }
int32_t ScreenManager::GetHeight() const { return m_Height; }
float ScreenManager::GetDPI() const { return 0.0f; }
bool ScreenManager::IsFullscreen() const { return m_Fullscreen; }
bool ScreenManager::IsStereoscopic() const { return false; }
bool ScreenManager::GetIgnorePointer() const { return false; }
void ScreenManager::SetRequestedOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
int32_t ScreenManager::GetScreenOrientation() const { return m_ScreenOrientation; }
void ScreenManager::SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }

void ScreenManager::SetWidthAndHeight(float width, float height)
{
    // Adding 0.5 before the cut rounds to the nearest pixel: 319.5 becomes 320 and 320.4 stays
    // 320. Sizes must not be negative, as the conversion goes through an unsigned type.
    m_Width = static_cast<int32_t>(static_cast<uint32_t>(width + 0.5f));
    m_Height = static_cast<int32_t>(static_cast<uint32_t>(height + 0.5f));
}

// Changes just the given bits: with a mask of 3, disabling bit 1 leaves 2. The notification
// follows even when the mask is the same as before.
void ScreenManager::SetIsOrientationEnabled(int32_t bits, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= bits;
    else
        m_AllowedOrientations &= ~bits;
    OnAllowedOrientationsChanged();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Allowing a lock does not take one; withdrawing the permission releases it.
    if (!allow)
        SetLockCursor(false);
}

// Each call notifies, so OnAllowedOrientationsChanged runs four times, the first three with a mask
// that is only partly updated.
void ScreenManager::EnableOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                                         bool landscapeLeft)
{
    SetIsOrientationEnabled(kPortraitBit, portrait);
    SetIsOrientationEnabled(kPortraitUpsideDownBit, portraitUpsideDown);
    SetIsOrientationEnabled(kLandscapeRightBit, landscapeRight);
    SetIsOrientationEnabled(kLandscapeLeftBit, landscapeLeft);
}

void ScreenManager::SetOrientationFromDefault(int32_t defaultOrientation)
{
    // Setting values count portrait, upside down, landscape right, landscape
    // left; orientations number the landscapes the other way round.
    static const int32_t kOrientationOfSetting[] = {1, 2, 4, 3};
    // Setting 2, landscape right, requests orientation 4. Setting 4, autorotation, is outside the
    // table and leaves the requested orientation as it was.
    if (defaultOrientation >= 0 && defaultOrientation <= 3)
        SetRequestedOrientation(kOrientationOfSetting[defaultOrientation]);
}

ScreenManager::~ScreenManager()
{
    // Kept as an instance ID, so a texture that was never created or is already destroyed resolves
    // to null and is skipped.
    if (Texture* texture = PPtr<Texture>(m_LowerResBlitTexture).Dereference())
        DestroySingleObject(texture);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    // A texture destroyed elsewhere no longer resolves, and a new one is then made below.
    if (Texture* texture = PPtr<Texture>(m_LowerResBlitTexture).Dereference())
        return static_cast<LowerResBlitTexture*>(texture);
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    m_LowerResBlitTexture = texture->GetInstanceID();
    return texture;
}

ScreenManager* GetScreenManager() { return s_ScreenManager; }

void SetScreenManager(ScreenManager* screenManager)
{
    // Without this test, setting the current manager again would delete it while it stays
    // installed.
    if (s_ScreenManager == screenManager)
        return;
    ScreenManager* previous = s_ScreenManager;
    // The global and the Metal binder are switched before the old manager is deleted, because its
    // destructor destroys the blit texture; code running meanwhile finds the new manager or null,
    // not the dying one.
    s_ScreenManager = screenManager;
    // The Metal present step draws reduced-resolution frames through it.
    SetMetalBlitTextureBinder(screenManager ? &BindLowerResBlitTextureMetal : nullptr);
    if (previous)
        KELTO_DELETE(previous, kMemManager);
}
