/*
 * Connects the engine's service tables to this platform's screen manager, shell, GL context and
 * settings. InstallPlatformServices fills the tables with the small adapters above it, and engine
 * code later reaches the platform through those function pointers. Most screen adapters fetch the
 * current ScreenManager at the time of the call, so they can be installed before one exists. The
 * shell adapters translate between engine types and the shell's own, and FillFrameStats gathers
 * the numbers passed on at each present.
 */
#include "Runtime/IPhone/PlatformServices.h"

#include "Runtime/PlatformServices/DeviceServices.h"
#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/GameCenterService.h"
#include "Runtime/IPhone/GLContextHooks.h"
#include "Runtime/IPhone/HardwareStatistics.h"
#include "Runtime/PlatformServices/iPhoneWWW.h"
#include "Runtime/IPhone/NativeMessageDelivery.h"
#include "Runtime/PlatformServices/NativeMessageQueue.h"
#include "Runtime/PlatformServices/OverlayPause.h"
#include "Runtime/IPhone/PlatformSettings.h"
#include "Runtime/PlatformServices/PlayerPrefs.h"
#include "Runtime/PlatformServices/ScreenKeyboard.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/IPhone/ShellEvents.h"
#include "Runtime/IPhone/SystemFontTable.h"
#include "Runtime/PlatformServices/TouchInput.h"

#include "Runtime/Scripting/Bindings/DisplayBindings.h"

#include "Runtime/Text/Font.h"

#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Managers/PlayerServices.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Shaders/ShaderAssetServices.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

#include "Runtime/Textures/ProceduralMaterial.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Platform/ShellKit/Screen.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
// Ownership passes to SetScreenManager, which later deletes the object with the same kMemManager
// label; the two labels have to agree.
void CreatePlatformScreenManager() { SetScreenManager(KELTO_NEW(ScreenManagerIPhone, kMemManager)()); }

// Setting null makes SetScreenManager delete the manager it holds.
void DestroyPlatformScreenManager() { SetScreenManager(nullptr); }

// On false the two outputs are left unwritten, so the caller must test the result before using
// them.
bool GetPlatformScreenSize(int32_t* width, int32_t* height)
{
    const ScreenManager* screen = GetScreenManager();
    if (!screen)
        return false;
    *width = screen->GetWidth();
    *height = screen->GetHeight();
    return true;
}

void SetPlatformCursorInsideWindow(bool inside)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetCursorInsideWindow(inside);
}

void ReleasePlatformCursor()
{
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetCursorInsideWindow(false);
        // Withdrawing the permission also ends a lock in force:
        // ScreenManager::SetAllowCursorLock(false) calls SetLockCursor(false).
        screen->SetAllowCursorLock(false);
    }
}

void ResetPlatformCursor()
{
    if (ScreenManager* screen = GetScreenManager())
    {
        // Shown first, because ScreenManager::SetCursorInsideWindow applies the current show state
        // once more.
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetAllowCursorLock(false);
    }
}

void ApplyPendingResolution()
{
    // The result, whether a request was pending, is of no use to this table entry and is dropped.
    if (ScreenManager* screen = GetScreenManager())
        screen->ApplyRequestedResolution();
}

// The pending request again, each part that is not pending (-1) replaced by
// the current value; a pending full-screen value counts only when it is 1.
void ReapplyPlatformResolution()
{
    ScreenManager* screen = GetScreenManager();
    if (!screen)
        return;
    // The four pending values are read before RequestResolution overwrites them.
    const int32_t width = screen->GetRequestedWidth();
    const int32_t height = screen->GetRequestedHeight();
    const int32_t fullscreen = screen->GetRequestedFullscreen();
    const int32_t refreshRate = screen->GetRequestedRefreshRate();
    // Afterwards width and height are both filled in, so the next ApplyRequestedResolution takes
    // its full path. With just a full-screen value of 1 pending on a 480 by 320 screen, the new
    // request is 480, 320, 1 and the current refresh rate.
    screen->RequestResolution(width != -1 ? width : screen->GetWidth(), height != -1 ? height : screen->GetHeight(),
                              fullscreen != -1 ? int32_t(fullscreen == 1) : int32_t(screen->IsFullscreen()),
                              refreshRate != -1 ? refreshRate : screen->GetCurrentResolution().refreshRate);
}

// The loaded player settings as the shell reads them.
const PlatformPlayerSettings* GetLoadedPlayerSettings()
{
    // One copy shared by all callers: the pointer stays valid after the return, but the next call
    // rewrites what it points to. A caller that needs to keep old values must copy them.
    static PlatformPlayerSettings s_Copy;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Null makes GetPlatformPlayerSettings fall back to its defaults.
    if (!settings)
        return nullptr;
    // Copied field by field at each call, so a change to the loaded settings is seen at the next
    // read. A field added to PlatformPlayerSettings needs a line here too, or it keeps its
    // default.
    s_Copy.defaultScreenOrientation = settings->defaultScreenOrientation;
    s_Copy.targetIOSGraphics = settings->targetIOSGraphics;
    s_Copy.targetResolution = settings->targetResolution;
    s_Copy.accelerometerFrequency = settings->accelerometerFrequency;
    s_Copy.allowedAutorotateToPortrait = settings->allowedAutorotateToPortrait;
    s_Copy.allowedAutorotateToPortraitUpsideDown = settings->allowedAutorotateToPortraitUpsideDown;
    s_Copy.allowedAutorotateToLandscapeRight = settings->allowedAutorotateToLandscapeRight;
    s_Copy.allowedAutorotateToLandscapeLeft = settings->allowedAutorotateToLandscapeLeft;
    s_Copy.useOSAutorotation = settings->useOSAutorotation;
    s_Copy.use32BitDisplayBuffer = settings->use32BitDisplayBuffer;
    s_Copy.use24BitDepthBuffer = settings->use24BitDepthBuffer;
    return &s_Copy;
}

bool GetLoadedQualityAntiAliasing(int32_t* antiAliasing)
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // The list of levels is tested before GetCurrent, which needs a level to return.
    if (!settings || settings->GetLevels().empty())
        return false;
    *antiAliasing = settings->GetCurrent().antiAliasing;
    return true;
}

void NotifyFramerateChange(int32_t framesPerSecond) { KeltoNotifyFramerateChange(framesPerSecond); }

void PresentFrameToShell(const GfxDevice& device)
{
    // The statistics live on the stack, so the pointer given to the shell is good just for the
    // duration of the call.
    KeltoFrameStats stats;
    FillFrameStats(device, stats);
    KeltoNotifyPresent(&stats);
}

int GetGraphicsApiChoice() { return KeltoSelectedRenderingAPI(); }

void WritePlayerPreferences() { PlayerPrefs::Sync(); }

// The queue is fetched at each call, so the table entry needs no argument.
void DeliverPluginMessages() { SendMessage(GetNativeMessageQueue()); }

// The scripts' displays: the handle is the shell's screen.
void GetScriptDisplaySize(void* screen, int32_t* width, int32_t* height)
{
    // Start at 0 so that scripts get a size of 0 by 0 if the shell writes nothing; the int locals
    // also match the shell's parameter types.
    int w = 0;
    int h = 0;
    KeltoGetDisplaySystemSize(static_cast<KeltoScreen>(screen), &w, &h);
    *width = w;
    *height = h;
}

void GetScriptDisplayBuffers(void* screen, void** color, void** depth)
{
    // Start at null for the same reason: the caller's outputs are written in any case.
    KeltoRenderBuffer colorBuffer = nullptr;
    KeltoRenderBuffer depthBuffer = nullptr;
    KeltoGetDisplayRenderBuffers(static_cast<KeltoScreen>(screen), &colorBuffer, &depthBuffer);
    *color = colorBuffer;
    *depth = depthBuffer;
}

void SetScriptDisplayResolution(void* screen, int32_t width, int32_t height)
{
    // The main screen's resolution goes through the engine's own request, while another display is
    // set directly in the shell.
    if (screen == ShellKit::Screen::Main())
        EngineRequestResolution(static_cast<unsigned>(width), static_cast<unsigned>(height));
    else
        KeltoSetDisplayRenderingResolution(static_cast<KeltoScreen>(screen), width, height);
}
} // namespace

// Tables are read, changed and stored back as a whole, so entries that belong to other layers
// survive. A new entry has to be assigned before the matching Set call, since until then just a
// local copy has changed.
void InstallPlatformServices()
{
    PlayerServices player = GetPlayerServices();
    player.createScreenManager = &CreatePlatformScreenManager;
    player.destroyScreenManager = &DestroyPlatformScreenManager;
    player.getScreenSize = &GetPlatformScreenSize;
    player.setCursorInsideWindow = &SetPlatformCursorInsideWindow;
    player.releaseCursor = &ReleasePlatformCursor;
    player.resetCursor = &ResetPlatformCursor;
    player.applyPendingResolution = &ApplyPendingResolution;
    player.reapplyResolution = &ReapplyPlatformResolution;
    player.applyCurrentQualityLevel = &ApplyCurrentQualityLevel;
    player.initializeBuiltinResources = &InitializeBuiltinResources;
    player.raisePendingShellEvents = &RaisePendingShellEvents;
    player.notifyFramerateChange = &NotifyFramerateChange;
    player.shutdownTouchInput = &ShutdownTouchInput;
    player.writePlayerPreferences = &WritePlayerPreferences;
    player.advanceFontFrameCounter = &AdvanceFontFrameCounter;
    player.startHardwareStatistics = &StartHardwareStatistics;
    player.releaseHardwareStatistics = &ReleaseHardwareStatistics;
    player.deliverNativePluginMessages = &DeliverPluginMessages;
    player.hideKeyboard = &HideScreenKeyboard;
    player.updateLeaderboardService = &ProcessGameCenterCallbacks;
    player.updateProceduralTextures = &UpdateProceduralGeneration;
    player.waitForProceduralGeneration = &WaitForProceduralGeneration;
    player.createTemporaryRenderTexturePool = &CreateTemporaryRenderTexturePool;
    player.destroyTemporaryRenderTexturePool = &DestroyTemporaryRenderTexturePool;
    // Captures nothing, as it must to convert to a plain function pointer. The pool is looked up
    // at call time because it is created and destroyed through the two entries above.
    player.releaseUnusedTemporaryRenderTextures = [](int32_t unusedFrames) {
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->GarbageCollect(unusedFrames);
    };
    // Module-based particle systems: their frame update and the quality
    // level's raycast budget.
    player.beginParticleUpdate = [] { ParticleSystem::BeginUpdateAll(); };
    player.endParticleUpdate = [] { ParticleSystem::EndUpdateAll(); };
    // A callback rather than a number, so the budget can follow a change of quality level without
    // a new installation. Without quality settings it is 4.
    ParticleSystem::SetRaycastBudgetSource([]() -> int32_t {
        const QualitySettings* quality = GetQualitySettingsPtr();
        return quality ? quality->GetCurrent().particleRaycastBudget : 4;
    });
    // From here on the player's calls reach the functions above.
    SetPlayerServices(player);
    SetOverlayPauseHooks(OverlayPauseHooks{&GetPlayerPause, &SetPlayerPause});
    InstallIPhoneWWW();
    // Until this call GetPlatformPlayerSettings answers with the defaults; after it, with the
    // loaded settings whenever there are some.
    SetPlatformSettingsSources(PlatformSettingsSources{&GetLoadedPlayerSettings, &GetLoadedQualityAntiAliasing});
    // Shader assets find the error and clear shaders in the default resources.
    ShaderAssetServices assets = GetShaderAssetServices();
    assets.getBuiltinResource = &GetBuiltinResourceByName;
    SetShaderAssetServices(assets);

    // Same pattern as the player table: copy, overwrite the platform's entries, store.
    GfxDeviceServices gfx = GetGfxDeviceServices();
    gfx.presentFrameToShell = &PresentFrameToShell;
    gfx.getGraphicsApiChoice = &GetGraphicsApiChoice;
    gfx.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
    gfx.initGraphicsContext = &InitGLContext;
    gfx.acquireGraphicsContext = &AcquireGLContext;
    gfx.releaseGraphicsContext = &ReleaseGLContext;
    SetGfxDeviceServices(gfx);

    // Unlike the tables above, this one starts empty instead of from the installed hooks, so
    // whatever is not assigned here has its default value.
    DisplayHooks displays;
    displays.getSystemSize = &GetScriptDisplaySize;
    displays.getRenderBuffers = &GetScriptDisplayBuffers;
    displays.setRenderingResolution = &SetScriptDisplayResolution;
    SetDisplayHooks(displays);

    InstallSystemFontServices();
    InstallGameCenterService();
}

// Joins two sources: the time spent in the player loop's phases comes from the frame timing
// counters, the drawing figures from the device.
void FillFrameStats(const GfxDevice& device, KeltoFrameStats& stats)
{
    const FrameTimingCounters& counters = GetFrameTimingCounters();
    const GfxDeviceStats& deviceStats = device.GetFrameStats();
    // Cleared first, so a field that is not assigned below reads as zero and nothing of the
    // caller's earlier contents remains.
    stats = KeltoFrameStats{};
    stats.fixedBehaviourTicks = counters.fixedBehaviourTicks;
    stats.physicsTicks = counters.physicsTicks;
    stats.behaviourTicks = counters.behaviourTicks;
    stats.delayedCallTicks = counters.delayedCallTicks;
    stats.skinningTicks = counters.skinningTicks;
    stats.animationTicks = counters.animationTicks;
    stats.renderingTicks = counters.renderingTicks;
    // Draw and batch times are measured by the device, unlike the tick values above them.
    stats.drawTicks = deviceStats.draw.drawTime;
    stats.batchTicks = deviceStats.draw.batchTime;
    stats.fixedStepCount = counters.fixedStepCount;
    stats.screenBytes = deviceStats.screenBytes;
    stats.drawCalls = deviceStats.draw.drawCalls;
    stats.triangles = deviceStats.draw.triangles;
    stats.vertices = deviceStats.draw.vertices;
    stats.renderTextureBytes = deviceStats.renderTextureBytes;
    stats.batches = deviceStats.draw.batches;
    stats.batchedDrawCalls = deviceStats.draw.batchedDrawCalls;
    stats.batchedTriangles = deviceStats.draw.batchedTriangles;
}
