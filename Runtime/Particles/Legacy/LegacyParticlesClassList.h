#pragma once
// The legacy particle components' class list, called from the start-up
// lists after the physics and rendering lists: the emitters, the animator,
// the renderer and the world collider.

#include <cstdint>

inline constexpr int32_t kLegacyParticlesClassOrder[] = {
    88, // ParticleEmitter
    15, // EllipsoidParticleEmitter
    12, // ParticleAnimator
    26, // ParticleRenderer
    76, // WorldParticleCollider
};

void RegisterLegacyParticlesClasses();
