/*
 * Holds up to two physics handles per mesh, each either a finished collision mesh or a cooked
 * stream, told apart by m_Prepared. GetOrCreate builds a mesh on request, while
 * CreateFromLoadedData cooks streams that AwakeAfterLoad later turns into meshes. Release has to
 * free each form in its own way.
 */
#include "Runtime/Objects/MeshCollisionShapes.h"

#include "Runtime/Objects/IPhysics.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include "Runtime/Core/Math/Matrix4x4f.h"

// Frees nothing, so handles still held would be lost; Release comes first when there are any.
void MeshCollisionShapes::Clear()
{
    m_Shapes[0] = m_Shapes[1] = nullptr;
    m_Prepared[0] = m_Prepared[1] = false;
    m_Dirty = false;
}

void MeshCollisionShapes::Release()
{
    IPhysics* physics = GetPhysicsModule();
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        void* shape = m_Shapes[kind];
        if (shape && physics)
        {
            // A prepared handle is a cooked stream, not a collision mesh.
            if (m_Prepared[kind])
                physics->DeleteStream(static_cast<MemoryStream*>(shape));
            else if (kind == kTriangleMesh)
                physics->ReleaseTriangleMesh(shape);
            else
                physics->ReleaseConvexMesh(shape);
        }
        m_Shapes[kind] = nullptr;
        m_Prepared[kind] = false;
    }
}

void MeshCollisionShapes::MarkDirty()
{
    if (m_Shapes[0] || m_Shapes[1])
        m_Dirty = true;
}

void* MeshCollisionShapes::GetOrCreate(Mesh& mesh, int32_t kind)
{
    if (m_Shapes[kind])
        return m_Shapes[kind];
    IPhysics* physics = GetPhysicsModule();
    if (!physics)
        return nullptr;
    m_Shapes[kind] = physics->CreateKitMesh(mesh, kind == kConvexMesh, Matrix4x4f::Identity(), 0);
    m_Prepared[kind] = false;
    return m_Shapes[kind];
}

void MeshCollisionShapes::CreateFromLoadedData(Mesh& mesh, uint32_t cookingFlags)
{
    IPhysics* physics = GetPhysicsModule();
    if (!physics)
        return;
    // Indexed by kind, not by bit order: cooking flags 2 prepare only kind 1, and 6 prepares both.
    const uint32_t flags[2] = {kCookTriangleMesh, kCookConvexMesh};
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        if ((cookingFlags & flags[kind]) == 0 || m_Shapes[kind])
            continue;
        m_Shapes[kind] = physics->CookMeshToStream(mesh, kind == kConvexMesh);
        // A failed cook leaves the kind empty and unprepared, so GetOrCreate can still build it
        // later.
        m_Prepared[kind] = m_Shapes[kind] != nullptr;
    }
}

void MeshCollisionShapes::AwakeAfterLoad(AwakeMode mode)
{
    // Mode 0 with a handle marks the record dirty and returns below; mode 3 leaves the flag alone
    // and finishes the streams.
    if ((m_Shapes[0] || m_Shapes[1]) && (mode & 1) == 0)
        m_Dirty = true;
    if ((mode & 2) == 0)
        return;
    IPhysics* physics = GetPhysicsModule();
    if (!physics)
        return;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        if (!m_Prepared[kind])
            continue;
        MemoryStream* prepared = static_cast<MemoryStream*>(m_Shapes[kind]);
        m_Shapes[kind] = physics->CreateMeshFromStream(kind == kConvexMesh, *prepared);
        m_Prepared[kind] = false;
        // Deleted last, because the mesh is created from this stream.
        physics->DeleteStream(prepared);
    }
}
