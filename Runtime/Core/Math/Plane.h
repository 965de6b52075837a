#pragma once
// Plane as normal and distance: a point p lies on the positive side when
// Dot(normal, p) + distance ≥ 0. The same four floats read as a Vector4f are
// (normal.x, normal.y, normal.z, distance). A plain value type: default
// construction leaves the fields unset; the layout is shared with the
// scripting value type.

#include "Runtime/Core/Math/Vector4f.h"

class Plane
{
public:
    Vector3f m_Normal;
    float m_Distance;

    Plane() = default;
    constexpr Plane(const Vector3f& normal, float distance) : m_Normal(normal), m_Distance(distance) {}
    constexpr Plane(float a, float b, float c, float d) : m_Normal(a, b, c), m_Distance(d) {}

    const Vector3f& GetNormal() const { return m_Normal; }
    // Signed distance (in multiples of the normal's length).
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(m_Normal, p) + m_Distance; }
    // A unit normal through p.
    void SetNormalAndPosition(const Vector3f& normal, const Vector3f& p)
    {
        m_Normal = normal;
        m_Distance = -Dot(normal, p);
    }
    // Divides normal and distance by the normal's length.
    void Normalize()
    {
        const float inverseLength = 1.0f / Magnitude(m_Normal);
        m_Normal *= inverseLength;
        m_Distance *= inverseLength;
    }
    Vector4f AsVector4() const { return Vector4f(m_Normal, m_Distance); }

    bool operator==(const Plane& p) const { return m_Normal == p.m_Normal && m_Distance == p.m_Distance; }
    bool operator!=(const Plane& p) const { return !(*this == p); }
};

static_assert(sizeof(Plane) == 16 && offsetof(Plane, m_Distance) == 12);
static_assert(std::is_trivial_v<Plane> && std::is_standard_layout_v<Plane>);
