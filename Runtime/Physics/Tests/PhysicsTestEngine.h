#pragma once
// The engine the physics tests and benchmarks run on: the object model with
// the classes of the serialization, player-manager, mesh and physics areas,
// the message tables, and a time manager and the physics manager in their
// slots. Stop destroys every object left and runs the clean-up hooks.
//
// Main thread only; one engine at a time.

void StartPhysicsTestEngine();
void StopPhysicsTestEngine();
