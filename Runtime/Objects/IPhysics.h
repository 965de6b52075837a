#pragma once
// IPhysics: the 3D physics module's interface, reached through
// GetPhysicsModule (ModuleInterfaces.h; null when the module is absent).
// Other areas never link to the physics classes: meshes cook their collision
// data through it (MeshCollisionShapes.h), terrain makes height fields,
// networking reads and writes body state, audio reads velocities, particles
// read gravity, the scripting bridge converts collision records and skinned
// meshes hand their vertices to skinned cloth. Kit meshes and height fields
// are opaque handles here.
//
// Thread: the main thread, except CookMeshToStream and DeleteStream (the
// loading thread may cook while a mesh loads).

#include "Runtime/Objects/PPtr.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Core/Math/Vector3f.h"

#include <cstdint>

class Collider;
class Matrix4x4f;
class Mesh;
class MeshCollider;
class MemoryStream;
class PhysicMaterial;
class Rigidbody;
namespace Kelto
{
class Component;
class SkinnedCloth;
}
namespace System
{
class Object;
}
struct HeightFieldDescription;

// A body's state as networking sends it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

class IPhysics
{
public:
    virtual ~IPhysics() = default;

    // 0-3: bodies and gravity.
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& state) = 0;
    // The velocity of a body; zero for a component that is not one.
    virtual Vector3f GetVelocity(Kelto::Component& body) = 0;
    virtual Vector3f GetGravity() = 0;
    // 4-6: kit meshes. A stream cooked by CookMeshToStream becomes a kit
    // convex or triangle mesh (null when it holds none); released by kind.
    virtual void* CreateMeshFromStream(bool convex, MemoryStream& stream) = 0;
    virtual void ReleaseTriangleMesh(void* mesh) = 0;
    virtual void ReleaseConvexMesh(void* mesh) = 0;
    // 7-10: colliders and collisions.
    virtual void SetCapsuleHeight(Collider& capsule, float height) = 0;
    // The script-side "Collision" object of a contact record.
    virtual System::Object* ConvertCollision(void* collisionRecord) = 0;
    virtual PPtr<PhysicMaterial> GetColliderMaterial(Collider& collider) = 0;
    virtual PPtr<Mesh> GetMeshColliderMesh(MeshCollider& collider) = 0;
    // 11-14: cooking a mesh's collision data. transformFlags non-zero moves
    // the vertices by transform first (bit 4: mirrored, the winding turns).
    virtual bool CookMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags,
                          MemoryStream& stream) = 0;
    // Null when the mesh yields no collision data or cooking fails.
    virtual void* CreateKitMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int32_t transformFlags) = 0;
    // A new stream (never null) with the cooked data, empty when cooking
    // failed; the caller's until DeleteStream (null allowed).
    virtual MemoryStream* CookMeshToStream(Mesh& mesh, bool convex) = 0;
    virtual void DeleteStream(MemoryStream* stream) = 0;
    // 15-16: terrain.
    virtual void ReleaseHeightField(void* heightField) = 0;
    virtual void* CreateHeightField(const HeightFieldDescription& description) = 0;
    // 17: skinned cloth takes the renderer's freshly skinned vertices
    // (normals and tangents may be null).
    virtual void SetSkinnedClothVertices(Kelto::SkinnedCloth& cloth, const void* positions, const void* normals,
                                         const void* tangents, int32_t stride) = 0;
};
