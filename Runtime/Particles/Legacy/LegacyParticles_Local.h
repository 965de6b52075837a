#pragma once
// What the legacy particle components share inside their area.

#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

// Meta flag of the settings shown in the inspector's simple view.
inline constexpr uint32_t kMetaParticleSetting = 0x800;

// float -> whole count, truncated toward zero; negative and NaN give 0,
// anything at or above limit gives limit.
inline uint32_t TruncateCount(float value, uint32_t limit)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= float(limit))
        return limit;
    return uint32_t(value);
}

inline Vector3f ComponentMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f ComponentMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}

