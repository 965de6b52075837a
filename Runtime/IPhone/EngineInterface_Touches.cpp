// The main view's touches into the engine. The engine's touch input (the
// per-frame touch snapshot) plugs in here; until it exists the touches are
// taken and dropped, so the shell's forwarding stays whole.

#include "Runtime/IPhone/EngineInterface.h"

void EngineTouchesBegan(KeltoTouchSet, KeltoTouchEvent) {}

void EngineTouchesMoved(KeltoTouchSet, KeltoTouchEvent) {}

void EngineTouchesEnded(KeltoTouchSet, KeltoTouchEvent) {}

void EngineTouchesCancelled(KeltoTouchSet, KeltoTouchEvent) {}
