#pragma once
// Axis-aligned box as minimum and maximum corners. The empty box has
// min = (+∞, +∞, +∞) and max = (−∞, −∞, −∞); a box whose min is all +∞ or whose
// max is all −∞ counts as empty. A plain value type: default construction
// leaves the fields unset (use Init for the empty box).

#include "Runtime/Core/Math/Vector3f.h"

class AABB;

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() = default;
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box);

    // The empty box.
    void Init()
    {
        m_Min = kVector3fInfinity;
        m_Max = -kVector3fInfinity;
    }
    static MinMaxAABB Empty() { return MinMaxAABB(kVector3fInfinity, -kVector3fInfinity); }
    // False for the empty forms (min all +∞ or max all −∞).
    bool IsValid() const;
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }

    // The smallest box holding both; an empty operand is ignored.
    static MinMaxAABB Union(const MinMaxAABB& a, const MinMaxAABB& b);

    bool operator==(const MinMaxAABB& b) const { return m_Min == b.m_Min && m_Max == b.m_Max; }
    bool operator!=(const MinMaxAABB& b) const { return !(*this == b); }
};

static_assert(sizeof(MinMaxAABB) == 24 && offsetof(MinMaxAABB, m_Max) == 12);
static_assert(std::is_trivial_v<MinMaxAABB> && std::is_standard_layout_v<MinMaxAABB>);
