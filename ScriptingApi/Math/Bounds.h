/*
 * Keeps a box as two vectors and works out corners and size on demand, so these have no storage
 * that could go stale. Moving a corner or growing to a point ends in SetMinMax, which turns two
 * corners back into centre and extents. The queries hand a copy of the box to the static Internal_
 * functions.
 */
#pragma once
// KeltoEngine.Bounds: an axis-aligned box as centre and extents (half the
// size; never made non-negative). Box arithmetic runs here; containment,
// squared distance and the ray test are internal calls.

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Ray.h"

namespace KeltoEngine
{
struct Bounds
{
    KELTO_VALUE_STRUCT(Bounds)
    KELTO_FIELD(internal, Vector3, m_Center);
    KELTO_FIELD(internal, Vector3, m_Extents);

public:
    KELTO_METHOD(public, bool, Equals, (Aotrun::Ref<System::Object> other));
    KELTO_METHOD(public, int32_t, GetHashCode, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, (Aotrun::Ref<System::String> format));

    Bounds() = default;
    // Takes the full size: a size of 4 is stored as extents of 2.
    Bounds(Vector3 center, Vector3 size) : m_Center(center), m_Extents(size * 0.5f) {}

    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return m_Extents * 2.0f; }
    void set_size(Vector3 value) { m_Extents = value * 0.5f; }
    Vector3 get_min() const { return m_Center - m_Extents; }
    Vector3 get_max() const { return m_Center + m_Extents; }
    // The opposite corner is read before anything is written and stays in place. With centre 0 and
    // extents 1, a new minimum of -3 keeps the maximum at 1 and gives extents 2 and centre -1.
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    // Corners are not sorted: min 6 and max 2 give extents -2 and centre 4.
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = (max - min) * 0.5f;
        // Uses the extents just computed, so the order of these two lines matters.
        m_Center = min + m_Extents;
    }
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }
    void Encapsulate(Bounds other)
    {
        // Two opposite corners are enough to cover the whole other box.
        Encapsulate(other.m_Center - other.m_Extents);
        Encapsulate(other.m_Center + other.m_Extents);
    }
    // The amount is added to the full size, half on each side: Expand(2) takes extents 1 to 2. A
    // negative amount shrinks the box.
    void Expand(float amount)
    {
        amount = amount * 0.5f;
        m_Extents = m_Extents + Vector3(amount, amount, amount);
    }
    void Expand(Vector3 amount) { m_Extents = m_Extents + amount * 0.5f; }
    // Faces included; a NaN coordinate gives false.
    bool Intersects(Bounds other) const
    {
        // Boxes meet only if their ranges overlap on all three axes; 0 to 2 and 2 to 5 touch and
        // count.
        return get_min().x <= other.get_max().x && get_max().x >= other.get_min().x &&
               get_min().y <= other.get_max().y && get_max().y >= other.get_min().y &&
               get_min().z <= other.get_max().z && get_max().z >= other.get_min().z;
    }

    bool Contains(Vector3 point) const { return Internal_Contains(*this, point); }
    float SqrDistance(Vector3 point) const { return Internal_SqrDistance(*this, point); }
    bool IntersectRay(Ray ray) const
    {
        // Only a slot for the engine to write to; the value is dropped.
        float distance;
        return Internal_IntersectRay(ray, *this, distance);
    }
    // distance is written on a hit only.
    bool IntersectRay(Ray ray, float& distance) const { return Internal_IntersectRay(ray, *this, distance); }

    static bool Internal_Contains(Bounds bounds, Vector3 point);
    static float Internal_SqrDistance(Bounds bounds, Vector3 point);
    static bool Internal_IntersectRay(Ray ray, Bounds bounds, float& distance);
};

inline bool operator==(const Bounds& a, const Bounds& b)
{
    return a.get_center() == b.get_center() && a.get_extents() == b.get_extents();
}
inline bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
} // namespace KeltoEngine
