/*
 * Converts a min/max box to center and extent, tests points against a box and grows a box around a
 * point.
 */
#include "Runtime/Core/Math/AABB.h"

#include "Runtime/Core/Math/MinMaxAABB.h"

AABB::AABB(const MinMaxAABB& box)
{
    FromMinMax(box.m_Min, box.m_Max);
}

bool AABB::Contains(const Vector3f& p) const
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < m_Center[i] - m_Extent[i] || p[i] > m_Center[i] + m_Extent[i])
            return false;
    return true;
}

void AABB::Encapsulate(const Vector3f& p)
{
    // Both corners come from the old box, before either field changes.
    const Vector3f hi = Max(m_Center + m_Extent, p);
    const Vector3f lo = Min(m_Center - m_Extent, p);
    m_Center = (hi + lo) / 2.0f;
    m_Extent = (hi - lo) / 2.0f;
}
