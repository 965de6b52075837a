#pragma once
// MeshRenderer (class 23): the renderer that draws a static mesh with the
// materials of its renderer base, one sub-mesh per material slot. It has no
// mesh field of its own: the MeshFilter of its game object pushes the mesh's
// instance ID in (SetSharedMesh). It watches the mesh through the mesh's user
// list, reports the mesh's bounds, and under a non-uniform scale draws a
// private copy of the mesh with the scale baked into its vertices (rebuilt
// when the scale or the mesh changes).
//
// Main thread only.

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>

class Mesh;

class MeshRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT(MeshRenderer, Renderer)

    MeshRenderer(MemLabel label, ObjectCreationMode mode);
    ~MeshRenderer() override;

    // The four mesh and transform message handlers.
    static void InitializeClass();

    void AwakeAfterLoad(AwakeMode mode) override;
    void RemoveFromScene() override;
    void UpdateLocalAABB() override;
    void SetSubsetIndex(int materialIndex, int subsetIndex) override;

    // Nothing without a mesh to draw; the custom values go to the device;
    // an index beyond the last sub-mesh draws the last one.
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    Mesh* GetPlainDrawMesh(int subsetIndex, int& subMesh) override;
    // The cached mesh's instance ID when statically batched (non-empty
    // sub-mesh remapping), else 0.
    int GetStaticBatchMeshID() const override;
    // The cached mesh's runtime mesh ID; 0 without a mesh.
    uint16_t GetMeshSortKey() const override { return uint16_t(GetMeshBatchID()); }
    int GetMeshBatchID() const;

    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshID() const { return m_MeshID; }
    // Resolves the ID (loading the mesh when needed) and, when the mesh
    // changed, moves the renderer onto the new mesh's user list.
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    // The mesh to draw: the cached mesh, or its scaled copy under a
    // non-uniform scale (not for static batches or meshes without CPU data).
    Mesh* GetMeshUsedForRendering();
    // The scaled copy (null when none).
    Mesh* GetScaledMesh() const { return m_ScaledMesh ? m_ScaledMesh->mesh : nullptr; }
    void DestroyScaledMesh();

    // Message handling (public for the handlers).
    void OnTransformChanged(int32_t changeMask);
    void OnMeshBoundsChanged();
    void OnMeshDeleted();
    void OnMeshModified();

private:
    struct ScaledMeshData
    {
        Matrix4x4f scaleMatrix;
        Mesh* mesh = nullptr;
    };

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh = nullptr;
    int32_t m_MeshID = 0;
    ScaledMeshData* m_ScaledMesh = nullptr;
    bool m_ScaledMeshDirty = true;
    bool m_MeshChanged = false;
};
