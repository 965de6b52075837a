// The shell's side of the engine interface for the headless player: no
// rendering API is selected (the engine runs without a graphics device), so
// there are no GL contexts or displays, and presents and frame-rate changes
// need nothing of the shell.

#include "Runtime/IPhone/EngineInterface.h"

int KeltoSelectedRenderingAPI(void) { return kKeltoApiNone; }

void KeltoNotifyGfxInited(void) {}

void KeltoNotifyPresent(const KeltoFrameStats*) {}

// The headless loop reads EngineGetDisplayLinkFPS every tick.
void KeltoNotifyFramerateChange(int) {}

void KeltoStartMotionUpdates(void) {}

void KeltoReadMotionSensors(void) {}

KeltoGLContext KeltoMainEAGLContext(void) { return nullptr; }

void KeltoInitMainDisplayRendering(unsigned* width, unsigned* height)
{
    *width = 0;
    *height = 0;
}

KeltoGLContext KeltoMainDisplayEAGLContext(void) { return nullptr; }

void SetCurrentEAGLContext(KeltoGLContext) {}

bool KeltoDisplayAvailable(KeltoScreen) { return false; }

float KeltoScreenDPI(void) { return -1.0f; }

void KeltoAttemptRotationToDeviceOrientation(void) {}
