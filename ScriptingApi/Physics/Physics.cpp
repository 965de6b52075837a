// Each member resolves its internal call once, by full signature; the
// overloads fill in the defaults and turn rays and lines into origin,
// direction and distance.
#include "ScriptingApi/Physics/Physics.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/EngineObjectCalls_Local.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Physics/Rigidbody.h"

#include "Runtime/Physics/RaycastHit.h"

namespace KeltoEngine
{
// The binding fills the engine's record in place; only the collider differs
// in kind (the binding stores the wrapper).
static_assert(offsetof(RaycastHit, collider) == offsetof(::RaycastHit, collider));

// --- RaycastHit.
Vector3 RaycastHit::get_point() { return point; }
Vector3 RaycastHit::get_normal() { return normal; }
float RaycastHit::get_distance() { return distance; }
int32_t RaycastHit::get_triangleIndex() { return triangleIndex; }
Ref<Collider> RaycastHit::get_collider() { return collider; }
// The record stores two of the three weights, and the first is what they leave of 1. A stored
// (0.25, 0.5) gives 1 - 0.75 = 0.25, so the result is (0.25, 0.25, 0.5). The stored x is thus the
// second vertex's weight and y the third's.
Vector3 RaycastHit::get_barycentricCoordinate()
{
    return Vector3(1.0f - (barycentric.x + barycentric.y), barycentric.x, barycentric.y);
}
// A record without a collider gives null here instead of a call on a null reference, which
// get_transform relies on.
Ref<Rigidbody> RaycastHit::get_rigidbody() { return collider ? collider->get_attachedRigidbody() : nullptr; }
Ref<Transform> RaycastHit::get_transform()
{
    // The body wins over the collider, so a hit on a child collider of a larger body reports the
    // body's transform. A collider without a body reports its own, and a record with no collider
    // gives null.
    if (Ref<Rigidbody> body = get_rigidbody())
        return body->get_transform();
    if (collider)
        return collider->get_transform();
    return nullptr;
}

// --- Physics.
Vector3 Physics::get_gravity()
{
    Vector3 value;
    // Gravity belongs to the whole scene, so the call has no object argument, only the address the
    // engine writes to.
    KELTO_ICALL(void (*)(Vector3f*), "KeltoEngine.Physics::INTERNAL_get_gravity(KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&value));
    return value;
}
void Physics::set_gravity(Vector3 value)
{
    KELTO_ICALL(void (*)(const Vector3f*), "KeltoEngine.Physics::INTERNAL_set_gravity(KeltoEngine.Vector3&)")(
        AsEngine<Vector3f>(&value));
}

// The engine fills the caller's hitInfo directly, seen as its own ::RaycastHit. That holds only
// while both records have the same layout: the static_assert above stops the build if a change to
// one of them moves collider. Origin and direction are by-value copies, so the caller's vectors
// stay as they were.
bool Physics::Internal_Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance,
                               int32_t layerMask)
{
    using Fn = bool (*)(const Vector3f*, const Vector3f*, ::RaycastHit*, float, int32_t);
    return KELTO_ICALL(Fn, "KeltoEngine.Physics::INTERNAL_CALL_Internal_Raycast(KeltoEngine.Vector3&,"
                           "KeltoEngine.Vector3&,KeltoEngine.RaycastHit&,System.Single,System.Int32)")(
        AsEngine<Vector3f>(&origin), AsEngine<Vector3f>(&direction), AsEngine<::RaycastHit>(&hitInfo), distance,
        layerMask);
}
// A separate internal call for callers that want only yes or no. It takes no hit record, so the
// Raycast forms without hitInfo need no dummy one.
bool Physics::Internal_RaycastTest(Vector3 origin, Vector3 direction, float distance, int32_t layerMask)
{
    using Fn = bool (*)(const Vector3f*, const Vector3f*, float, int32_t);
    return KELTO_ICALL(Fn, "KeltoEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(KeltoEngine.Vector3&,"
                           "KeltoEngine.Vector3&,System.Single,System.Int32)")(
        AsEngine<Vector3f>(&origin), AsEngine<Vector3f>(&direction), distance, layerMask);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float distance, int32_t layerMask)
{
    return Internal_RaycastTest(origin, direction, distance, layerMask);
}
// The default mask -5 is all ones in two's complement except bit 2. There is no form with a mask
// but no distance: an integer passed as the third argument would be converted to float and taken
// as the distance, so a caller with its own mask must pass a distance too, Mathf::kInfinity if
// need be.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float distance)
{
    return Internal_RaycastTest(origin, direction, distance, kDefaultRaycastLayers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction)
{
    return Internal_RaycastTest(origin, direction, Mathf::kInfinity, kDefaultRaycastLayers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, layerMask);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance)
{
    return Internal_Raycast(origin, direction, hitInfo, distance, kDefaultRaycastLayers);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
{
    return Internal_Raycast(origin, direction, hitInfo, Mathf::kInfinity, kDefaultRaycastLayers);
}
// Splits the ray and joins the vector form. The two shorter Ray forms come through here, so the
// ray is taken apart in one place.
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, distance, layerMask);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float distance)
{
    return Raycast(ray, hitInfo, distance, kDefaultRaycastLayers);
}
bool Physics::Raycast(Ray ray, RaycastHit& hitInfo) { return Raycast(ray, hitInfo, Mathf::kInfinity, kDefaultRaycastLayers); }

Ref<Aotrun::Array<RaycastHit>> Physics::RaycastAll(Vector3 origin, Vector3 direction, float distance,
                                                   int32_t layerMask)
{
    using Fn = System::Array* (*)(const Vector3f*, const Vector3f*, float, int32_t);
    // The engine returns an untyped System::Array, and EngineArrayResult gives it its element
    // type. The element type named here must be the one the engine puts in the array, as the
    // function type doesn't show it.
    return EngineArrayResult<RaycastHit>(
        KELTO_ICALL(Fn, "KeltoEngine.Physics::INTERNAL_CALL_RaycastAll(KeltoEngine.Vector3&,KeltoEngine.Vector3&,"
                        "System.Single,System.Int32)")(AsEngine<Vector3f>(&origin), AsEngine<Vector3f>(&direction),
                                                       distance, layerMask));
}
Ref<Aotrun::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float distance, int32_t layerMask)
{
    // The one step from Ray to vectors for RaycastAll; the shorter forms add their defaults and
    // end here.
    return RaycastAll(ray.get_origin(), ray.get_direction(), distance, layerMask);
}
Ref<Aotrun::Array<RaycastHit>> Physics::RaycastAll(Ray ray, float distance)
{
    return RaycastAll(ray, distance, kDefaultRaycastLayers);
}
Ref<Aotrun::Array<RaycastHit>> Physics::RaycastAll(Ray ray)
{
    return RaycastAll(ray, Mathf::kInfinity, kDefaultRaycastLayers);
}

bool Physics::Linecast(Vector3 start, Vector3 end, int32_t layerMask)
{
    // The direction isn't normalised here, so its length has to be passed separately as the
    // distance. From (1, 0, 0) to (4, 4, 0) the direction is (3, 4, 0) and the distance 5, which
    // ends the cast exactly at end. When start equals end the direction is zero and the binding
    // finds nothing.
    const Vector3 direction = end - start;
    return Raycast(start, direction, direction.get_magnitude(), layerMask);
}
bool Physics::Linecast(Vector3 start, Vector3 end) { return Linecast(start, end, kDefaultRaycastLayers); }
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo, int32_t layerMask)
{
    // Worked out as in the form without hitInfo; keep the two in step, or the same line could give
    // different answers with and without a record.
    const Vector3 direction = end - start;
    return Raycast(start, direction, hitInfo, direction.get_magnitude(), layerMask);
}
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hitInfo)
{
    return Linecast(start, end, hitInfo, kDefaultRaycastLayers);
}

Ref<Aotrun::Array<Collider>> Physics::OverlapSphere(Vector3 position, float radius, int32_t layerMask)
{
    using Fn = System::Array* (*)(const Vector3f*, float, int32_t);
    // Same path as RaycastAll, but the elements are Collider references instead of hit records, so
    // a result tells which colliders were touched and not where.
    return EngineArrayResult<Collider>(
        KELTO_ICALL(Fn, "KeltoEngine.Physics::INTERNAL_CALL_OverlapSphere(KeltoEngine.Vector3&,System.Single,"
                        "System.Int32)")(AsEngine<Vector3f>(&position), radius, layerMask));
}
Ref<Aotrun::Array<Collider>> Physics::OverlapSphere(Vector3 position, float radius)
{
    return OverlapSphere(position, radius, kDefaultRaycastLayers);
}

void Physics::IgnoreCollision(Ref<Collider> collider1, Ref<Collider> collider2, bool ignore)
{
    // The flag goes on as given, so one call serves both to ignore a pair and, with false, to let
    // it collide again.
    KELTO_ICALL(void (*)(System::Object*, System::Object*, bool),
                "KeltoEngine.Physics::IgnoreCollision(KeltoEngine.Collider,KeltoEngine.Collider,System.Boolean)")(
        collider1.Get(), collider2.Get(), ignore);
}
void Physics::IgnoreCollision(Ref<Collider> collider1, Ref<Collider> collider2)
{
    // The short form can only switch ignoring on; undoing it takes the three-argument form.
    IgnoreCollision(collider1, collider2, true);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::RaycastHit, "KeltoEngine", "KeltoEngine", "RaycastHit") {}
KELTO_REGISTER_CLASS(KeltoEngine::Physics, "KeltoEngine", "KeltoEngine", "Physics") {}
