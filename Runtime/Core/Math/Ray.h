#pragma once
// Ray as origin and direction. The direction need not be unit length: ray
// parameters t count multiples of it. A plain value type: default construction
// leaves the fields unset; the layout is shared with the scripting value type.

#include "Runtime/Core/Math/Vector3f.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    constexpr Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }

    bool operator==(const Ray& r) const { return m_Origin == r.m_Origin && m_Direction == r.m_Direction; }
};

static_assert(sizeof(Ray) == 24 && offsetof(Ray, m_Direction) == 12);
static_assert(std::is_trivial_v<Ray> && std::is_standard_layout_v<Ray>);
