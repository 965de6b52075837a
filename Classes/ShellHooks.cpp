// The shell's remaining answers to the engine, for what this shell does not
// have yet: motion sensors, game controllers and the screen's density.

#include "Runtime/IPhone/EngineInterface.h"

void KeltoStartMotionUpdates(void) {}

void KeltoReadMotionSensors(void) {}

void KeltoPollGameControllers(void) {}

float KeltoScreenDPI(void) { return -1.0f; }
