#include "Classes/Tests/FakeEngine.h"

#include "Runtime/IPhone/EngineInterface.h"

namespace
{
FakeEngine s_Engine;

void Record(std::string call) { s_Engine.log.push_back(std::move(call)); }

void RunFrame(const char* name)
{
    Record(name);
    ++s_Engine.frames;
    if (s_Engine.duringFrame)
        s_Engine.duringFrame();
    const KeltoFrameStats stats = {};
    KeltoNotifyPresent(&stats);
}
} // namespace

FakeEngine& Engine() { return s_Engine; }

void ResetEngine() { s_Engine = FakeEngine(); }

void EngineInitNoGraphics(const char*) { Record("EngineInitNoGraphics"); }

void EngineInitGraphics(void)
{
    Record("EngineInitGraphics");
    KeltoNotifyGfxInited();
}

void EngineStartFirstLevel(void) { Record("EngineStartFirstLevel"); }

void EngineUpdateDisplayList(KeltoDisplayManager) { Record("EngineUpdateDisplayList"); }

void EngineSetFocus(bool focus) { Record(focus ? "EngineSetFocus(true)" : "EngineSetFocus(false)"); }

void EngineSetPaused(bool paused)
{
    s_Engine.paused = paused;
    Record(paused ? "EngineSetPaused(true)" : "EngineSetPaused(false)");
}

bool EngineIsPaused(void) { return s_Engine.paused; }

void EngineShutdown(void) { Record("EngineShutdown"); }

void EngineUpdateInput(void) {}

void EnginePlayerLoopStep(void)
{
    if (!s_Engine.paused)
        RunFrame("frame");
}

void EnginePlayerLoopStepNoQuit(void) { RunFrame("last frame"); }

bool EngineIsRenderingAPISupported(int api)
{
    Record("EngineIsRenderingAPISupported(" + std::to_string(api) + ")");
    return s_Engine.highestSupportedApi == -1 || s_Engine.highestSupportedApi >= api;
}

int EngineGetDisplayLinkFPS(void) { return s_Engine.displayLinkFPS; }

void EngineRequestResolution(unsigned width, unsigned height)
{
    Record("EngineRequestResolution(" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

void EngineUpdateSurfaceSize(unsigned width, unsigned height, int)
{
    s_Engine.surfaceWidth = width;
    s_Engine.surfaceHeight = height;
}

void EngineQueueLocalNotification(KeltoNotification) { Record("EngineQueueLocalNotification"); }

void EngineQueueRemoteNotification(KeltoNotification) { Record("EngineQueueRemoteNotification"); }

void EngineSetDeviceToken(const void*, unsigned length)
{
    Record("EngineSetDeviceToken(" + std::to_string(length) + " bytes)");
}

void EngineSetRemoteNotificationError(const char* error)
{
    Record(std::string("EngineSetRemoteNotificationError(") + error + ")");
}
