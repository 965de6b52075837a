#pragma once
// IPhysics: the 3D physics module's interface as the object model calls it,
// reached through GetPhysicsModule (ModuleInterfaces.h; null when the module
// is absent). Here: the collision meshes that meshes keep for mesh colliders
// (MeshCollisionShapes.h). Handles are opaque to the caller.
//
// Thread: the main thread, except PrepareMeshShape (loading thread).

#include <cstdint>

class Matrix4x4f;
class Mesh;

class IPhysics
{
public:
    // Kinds of collision mesh built from a mesh.
    static constexpr int32_t kTriangleMeshShape = 0; // every vertex and triangle (16-bit indices)
    static constexpr int32_t kConvexMeshShape = 1;   // the hull of the vertices

    virtual ~IPhysics() = default;

    // Builds a collision mesh of the kind from the mesh; null on failure.
    virtual void* CreateMeshShape(Mesh& mesh, int32_t kind, const Matrix4x4f& transform, uint32_t flags) = 0;
    // Cooks the mesh's data of the kind into a prepared handle (a memory
    // stream) on the loading thread; null on failure.
    virtual void* PrepareMeshShape(Mesh& mesh, int32_t kind) = 0;
    // Turns a prepared handle into a collision mesh on the main thread; the
    // prepared handle stays the caller's to release. Null on failure.
    virtual void* FinishPreparedMeshShape(int32_t kind, void* prepared) = 0;
    virtual void ReleasePreparedMeshShape(void* prepared) = 0;
    virtual void ReleaseTriangleMeshShape(void* shape) = 0;
    virtual void ReleaseConvexMeshShape(void* shape) = 0;
};
