// Internal calls of KeltoEngine.Bounds over the engine's AABB.
#include "Runtime/Scripting/Bindings/InternalCallRegistrations.h"
#include "Runtime/Scripting/ScriptingStartup.h"

#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/Intersection.h"

namespace
{
// The managed structs arrive by address and are read in place as engine types, so their field
// layouts must agree with AABB, Vector3f and Ray.
bool Bounds_Contains(const AABB* bounds, const Vector3f* point) { return bounds->Contains(*point); }

// The result is squared: a point 2 units straight out from a face gives 4, so callers compare it
// with a squared radius.
float Bounds_SqrDistance(const AABB* bounds, const Vector3f* point) { return SqrDistancePointToAABB(*point, *bounds); }

// The distance is written on a hit only.
bool Bounds_IntersectRay(const Ray* ray, const AABB* bounds, float* distance)
{
    // Has no value until the intersection test reports a hit, so it is read only after that. Going
    // through a local also keeps the script's distance untouched on a miss.
    float tNear;
    if (!IntersectRayAABB(*ray, *bounds, tNear))
        return false;
    *distance = tNear;
    return true;
}
} // namespace

void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_Contains()
{
    RegisterInternalCall("KeltoEngine.Bounds::INTERNAL_CALL_Internal_Contains", &Bounds_Contains);
}

void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_SqrDistance()
{
    RegisterInternalCall("KeltoEngine.Bounds::INTERNAL_CALL_Internal_SqrDistance", &Bounds_SqrDistance);
}

void Register_KeltoEngine_Bounds_INTERNAL_CALL_Internal_IntersectRay()
{
    RegisterInternalCall("KeltoEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay", &Bounds_IntersectRay);
}
