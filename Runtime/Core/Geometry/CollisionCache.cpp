/*
 * Remembers one collision result per grid cell and axis direction. Insert and Lookup reduce their
 * arguments to a 64-bit key with ComputeKey and pass it to InsertKey and LookupKey, which work on
 * the hash map or, for one reserved key, on a value beside it. Both sides must use the same
 * cellSize, as it shapes the key and is not stored. Entries stay until they are overwritten or
 * Clear is called.
 */
#include "Runtime/Core/Geometry/CollisionCache.h"

#include "Runtime/Core/Utilities/Hash.h"

#include <sparsehash/dense_hash_map>

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr uint64_t kKeySeed = 0xDEADBEEF186726FEull;
// The hash map reserves one key value to mark empty buckets; a real key equal
// to it is kept beside the map.
constexpr uint64_t kEmptyBucketKey = ~0ull;

// Keys are already well mixed, so no further hashing is done. The direction code changes just the
// low three bits, so the six directions of a cell share this hash and are told apart by comparing
// full keys.
struct UpperHalfHash
{
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

// The range is tested before the cast because converting an out-of-range float to int32_t is
// undefined. floor, unlike truncation, keeps -0.5 (cell -1) apart from 0.5 (cell 0).
int32_t CellCoordinate(float value)
{
    const float cell = std::floor(value);
    if (!(cell >= -2147483648.0f)) // also NaN
        return INT32_MIN;
    if (cell >= 2147483648.0f)
        return INT32_MAX;
    return int32_t(cell);
}
} // namespace

struct CollisionCache::Table
{
    // dense_hash_map needs its empty key before any insertion. No deleted key is set, as entries
    // are not erased singly.
    Table() { map.set_empty_key(kEmptyBucketKey); }

    google::dense_hash_map<uint64_t, CollisionCacheValue, UpperHalfHash> map;
    std::optional<CollisionCacheValue> emptyKeyValue;
};

CollisionCache::CollisionCache() : m_Table(std::make_unique<Table>()) {}

// Defined here, where Table is complete, because unique_ptr needs the full type to delete it.
CollisionCache::~CollisionCache() = default;

int CollisionCache::GetDirectionCode(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

uint64_t CollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    // With cellSize 0.5, position (1.2, 5, -0.3) falls in cell (2, 2, -1).
    const int32_t cell[3] = {CellCoordinate(position.x / cellSize), CellCoordinate(position.y / (4.0f * cellSize)),
                             CellCoordinate(position.z / cellSize)};
    return MurmurHash64(cell, int32_t(sizeof cell), kKeySeed) ^ uint64_t(GetDirectionCode(direction));
}

bool CollisionCache::Insert(const Vector3f& position, const Vector3f& direction, const CollisionCacheValue& value,
                            float cellSize)
{
    InsertKey(ComputeKey(position, direction, cellSize), value);
    return true;
}

bool CollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, CollisionCacheValue& out,
                            float cellSize) const
{
    return LookupKey(ComputeKey(position, direction, cellSize), out);
}

void CollisionCache::InsertKey(uint64_t key, const CollisionCacheValue& value)
{
    // The map must not be given its own empty marker as a key, so that key takes the separate
    // slot; LookupKey makes the same split.
    if (key == kEmptyBucketKey)
        m_Table->emptyKeyValue = value;
    else
        m_Table->map[key] = value;
}

bool CollisionCache::LookupKey(uint64_t key, CollisionCacheValue& out) const
{
    if (key == kEmptyBucketKey)
    {
        if (!m_Table->emptyKeyValue)
            return false;
        out = *m_Table->emptyKeyValue;
        return true;
    }
    const auto it = m_Table->map.find(key);
    if (it == m_Table->map.end())
        return false;
    out = it->second;
    return true;
}

size_t CollisionCache::Size() const { return m_Table->map.size() + (m_Table->emptyKeyValue ? 1 : 0); }

void CollisionCache::Clear()
{
    m_Table->map.clear();
    m_Table->emptyKeyValue.reset();
}
