#pragma once
// KeltoEngine.Plane: points p with Dot(normal, p) + distance = 0.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Ray.h"

namespace KeltoEngine
{
struct Plane
{
    KELTO_VALUE_STRUCT(Plane)
    KELTO_FIELD(private, Vector3, m_Normal);
    KELTO_FIELD(private, float, m_Distance);

public:
    Plane() = default;
    Plane(Vector3 normal, Vector3 point)
        : m_Normal(Vector3::Normalize(normal)), m_Distance(-Vector3::Dot(m_Normal, point))
    {
    }

    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // enter is written on every path: 0 when parallel, negative behind.
    bool Raycast(Ray ray, float& enter) const
    {
        const float a = Vector3::Dot(ray.get_direction(), m_Normal);
        const float b = -Vector3::Dot(ray.get_origin(), m_Normal) - m_Distance;
        if (Mathf::NearlyEqual(a, 0.0f))
        {
            enter = 0.0f;
            return false;
        }
        enter = b / a;
        return enter > 0.0f;
    }
};
} // namespace KeltoEngine
