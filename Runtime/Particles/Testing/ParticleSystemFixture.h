#pragma once
// Test-only creation of module-based particle systems. Nothing in the player
// creates one, so tests and benchmarks make them here: the object model
// started with the class lists up to rendering plus ParticleSystem, a game
// object with a Transform and a ParticleSystem, settings and modules at the
// defaults below, generators seeded, a reset state with playing set, and the
// system listed as AddToLiveList lists it. Main thread.

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class Matrix4x4f;

void StartParticlesEngine();
// Registers ParticleSystem and ParticleSystemRenderer alone, for engines of the areas below that start
// the rest themselves (physics tests).
void RegisterParticleSystemClasses();
// Unlists every system, destroys every object left and stops the engine.
void StopParticlesEngine();

// A listed, playing system on a new active game object named name. Settings:
// duration 5, looping, world space; the initial module's generator seeded
// with seed, the shape module's with seed + 1, the force module's with
// seed + 2.
ParticleSystem& MakeTestParticleSystem(const char* name = "particles", uint32_t seed = 0);

// Appends count particles emitted at cycle time time as the spawning code
// does: initial values at the emission matrix (localToWorld, or the identity
// in local space), then the shape module when enabled, then the start speed
// with the emitter velocity. Returns the index of the first new particle.
size_t SpawnTestParticles(ParticleSystem& system, size_t count, float time);

// Installs a time manager (once per engine start) with this fixed time step.
void SetTestFixedTimeStep(float step);
