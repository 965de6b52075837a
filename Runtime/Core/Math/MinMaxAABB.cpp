/*
 * Converts an AABB to corner form, tests for emptiness and merges boxes.
 */
#include "Runtime/Core/Math/MinMaxAABB.h"

#include "Runtime/Core/Math/AABB.h"

MinMaxAABB::MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax())
{
}

bool MinMaxAABB::IsValid() const
{
    return !(m_Min == kVector3fInfinity || m_Max == -kVector3fInfinity);
}

MinMaxAABB MinMaxAABB::Union(const MinMaxAABB& a, const MinMaxAABB& b)
{
    MinMaxAABB result = Empty();
    if (a.IsValid())
        result = a;
    if (!b.IsValid())
        return result;
    // Both corners of b feed each side, so swapped corners in b still count; those of a don't.
    result.m_Min = Min(result.m_Min, Min(b.m_Max, b.m_Min));
    result.m_Max = Max(result.m_Max, Max(b.m_Max, b.m_Min));
    return result;
}
