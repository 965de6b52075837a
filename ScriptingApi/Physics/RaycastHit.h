#pragma once
// KeltoEngine.RaycastHit: one hit of a 3D ray cast, filled by the physics
// binding (48 bytes, the engine's own hit record with the collider as its
// managed wrapper).
//
// Thread: main thread only.

#include "ScriptingApi/Math/Vector2.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Physics/Collider.h"

namespace KeltoEngine
{
class Rigidbody;
class Transform;

struct RaycastHit
{
    KELTO_VALUE_STRUCT(RaycastHit)
    KELTO_FIELD(internal, Vector3, point);
    KELTO_FIELD(internal, Vector3, normal);
    KELTO_FIELD(internal, int32_t, triangleIndex);
    KELTO_FIELD(internal, float, distance);
    KELTO_FIELD(internal, Vector2, barycentric);
    KELTO_FIELD(internal, Ref<Collider>, collider);

    KELTO_METHOD(public, Vector3, get_point, ());
    KELTO_METHOD(public, Vector3, get_normal, ());
    KELTO_METHOD(public, float, get_distance, ());
    // The hit triangle of a mesh collider.
    KELTO_METHOD(public, int32_t, get_triangleIndex, ());
    KELTO_METHOD(public, Ref<Collider>, get_collider, ());
    // (1 - (u + v), u, v).
    KELTO_METHOD(public, Vector3, get_barycentricCoordinate, ());
    // Null when the collider is null or destroyed, else its attached body.
    KELTO_METHOD(public, Ref<Rigidbody>, get_rigidbody, ());
    // The body's transform when there is a body, else the collider's, else
    // null.
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
};
static_assert(sizeof(RaycastHit) == 48);
} // namespace KeltoEngine
