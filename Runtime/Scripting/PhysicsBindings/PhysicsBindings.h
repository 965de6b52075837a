#pragma once
// The physics classes' internal calls, and the converter that turns a
// collision record into the managed "Collision" (installed into the physics
// module, which the scripting bridge asks when a collision message's script
// method takes its argument).
//
// Thread: main thread, at start-up after the scripting runtime.

void RegisterPhysicsInternalCalls();
