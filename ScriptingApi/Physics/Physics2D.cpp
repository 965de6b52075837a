// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Physics/Physics2D.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Core/Transform.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Math/Mathf.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    // The 2D counterpart of Collider::get_attachedRigidbody, with its own signature and body type;
    // 2D and 3D bodies are unrelated classes.
    return EngineResult<Rigidbody2D>(
        KELTO_ICALL(ObjectGetter, "KeltoEngine.Collider2D::get_attachedRigidbody()")(this));
}

Vector2 RaycastHit2D::get_point() { return point; }
Vector2 RaycastHit2D::get_normal() { return normal; }
// A hit 4 units along a cast of 10 reads 0.4, but along an infinite cast it reads 4, so the value
// can't be used without knowing how the cast was made.
float RaycastHit2D::get_fraction() { return fraction; }
Ref<Collider2D> RaycastHit2D::get_collider() { return collider; }
Ref<Rigidbody2D> RaycastHit2D::get_rigidbody() { return collider ? collider->get_attachedRigidbody() : nullptr; }
Ref<Transform> RaycastHit2D::get_transform()
{
    // Same order as the 3D record: the body's transform, then the collider's, then null when
    // nothing was hit.
    if (Ref<Rigidbody2D> body = get_rigidbody())
        return body->get_transform();
    if (collider)
        return collider->get_transform();
    return nullptr;
}

// Callers use this to decide whether to cast at all, so it has to be answered even while the
// module and its casts are absent.
bool Physics2D::get_isInstalled() { return KELTO_ICALL(bool (*)(), "KeltoEngine.Physics2D::get_isInstalled()")(); }

void Physics2D::Internal_Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& raycastHit)
{
    using Fn = void (*)(const Vector2f*, const Vector2f*, float, int32_t, float, float, RaycastHit2D*);
    // The record goes over as the managed RaycastHit2D itself, without AsEngine, so the module
    // writes this very layout. Changing the struct's fields or their order means changing the
    // module's side as well.
    KELTO_ICALL(Fn, "KeltoEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(KeltoEngine.Vector2&,KeltoEngine.Vector2&,"
                    "System.Single,System.Int32,System.Single,System.Single,KeltoEngine.RaycastHit2D&)")(
        AsEngine<Vector2f>(&origin), AsEngine<Vector2f>(&direction), distance, layerMask, minDepth, maxDepth,
        &raycastHit);
}
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth,
                                float maxDepth)
{
    // The call returns no success flag, so the record starts empty. If the cast writes nothing to
    // it, collider stays null, and get_rigidbody and get_transform then give null too. Callers
    // tell a hit from a miss by get_collider.
    RaycastHit2D hit{};
    Internal_Raycast(origin, direction, distance, layerMask, minDepth, maxDepth, hit);
    return hit;
}
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // A depth range from minus to plus infinity leaves out no collider for its depth.
    return Raycast(origin, direction, distance, layerMask, -Mathf::kInfinity, Mathf::kInfinity);
}
Ref<Aotrun::Array<RaycastHit2D>> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                       int32_t layerMask)
{
    using Fn = System::Array* (*)(const Vector2f*, const Vector2f*, float, int32_t, float, float);
    // There is no public form with depths here, so the unlimited range goes straight into the
    // internal call.
    return EngineArrayResult<RaycastHit2D>(
        KELTO_ICALL(Fn, "KeltoEngine.Physics2D::INTERNAL_CALL_RaycastAll(KeltoEngine.Vector2&,KeltoEngine.Vector2&,"
                        "System.Single,System.Int32,System.Single,System.Single)")(
            AsEngine<Vector2f>(&origin), AsEngine<Vector2f>(&direction), distance, layerMask, -Mathf::kInfinity,
            Mathf::kInfinity));
}
int32_t Physics2D::GetRayIntersectionNonAlloc(Ray ray, Ref<Aotrun::Array<RaycastHit2D>> results, float distance,
                                              int32_t layerMask)
{
    using Fn = int32_t (*)(const ::Ray*, System::Array*, float, int32_t);
    // The hits go into the caller's array, which can be reused from call to call. Only the
    // returned count says which entries are from this cast: with 8 places and a result of 2, read
    // entries 0 and 1 and no further.
    return KELTO_ICALL(Fn, "KeltoEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc(KeltoEngine.Ray&,"
                           "KeltoEngine.RaycastHit2D[],System.Single,System.Int32)")(
        AsEngine<::Ray>(&ray), AsArray(results), distance, layerMask);
}
} // namespace KeltoEngine

KELTO_REGISTER_CLASS(KeltoEngine::Rigidbody2D, "KeltoEngine", "KeltoEngine", "Rigidbody2D") {}
KELTO_REGISTER_CLASS(KeltoEngine::Collider2D, "KeltoEngine", "KeltoEngine", "Collider2D") {}
KELTO_REGISTER_CLASS(KeltoEngine::RaycastHit2D, "KeltoEngine", "KeltoEngine", "RaycastHit2D") {}
KELTO_REGISTER_CLASS(KeltoEngine::Physics2D, "KeltoEngine", "KeltoEngine", "Physics2D") {}
