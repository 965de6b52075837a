#pragma once
// The settings record of a module-based particle system and its runtime
// state. The settings are read by the update; the state is written by the
// system's update job and by the main-thread frame steps.

#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/SubEmittersModule.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstdint>

struct ParticleSystemSettings
{
    float duration = 5.0f;   // length of one cycle in seconds
    float startDelay = 0.0f; // seconds before emission starts
    float speed = 1.0f;      // simulation speed; negative counts as 0
    bool looping = true;     // the cycle repeats; else emission stops after the first
    bool localSpace = false; // particles live in the system's local space, else in world space
};

struct ParticleSystemState
{
    // A stopped state at cycle time 0, identity matrices, unit scale, empty
    // bounds.
    ParticleSystemState();

    float accumulatedTime;  // scaled time received but not yet simulated
    float delayRemaining;   // start delay still to wait
    bool playing;           // simulates time and emits
    bool stopped;           // a non-looping cycle ended
    bool stopEmitting;      // no further emission; leaves the live list once empty
    int64_t raycastBudget;  // the system's budget for the running step
    bool isSubEmitter;      // driven by a parent as a sub-emitter
    bool queueSubEmitterCommands;
    bool supportsProcedural;   // qualifies for closed-form bounds
    bool invalidateProcedural; // closed-form bounds not allowed
    int32_t cycle;             // completed cycles of a looping system
    Matrix4x4f localToWorld;   // emitter rotation and translation at the last pre-update
    Matrix4x4f worldToLocal;
    Vector3f emitterVelocity;  // world space
    Vector3f emitterScale;     // lossy world scale
    Vector3f boundsMin;        // particle bounds in the simulation space
    Vector3f boundsMax;
    float minBoundsMargin;
    float time;                // position in the current cycle, 0 … duration
    EmissionState emission;
    // Main thread: captured at the pre-update, released after the update.
    DynamicArray<WindSnapshot> windSnapshots{kMemParticles};
    // Per frame, from the pre-update to the end of the update: the children's
    // emission settings by kind, and the commands queued for them (never more
    // than subEmitterCommandCapacity).
    SubEmitterDataList subEmitterData[kSubEmitterKinds];
    DynamicArray<SubEmitterCommand> subEmitterCommands{kMemParticles};
    size_t subEmitterCommandCapacity = 0;
    // Main thread, per frame: the collision planes (normal, d) in the
    // simulation's space.
    DynamicArray<Vector4f> collisionPlanes{kMemParticles};
    size_t raycastCursor = 0; // first particle of the next world-ray window
    // Procedural mode: one record per emission, grown by doubling.
    DynamicArray<PendingEmission> pendingEmissions{kMemParticles};
};
