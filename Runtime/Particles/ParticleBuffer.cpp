/*
 * Keeps the particle attributes in parallel arrays of equal length and moves, grows and places
 * them together. Resizing, copying or swapping single particles and external storage go through
 * ForEachArrayInUse, which the flags and the accumulator count steer. CopyRange and the
 * constructor name the arrays themselves, so a new attribute must be added there as well, and
 * kBytesPerParticle must grow with it.
 */
#include "Runtime/Particles/ParticleBuffer.h"

#include <algorithm>
#include <utility>

namespace
{
template<class T>
void AssignSlice(DynamicArray<T>& array, uint8_t*& cursor, size_t capacity)
{
    T* first = reinterpret_cast<T*>(cursor);
    array.assign_external(first, first + capacity);
    // Slices follow each other without padding. That keeps them aligned because the element types
    // are built from 4-byte parts or smaller; with capacity 100 the positions take the first 1200
    // bytes.
    cursor += capacity * sizeof(T);
}

template<class T>
void Fill(DynamicArray<T>& array, size_t count, const T& value)
{
    array.resize_uninitialized(count);
    // Overwrites old elements as well as new ones, so switching an optional array on a second time
    // resets its values.
    std::fill(array.begin(), array.end(), value);
}
} // namespace

ParticleBuffer::ParticleBuffer(MemLabel label)
{
    // Arrays that are still switched off get the label too, since they may allocate later.
    for (auto* array : {&position, &velocity, &animatedVelocity, &axisOfRotation})
        array->SetLabel(label);
    for (auto* array : {&rotation, &rotationalSpeed, &size, &lifetime, &startLifetime, &emitAccumulator[0],
                        &emitAccumulator[1]})
        array->SetLabel(label);
    color.SetLabel(label);
    randomSeed.SetLabel(label);
}

// The arrays in use, in the order SetExternalStorage lays them out.
template<class Visit>
void ParticleBuffer::ForEachArrayInUse(Visit&& visit)
{
    visit(position);
    visit(velocity);
    visit(animatedVelocity);
    visit(rotation);
    if (usesRotationalSpeed)
        visit(rotationalSpeed);
    visit(size);
    visit(color);
    visit(randomSeed);
    visit(lifetime);
    visit(startLifetime);
    if (usesAxisOfRotation)
        visit(axisOfRotation);
    for (int i = 0; i < numEmitAccumulators; ++i)
        visit(emitAccumulator[i]);
}

bool ParticleBuffer::Resize(size_t count)
{
    // Reserve everything first so that a refusal leaves all sizes equal.
    bool reserved = true;
    ForEachArrayInUse([&](auto& array) {
        // Grows at least twofold to keep repeated small increases cheap: from capacity 100, a
        // count of 101 reserves 200 and a count of 500 reserves 500. After one refusal the
        // remaining arrays are skipped; those already grown keep their capacity, but not a new
        // size.
        if (reserved && count > array.capacity())
            reserved = array.reserve(std::max(count, array.capacity() * 2));
    });
    if (!reserved)
        return false;
    // The capacity is already there, so this second pass needs no memory and the sizes change
    // together.
    ForEachArrayInUse([&](auto& array) { array.resize_uninitialized(count); });
    return true;
}

void ParticleBuffer::CopyParticle(size_t destination, size_t source)
{
    // Killing the last particle copies a slot onto itself, which changes nothing.
    ForEachArrayInUse([&](auto& array) { array[destination] = array[source]; });
}

void ParticleBuffer::Swap(size_t a, size_t b)
{
    ForEachArrayInUse([&](auto& array) { std::swap(array[a], array[b]); });
}

void ParticleBuffer::CopyRange(const ParticleBuffer& source, size_t start, bool copyAxis, bool copyAccumulators)
{
    const size_t count = source.GetParticleCount();
    // Writes through iterators and never grows the target, so the caller must have resized this
    // buffer to at least start + count.
    auto copy = [&](auto& to, const auto& from) { std::copy(from.begin(), from.begin() + count, to.begin() + start); };
    copy(position, source.position);
    copy(velocity, source.velocity);
    copy(animatedVelocity, source.animatedVelocity);
    copy(rotation, source.rotation);
    if (usesRotationalSpeed)
    {
        // A source without the array supplies the same default that switching it on would give.
        if (source.usesRotationalSpeed)
            copy(rotationalSpeed, source.rotationalSpeed);
        else
            std::fill(rotationalSpeed.begin() + start, rotationalSpeed.begin() + start + count, 0.0f);
    }
    copy(size, source.size);
    copy(color, source.color);
    copy(randomSeed, source.randomSeed);
    copy(lifetime, source.lifetime);
    copy(startLifetime, source.startLifetime);
    // When the axis is in use but not asked for, its slots keep what they held, which after a
    // Resize is uninitialised; the caller then has to fill them. The same goes for the
    // accumulators below.
    if (copyAxis && usesAxisOfRotation)
    {
        if (source.usesAxisOfRotation)
            copy(axisOfRotation, source.axisOfRotation);
        else
            std::fill(axisOfRotation.begin() + start, axisOfRotation.begin() + start + count, Vector3f(0, 1, 0));
    }
    if (copyAccumulators)
    {
        for (int i = 0; i < numEmitAccumulators; ++i)
        {
            if (i < source.numEmitAccumulators)
                copy(emitAccumulator[i], source.emitAccumulator[i]);
            else
                std::fill(emitAccumulator[i].begin() + start, emitAccumulator[i].begin() + start + count, 0.0f);
        }
    }
}

void ParticleBuffer::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = true;
    Fill(axisOfRotation, GetParticleCount(), Vector3f(0, 1, 0));
}

void ParticleBuffer::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = true;
    Fill(rotationalSpeed, GetParticleCount(), 0.0f);
}

void ParticleBuffer::SetUsesCollisionEvents(bool uses)
{
    // Setting the current state again must not lose events that are already collected.
    if (uses == usesCollisionEvents)
        return;
    usesCollisionEvents = uses;
    if (!uses)
        collisionEvents.Clear();
}

void ParticleBuffer::SetNumEmitAccumulators(int count)
{
    count = std::clamp(count, 0, kMaxEmitAccumulators);
    // Accumulators already in use keep their fractions: going from 1 to 2 zeroes just the second.
    // The loop starts at the old count, so the member is updated after it.
    for (int i = numEmitAccumulators; i < count; ++i)
        Fill(emitAccumulator[i], GetParticleCount(), 0.0f);
    numEmitAccumulators = count;
}

void ParticleBuffer::SetExternalStorage(void* block, size_t capacity)
{
    uint8_t* cursor = static_cast<uint8_t*>(block);
    // The flags and the accumulator count decide which arrays get a slice and where it starts, so
    // set them before this call.
    ForEachArrayInUse([&](auto& array) { AssignSlice(array, cursor, capacity); });
}
