#pragma once
// MeshCollisionShapes: the two optional collision meshes a mesh keeps for
// mesh colliders, built by the 3D physics module (IPhysics.h): kind 0 a
// triangle mesh, kind 1 a convex mesh; while loading, a kind may hold the
// cooked stream that the main thread turns into the kit mesh. A handle is built on first request and
// kept; the record rebuilds nothing by itself but marks itself dirty when the
// mesh's geometry changes while a handle exists (colliders decide whether to
// rebuild). A member of the mesh; the mesh calls Release before it goes.
//
// Thread: main thread, except CreateFromLoadedData (loading thread).

#include "Runtime/Objects/ObjectsFwd.h"

#include <cstdint>

class Mesh;

class MeshCollisionShapes
{
public:
    // Kinds of kit mesh built from a mesh.
    static constexpr int32_t kTriangleMesh = 0; // every vertex and triangle
    static constexpr int32_t kConvexMesh = 1;   // the hull of the vertices

    // Cooking flags stored with a mesh: which handles to prepare on load.
    static constexpr uint32_t kCookConvexMesh = 2;
    static constexpr uint32_t kCookTriangleMesh = 4;

    MeshCollisionShapes() = default;
    // Handles must have been released (Release): the record does not own the
    // physics module's lifetime.
    ~MeshCollisionShapes() = default;
    MeshCollisionShapes(const MeshCollisionShapes&) = delete;
    MeshCollisionShapes& operator=(const MeshCollisionShapes&) = delete;

    // Both handles null, not dirty (the mesh's construction).
    void Clear();
    // Releases the kind 0 handle, then the kind 1 handle, through the physics
    // module (a prepared handle not finished yet through its own release);
    // both become null. Without the module the handles are dropped.
    void Release();
    // Dirty when either handle exists (after vertex or index changes).
    void MarkDirty();
    bool IsDirty() const { return m_Dirty; }

    // The handle, built when there is none yet (identity transform, no
    // flags); null without the physics module or when building fails.
    void* GetTriangleMeshShape(Mesh& mesh) { return GetOrCreate(mesh, 0); }
    void* GetConvexMeshShape(Mesh& mesh) { return GetOrCreate(mesh, 1); }
    // The handle as it is, without building.
    void* GetShape(int32_t kind) const { return m_Shapes[kind]; }

    // Loading thread: prepares the handles the cooking flags ask for.
    void CreateFromLoadedData(Mesh& mesh, uint32_t cookingFlags);
    // The mesh was woken: a handle that exists while the mesh was not loaded
    // from disk (mode without bit 0) makes the record dirty; after a load on
    // the loading thread (bit 1) the prepared handles are finished.
    void AwakeAfterLoad(AwakeMode mode);

private:
    void* GetOrCreate(Mesh& mesh, int32_t kind);

    void* m_Shapes[2] = {};       // by kind
    bool m_Prepared[2] = {};      // the handle is still a prepared one
    bool m_Dirty = false;
};
