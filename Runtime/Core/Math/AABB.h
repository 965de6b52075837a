#pragma once
// Axis-aligned box as center and extent (the half size per axis, never
// negative in a valid box). A plain value type: default construction leaves
// the fields unset; the layout (m_Center, m_Extent) is shared with the
// scripting value type "Bounds".

#include "Runtime/Core/Math/Vector3f.h"

class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }
    void FromMinMax(const Vector3f& min, const Vector3f& max)
    {
        m_Center = (max + min) * 0.5f;
        m_Extent = (max - min) * 0.5f;
    }

    // Inclusive on every face: center − extent ≤ p ≤ center + extent.
    bool Contains(const Vector3f& p) const;
    bool IsInside(const Vector3f& p) const { return Contains(p); }
    // Grows the box to contain p.
    void Encapsulate(const Vector3f& p);

    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }
};

static_assert(sizeof(AABB) == 24 && offsetof(AABB, m_Extent) == 12);
static_assert(std::is_trivial_v<AABB> && std::is_standard_layout_v<AABB>);
