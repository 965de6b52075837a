#pragma once
// KeltoEngine.Physics2D and the records of its casts. The casts are internal
// calls of the 2D physics module; until that module is installed they are
// not registered and raise MissingMethodException (callers that can do
// without ask get_isInstalled first).
//
// Thread: main thread only.

#include "ScriptingApi/Core/Component.h"
#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Vector2.h"

namespace KeltoEngine
{
class Rigidbody2D : public Component
{
    KELTO_MANAGED_CLASS(Rigidbody2D, Component)
};

class Collider2D : public Component
{
    KELTO_MANAGED_CLASS(Collider2D, Component)

    KELTO_METHOD(public, Ref<Rigidbody2D>, get_attachedRigidbody, ());
};

struct RaycastHit2D
{
    KELTO_VALUE_STRUCT(RaycastHit2D)
    KELTO_FIELD(internal, Vector2, centroid);
    KELTO_FIELD(internal, Vector2, point);
    KELTO_FIELD(internal, Vector2, normal);
    KELTO_FIELD(internal, float, distance);
    // Along the cast as a share of its distance (the distance itself for an
    // infinite cast).
    KELTO_FIELD(internal, float, fraction);
    KELTO_FIELD(internal, Ref<Collider2D>, collider);

    KELTO_METHOD(public, Vector2, get_point, ());
    KELTO_METHOD(public, Vector2, get_normal, ());
    KELTO_METHOD(public, float, get_fraction, ());
    KELTO_METHOD(public, Ref<Collider2D>, get_collider, ());
    KELTO_METHOD(public, Ref<Rigidbody2D>, get_rigidbody, ());
    KELTO_METHOD(public, Ref<Transform>, get_transform, ());
};

class Physics2D : public System::Object
{
    KELTO_MANAGED_CLASS(Physics2D, System::Object)

    // Whether the 2D physics module is there (the module table's answer);
    // the mouse dispatch's 2D channel finds nothing without it.
    KELTO_METHOD(internal_static, bool, get_isInstalled, ());
    KELTO_METHOD(private_static, void, Internal_Raycast,
                 (Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                  float maxDepth, RaycastHit2D& raycastHit));
    KELTO_METHOD(public_static, RaycastHit2D, Raycast,
                 (Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                  float maxDepth));
    KELTO_METHOD(public_static, RaycastHit2D, Raycast,
                 (Vector2 origin, Vector2 direction, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<RaycastHit2D>>, RaycastAll,
                 (Vector2 origin, Vector2 direction, float distance, int32_t layerMask));
    // Hits of the 3D ray with the 2D colliders, nearest first, into results
    // from index 0; returns how many were written.
    KELTO_METHOD(public_static, int32_t, GetRayIntersectionNonAlloc,
                 (Ray ray, Ref<Aotrun::Array<RaycastHit2D>> results, float distance, int32_t layerMask));
};
} // namespace KeltoEngine
