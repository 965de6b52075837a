/*
 * Sends the point, distance and ray queries of a box to the engine and gives the box its managed
 * equality, hash and text. The query wrappers take their arguments by value and pass the addresses
 * of those copies, so the caller's box, point and ray cannot change. Equality, hash and text are
 * all built from the same two vectors, centre and extents.
 */
#include "ScriptingApi/Math/Bounds.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/MathText_Local.h"

namespace KeltoEngine
{
using namespace Aotrun;

bool Bounds::Internal_Contains(Bounds bounds, Vector3 point)
{
    return KELTO_ICALL(bool (*)(const AABB*, const Vector3f*),
                       "KeltoEngine.Bounds::INTERNAL_CALL_Internal_Contains(KeltoEngine.Bounds&,KeltoEngine.Vector3&)")(
        AsEngine<AABB>(&bounds), AsEngine<Vector3f>(&point));
}

float Bounds::Internal_SqrDistance(Bounds bounds, Vector3 point)
{
    return KELTO_ICALL(float (*)(const AABB*, const Vector3f*),
                       "KeltoEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance(KeltoEngine.Bounds&,"
                       "KeltoEngine.Vector3&)")(AsEngine<AABB>(&bounds), AsEngine<Vector3f>(&point));
}

bool Bounds::Internal_IntersectRay(Ray ray, Bounds bounds, float& distance)
{
    return KELTO_ICALL(bool (*)(const ::Ray*, const AABB*, float*),
                       "KeltoEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay(KeltoEngine.Ray&,KeltoEngine.Bounds&,"
                       "System.Single&)")(AsEngine<::Ray>(&ray), AsEngine<AABB>(&bounds), &distance);
}

bool Bounds::Equals(Ref<System::Object> other)
{
    // The type test comes first because Unbox needs a boxed Bounds.
    if (!Is<Bounds>(other))
        return false;
    const Bounds o = Unbox<Bounds>(other.Get());
    return m_Center.Equals(BoxValue(o.m_Center)) && m_Extents.Equals(BoxValue(o.m_Extents));
}

// The shift makes the order count: hashes 1 and 3 give 1 ^ 12 = 13, swapped they give 3 ^ 4 = 7.
int32_t Bounds::GetHashCode() { return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2); }

Ref<System::String> Bounds::ToString()
{
    return FormatObjects("Center: {0}, Extents: {1}", {BoxValue(m_Center), BoxValue(m_Extents)});
}

Ref<System::String> Bounds::ToString(Ref<System::String> format)
{
    // Each vector applies the format itself, so the outer pattern receives finished texts.
    return FormatObjects("Center: {0}, Extents: {1}", {m_Center.ToString(format), m_Extents.ToString(format)});
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Bounds, "KeltoEngine", "KeltoEngine", "Bounds") {}
