#pragma once
// KeltoEngine.Physics: scene-wide 3D queries and settings. Layer masks are
// bit masks over the 32 layers; the forms without a mask use -5 (every
// layer but 2, "Ignore Raycast"), those without a distance +infinity. The
// binding normalises every direction and finds nothing for one not longer
// than 1e-5. RaycastAll reports hits in the physics scene's order, not by
// distance.
//
// Thread: main thread only.

#include "ScriptingApi/Math/Ray.h"
#include "ScriptingApi/Math/Vector3.h"
#include "ScriptingApi/Physics/RaycastHit.h"

namespace KeltoEngine
{
class Physics : public System::Object
{
    KELTO_MANAGED_CLASS(Physics, System::Object)

    KELTO_CONSTANT(public, int32_t, kDefaultRaycastLayers, -5);

    KELTO_METHOD(public_static, Vector3, get_gravity, ());
    KELTO_METHOD(public_static, void, set_gravity, (Vector3 value));
    KELTO_METHOD(private_static, bool, Internal_Raycast,
                 (Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask));
    KELTO_METHOD(private_static, bool, Internal_RaycastTest,
                 (Vector3 origin, Vector3 direction, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Raycast, (Vector3 origin, Vector3 direction, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Raycast, (Vector3 origin, Vector3 direction, float distance));
    KELTO_METHOD(public_static, bool, Raycast, (Vector3 origin, Vector3 direction));
    KELTO_METHOD(public_static, bool, Raycast,
                 (Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Raycast, (Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float distance));
    KELTO_METHOD(public_static, bool, Raycast, (Vector3 origin, Vector3 direction, RaycastHit& hitInfo));
    KELTO_METHOD(public_static, bool, Raycast, (Ray ray, RaycastHit& hitInfo, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Raycast, (Ray ray, RaycastHit& hitInfo, float distance));
    KELTO_METHOD(public_static, bool, Raycast, (Ray ray, RaycastHit& hitInfo));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<RaycastHit>>, RaycastAll,
                 (Vector3 origin, Vector3 direction, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<RaycastHit>>, RaycastAll, (Ray ray, float distance, int32_t layerMask));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<RaycastHit>>, RaycastAll, (Ray ray, float distance));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<RaycastHit>>, RaycastAll, (Ray ray));
    // Up to end only: the direction is end - start, the distance its length.
    KELTO_METHOD(public_static, bool, Linecast, (Vector3 start, Vector3 end, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Linecast, (Vector3 start, Vector3 end));
    KELTO_METHOD(public_static, bool, Linecast, (Vector3 start, Vector3 end, RaycastHit& hitInfo, int32_t layerMask));
    KELTO_METHOD(public_static, bool, Linecast, (Vector3 start, Vector3 end, RaycastHit& hitInfo));
    // Colliders whose shapes the sphere touches.
    KELTO_METHOD(public_static, Ref<Aotrun::Array<Collider>>, OverlapSphere,
                 (Vector3 position, float radius, int32_t layerMask));
    KELTO_METHOD(public_static, Ref<Aotrun::Array<Collider>>, OverlapSphere, (Vector3 position, float radius));
    // Both colliders need shapes (active and enabled); null raises
    // NullReferenceException.
    KELTO_METHOD(public_static, void, IgnoreCollision, (Ref<Collider> collider1, Ref<Collider> collider2, bool ignore));
    KELTO_METHOD(public_static, void, IgnoreCollision, (Ref<Collider> collider1, Ref<Collider> collider2));
};
} // namespace KeltoEngine
