#pragma once
// KeltoEngine.Ray: an origin and a unit direction (zero when the given
// direction was too short to normalise).

#include "Platform/Aotrun/Managed.h"
#include "ScriptingApi/Math/Vector3.h"

namespace KeltoEngine
{
struct Ray
{
    KELTO_VALUE_STRUCT(Ray)
    KELTO_FIELD(internal, Vector3, m_Origin);
    KELTO_FIELD(internal, Vector3, m_Direction);

public:
    KELTO_METHOD(public, Aotrun::Ref<System::String>, ToString, ());

    Ray() = default;
    Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.get_normalized()) {}

    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const { return m_Origin + m_Direction * distance; }
};
} // namespace KeltoEngine
