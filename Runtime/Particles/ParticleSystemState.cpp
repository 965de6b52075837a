/*
 * Gives a fresh state its starting values; other members keep their in-class defaults.
 */
#include "Runtime/Particles/ParticleSystemState.h"

// The bounds start inverted, minimum at plus infinity, so the first point folded in replaces both.
ParticleSystemState::ParticleSystemState()
    : accumulatedTime(0.0f), delayRemaining(0.0f), playing(false), stopped(false), stopEmitting(false),
      raycastBudget(0), isSubEmitter(false), queueSubEmitterCommands(false), supportsProcedural(false),
      invalidateProcedural(false), cycle(0), localToWorld(Matrix4x4f::Identity()),
      worldToLocal(Matrix4x4f::Identity()), emitterVelocity(kVector3fZero), emitterScale(kVector3fOne),
      boundsMin(kVector3fInfinity), boundsMax(-kVector3fInfinity), minBoundsMargin(0.0f), time(0.0f)
{
}
