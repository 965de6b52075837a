#pragma once
// Reuse of particle world-collision results: a position is quantised into a
// grid cell (cells are four times as tall as they are wide), a direction is
// reduced to one of six axis directions, and one value is kept per (cell,
// direction) key. The collision module owns one cache and picks the cell size.
//
// Not thread-safe: used by the particle update of one system at a time.

#include "Runtime/Core/Math/Vector3f.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The collision module's cached result, stored and returned unchanged.
struct CollisionCacheValue
{
    float floats[4];
    int32_t ints[2];
};

static_assert(sizeof(CollisionCacheValue) == 24);

class CollisionCache
{
public:
    CollisionCache();
    ~CollisionCache();
    CollisionCache(const CollisionCache&) = delete;
    CollisionCache& operator=(const CollisionCache&) = delete;

    // Stores value under the key of (position, direction, cellSize), replacing
    // what was stored there; always true. cellSize is in world units and
    // should be positive (other values still give some deterministic key).
    bool Insert(const Vector3f& position, const Vector3f& direction, const CollisionCacheValue& value,
                float cellSize);
    // Copies the value stored under the key into out and returns true; false
    // (out untouched) when nothing is stored there.
    bool Lookup(const Vector3f& position, const Vector3f& direction, CollisionCacheValue& out, float cellSize) const;

    // The same operations on a precomputed key.
    void InsertKey(uint64_t key, const CollisionCacheValue& value);
    bool LookupKey(uint64_t key, CollisionCacheValue& out) const;

    size_t Size() const;
    void Clear();

    // MurmurHash64 (seed 0xDEADBEEF186726FE) of the cell's three int32
    // coordinates floor(x / s), floor(y / (4·s)), floor(z / s), xored with the
    // direction code. Coordinates beyond the int32 range saturate; NaN gives
    // INT32_MIN.
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);
    // 0/1: +x/−x, 2/3: +y/−y, 4/5: +z/−z, by the largest magnitude (x wins
    // ties over y and z, y over z); zero components count as negative.
    static int GetDirectionCode(const Vector3f& direction);

private:
    struct Table;
    std::unique_ptr<Table> m_Table;
};
