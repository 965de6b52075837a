#pragma once
// The legacy particle emitter's internal calls: switching emission, reading
// the emission range and emitting from a script. A null or destroyed emitter
// raises the null-reference exception.
//
// Thread: main thread, at start-up after the scripting runtime.

#include <vector>

void RegisterParticlesInternalCalls();
// Every name RegisterParticlesInternalCalls registers, in its order.
const std::vector<const char*>& GetParticlesInternalCallNames();
