#include "Runtime/IPhone/PlatformServices.h"

#include "Runtime/IPhone/DeviceServices.h"
#include "Runtime/IPhone/EngineInterface.h"
#include "Runtime/IPhone/GLContextHooks.h"
#include "Runtime/IPhone/PlayerPrefs.h"
#include "Runtime/IPhone/ScreenManagerIPhone.h"
#include "Runtime/IPhone/ShellEvents.h"
#include "Runtime/IPhone/TouchInput.h"

#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerServices.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceServices.h"

#include "Runtime/Core/Memory/Memory.h"

namespace
{
void CreatePlatformScreenManager() { SetScreenManager(KELTO_NEW(ScreenManagerIPhone, kMemManager)()); }

void DestroyPlatformScreenManager() { SetScreenManager(nullptr); }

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
        screen->SetAllowCursorLock(false);
    }
}

void ResetPlatformCursor()
{
    if (ScreenManager* screen = GetScreenManager())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetAllowCursorLock(false);
    }
}

void ApplyPendingResolution()
{
    if (ScreenManager* screen = GetScreenManager())
        screen->ApplyRequestedResolution();
}

void NotifyFramerateChange(int32_t framesPerSecond) { KeltoNotifyFramerateChange(framesPerSecond); }

void PresentFrameToShell(const GfxDevice& device)
{
    KeltoFrameStats stats;
    FillFrameStats(device, stats);
    KeltoNotifyPresent(&stats);
}

int GetGraphicsApiChoice() { return KeltoSelectedRenderingAPI(); }

void WritePlayerPreferences() { PlayerPrefs::Sync(); }
} // namespace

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
    player.raisePendingShellEvents = &RaisePendingShellEvents;
    player.notifyFramerateChange = &NotifyFramerateChange;
    player.shutdownTouchInput = &ShutdownTouchInput;
    player.writePlayerPreferences = &WritePlayerPreferences;
    SetPlayerServices(player);

    GfxDeviceServices gfx = GetGfxDeviceServices();
    gfx.presentFrameToShell = &PresentFrameToShell;
    gfx.getGraphicsApiChoice = &GetGraphicsApiChoice;
    gfx.getPhysicalMemoryMB = &GetPhysicalMemoryMB;
    gfx.initGraphicsContext = &InitGLContext;
    gfx.acquireGraphicsContext = &AcquireGLContext;
    gfx.releaseGraphicsContext = &ReleaseGLContext;
    SetGfxDeviceServices(gfx);
}

void FillFrameStats(const GfxDevice& device, KeltoFrameStats& stats)
{
    const FrameTimingCounters& counters = GetFrameTimingCounters();
    const GfxDeviceStats& deviceStats = device.GetFrameStats();
    stats = KeltoFrameStats{};
    stats.fixedBehaviourTicks = counters.fixedBehaviourTicks;
    stats.physicsTicks = counters.physicsTicks;
    stats.behaviourTicks = counters.behaviourTicks;
    stats.delayedCallTicks = counters.delayedCallTicks;
    stats.skinningTicks = counters.skinningTicks;
    stats.animationTicks = counters.animationTicks;
    stats.renderingTicks = counters.renderingTicks;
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
