#pragma once
// Sphere as center and radius. A plain value type: default construction
// leaves the fields unset.

#include "Runtime/Core/Math/Vector3f.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    bool operator==(const Sphere& s) const { return m_Center == s.m_Center && m_Radius == s.m_Radius; }
};

static_assert(sizeof(Sphere) == 16 && offsetof(Sphere, m_Radius) == 12);
static_assert(std::is_trivial_v<Sphere> && std::is_standard_layout_v<Sphere>);
