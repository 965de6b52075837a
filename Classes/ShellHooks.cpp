// The shell's remaining answers to the engine, for what this shell does not
// have yet: motion sensors and the screen's density.

#include "Runtime/IPhone/EngineInterface.h"

void KeltoStartMotionUpdates(void) {}

void KeltoReadMotionSensors(void) {}

float KeltoScreenDPI(void) { return -1.0f; }
