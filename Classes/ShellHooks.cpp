// The shell's remaining answers to the engine, for what this shell does not
// have yet: motion sensors, game controllers, external displays, the screen's
// density and interface rotation.

#include "Runtime/IPhone/EngineInterface.h"

void KeltoStartMotionUpdates(void) {}

void KeltoReadMotionSensors(void) {}

void KeltoPollGameControllers(void) {}

bool KeltoDisplayAvailable(KeltoScreen) { return false; }

float KeltoScreenDPI(void) { return -1.0f; }

void KeltoAttemptRotationToDeviceOrientation(void) {}
