// Each member resolves its internal call once, by full signature.
#include "ScriptingApi/Physics/Collider.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "ScriptingApi/Math/EngineMath_Local.h"
#include "ScriptingApi/Physics/Rigidbody.h"
#include "ScriptingApi/Rendering/Mesh.h"
#include "ScriptingApi/Rendering/RenderingCalls_Local.h"

namespace KeltoEngine
{
Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    // The engine is asked on each call and nothing is kept in the wrapper, so a body added or
    // removed later shows up in the next answer. EngineResult turns the raw object the call
    // returns into a typed Ref. The rigidbody getters of RaycastHit and ControllerColliderHit come
    // through here.
    return EngineResult<Rigidbody>(
        KELTO_ICALL(ObjectGetter, "KeltoEngine.Collider::get_attachedRigidbody()")(this));
}

Bounds Collider::get_bounds()
{
    Bounds value{};
    // AsEngine lets the engine fill value in place as its own AABB, so Bounds and AABB must keep
    // the same layout.
    KELTO_ICALL(void (*)(System::Object*, AABB*), "KeltoEngine.Collider::INTERNAL_get_bounds(KeltoEngine.Bounds&)")(
        this, AsEngine<AABB>(&value));
    return value;
}

Ref<Mesh> MeshCollider::get_sharedMesh()
{
    return EngineResult<Mesh>(KELTO_ICALL(ObjectGetter, "KeltoEngine.MeshCollider::get_sharedMesh()")(this));
}

void TerrainCollider::set_terrainData(Ref<TerrainData> value)
{
    // The call takes a raw object pointer; the by-value Ref parameter stays alive until it
    // returns.
    KELTO_ICALL(void (*)(System::Object*, System::Object*),
                "KeltoEngine.TerrainCollider::set_terrainData(KeltoEngine.TerrainData)")(this, value.Get());
}
} // namespace KeltoEngine

// Each class the header declares has a registration here, even those without members of their own,
// such as BoxCollider. A new kind of collider needs its line too.
KELTO_REGISTER_CLASS(KeltoEngine::Collider, "KeltoEngine", "KeltoEngine", "Collider") {}
KELTO_REGISTER_CLASS(KeltoEngine::BoxCollider, "KeltoEngine", "KeltoEngine", "BoxCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::SphereCollider, "KeltoEngine", "KeltoEngine", "SphereCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::CapsuleCollider, "KeltoEngine", "KeltoEngine", "CapsuleCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::RaycastCollider, "KeltoEngine", "KeltoEngine", "RaycastCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::MeshCollider, "KeltoEngine", "KeltoEngine", "MeshCollider") {}
KELTO_REGISTER_CLASS(KeltoEngine::PhysicMaterial, "KeltoEngine", "KeltoEngine", "PhysicMaterial") {}
KELTO_REGISTER_CLASS(KeltoEngine::TerrainData, "KeltoEngine", "KeltoEngine", "TerrainData") {}
KELTO_REGISTER_CLASS(KeltoEngine::TerrainCollider, "KeltoEngine", "KeltoEngine", "TerrainCollider") {}
