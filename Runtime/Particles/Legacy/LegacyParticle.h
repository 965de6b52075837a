#pragma once
// The legacy particle record and the record an emitter shares with the
// animator, the world collider and the renderer of its game object.
//
// Thread: main thread only.

#include "Runtime/Particles/ParticleRandom.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <limits>

// One particle. position and velocity are in world space when the emitter
// simulates in world space, else in the emitter's space (rotation and
// position of its transform, no scale).
struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;            // quad edge, world units
    float rotation;        // radians about the viewing axis
    float angularVelocity; // radians per second
    float energy;          // remaining life, seconds; removed at 0 or below
    float startEnergy;
    Color32 color;
};
static_assert(sizeof(Particle) == 48, "particles are copied as plain 48-byte records");

using ParticleArray = DynamicArray<Particle>;

// Most particles one emitter holds.
inline constexpr uint32_t kMaxLegacyParticles = 16250;

struct ParticleUpdateContext
{
    Vector3f boundsMin{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::infinity()};
    Vector3f boundsMax{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
    float maxSize = 0;
    // Largest size a particle can reach (raised by a growing animator).
    float maxParticleSize = 0;
    float maxEnergy = 0;
    bool worldSpace = false;
    // Set whenever an update found emission on; cleared by deactivation.
    bool wasEmitting = false;
    bool emit = false;

    void ResetBounds()
    {
        const float inf = std::numeric_limits<float>::infinity();
        boundsMin = Vector3f(inf, inf, inf);
        boundsMax = Vector3f(-inf, -inf, -inf);
    }
    void Encapsulate(const Vector3f& p)
    {
        boundsMin = Vector3f(p.x < boundsMin.x ? p.x : boundsMin.x, p.y < boundsMin.y ? p.y : boundsMin.y,
                             p.z < boundsMin.z ? p.z : boundsMin.z);
        boundsMax = Vector3f(p.x > boundsMax.x ? p.x : boundsMax.x, p.y > boundsMax.y ? p.y : boundsMax.y,
                             p.z > boundsMax.z ? p.z : boundsMax.z);
    }
};

// A random value between a and b from one draw r in [0, 1], the legacy
// components' one form: a at r = 1, b at r = 0.
inline float RandomBetween(ParticleRandom& random, float a, float b)
{
    const float r = random.GetFloat();
    return a * r + b * (1.0f - r);
}

// Removes particle index by moving the last one into its place.
inline void RemoveParticleSwapBack(ParticleArray& particles, size_t index)
{
    particles[index] = particles[particles.size() - 1];
    particles.resize_uninitialized(particles.size() - 1);
}
