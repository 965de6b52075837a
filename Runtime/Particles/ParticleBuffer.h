#pragma once
// ParticleBuffer: the live particles of one module-based particle system as a
// structure of arrays, one growable array per attribute, all as long as the
// particle count. Optional arrays (rotation axis, rotational speed, collision
// events, sub-emitter accumulators) exist only while switched on; arrays not
// in use are neither resized nor copied. Particle order means nothing: a
// killed particle's slot takes the last particle.
//
// Thread: one thread at a time (a system's buffers belong to its update job
// while it runs).

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector3f.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

// One world collision of a particle, recorded for the collision messages.
struct ParticleCollisionEvent
{
    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& inIntersection, const Vector3f& inNormal, const Vector3f& inVelocity,
                           int32_t inColliderInstanceID, int32_t inReceiverInstanceID)
        : intersection(inIntersection), normal(inNormal), velocity(inVelocity),
          colliderInstanceID(inColliderInstanceID), receiverInstanceID(inReceiverInstanceID)
    {
    }

    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t receiverInstanceID;
};

// Two event lists, one collecting while the other is delivered.
struct ParticleCollisionEvents
{
    DynamicArray<ParticleCollisionEvent> lists[2];
    int32_t active = 0;

    void Clear()
    {
        lists[0].clear();
        lists[1].clear();
    }
};

class ParticleBuffer
{
public:
    static constexpr int kMaxEmitAccumulators = 2;
    // Bytes per particle that SetExternalStorage needs with every optional
    // array in use.
    static constexpr size_t kBytesPerParticle = 84;

    // Every array allocates under label (the renderer's temporary buffers
    // use the default label of DynamicArray).
    explicit ParticleBuffer(MemLabel label = kMemParticles);
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetParticleCount() const { return position.size(); }

    // Sets the size of every array in use; new slots are uninitialised. False
    // (every size unchanged) when the memory could not be had.
    bool Resize(size_t count);
    // Copies particle source over destination in every array in use except
    // the collision events.
    void CopyParticle(size_t destination, size_t source);
    void Swap(size_t a, size_t b);
    // Copies every particle of source to [start, start + source count), which
    // must exist already. The axis and the accumulators (this buffer's count
    // of them) only when asked.
    void CopyRange(const ParticleBuffer& source, size_t start, bool copyAxis, bool copyAccumulators);
    // Kills particle index of a buffer whose running count is count: the last
    // particle moves into its slot; returns the new count. The caller examines
    // the slot again and resizes to the final count after its loop.
    size_t KillParticle(size_t index, size_t count)
    {
        CopyParticle(index, count - 1);
        return count - 1;
    }

    // Switch the optional arrays on: every existing particle gets axis (0, 1, 0)
    // or rotational speed 0.
    void SetUsesAxisOfRotation();
    void SetUsesRotationalSpeed();
    // Switching off clears the events.
    void SetUsesCollisionEvents(bool uses);
    bool GetUsesAxisOfRotation() const { return usesAxisOfRotation; }
    bool GetUsesRotationalSpeed() const { return usesRotationalSpeed; }
    bool GetUsesCollisionEvents() const { return usesCollisionEvents; }
    // 0 to 2 (clamped): accumulators from the old count up to the new one are
    // sized to the particle count and zeroed.
    void SetNumEmitAccumulators(int count);
    int GetNumEmitAccumulators() const { return numEmitAccumulators; }

    // Points every array in use at consecutive slices of block (capacity
    // particles; kBytesPerParticle each suffices for every optional array),
    // freeing owned storage first. The arrays never free the block; growing
    // one copies it into owned storage.
    void SetExternalStorage(void* block, size_t capacity);

    DynamicArray<Vector3f> position;
    DynamicArray<Vector3f> velocity;
    DynamicArray<Vector3f> animatedVelocity;
    DynamicArray<Vector3f> axisOfRotation;
    DynamicArray<float> rotation;
    DynamicArray<float> rotationalSpeed;
    DynamicArray<float> size;
    DynamicArray<Color32> color;
    DynamicArray<uint32_t> randomSeed;
    DynamicArray<float> lifetime;
    DynamicArray<float> startLifetime;
    DynamicArray<float> emitAccumulator[kMaxEmitAccumulators];
    ParticleCollisionEvents collisionEvents;

private:
    template<class Visit>
    void ForEachArrayInUse(Visit&& visit);

    bool usesAxisOfRotation = false;
    bool usesRotationalSpeed = false;
    bool usesCollisionEvents = false;
    int32_t numEmitAccumulators = 0;
};
