#pragma once
// Intermediate renderers: draw requests that live for one frame or one camera
// render - one sub-mesh of one mesh with one material at one matrix. They are
// render nodes (BaseRenderer, kind 9) without a game object, taken from
// fixed-block pools and released when their list is cleared
// (IntermediateRenderers.h). A request watches its mesh: when the mesh is
// destroyed first, the request forgets it and draws nothing.
//
// Main thread only.

#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Core/Utilities/MeshUserList.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include <cstdint>

class IntermediateRenderers;
class Mesh;

class IntermediateRenderer : public BaseRenderer, public MeshUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    // Destroys the request and returns its block to its pool.
    virtual void Release() = 0;

    void UpdateTransformInfo() override;
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kelto::Material> GetMaterial(int) const override { return m_Material; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    void OnMeshChanged() override {}

    // Material, layer (above 31 becomes 0), shadow flags and the transform
    // record (matrix, its scale kind, local bounds and the world bounds made
    // from them); then the request counts as visible with clean flags.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, PPtr<Kelto::Material> material, int layer,
                    bool castShadows, bool receiveShadows);

    // Per-draw values: a caller fills it, points m_CustomProperties at it and
    // calls UpdatePropertyBlockHash.
    CustomPropertyBlock& GetPropertyStorage() { return m_Properties; }

protected:
    PPtr<Kelto::Material> m_Material;
    CustomPropertyBlock m_Properties;
    int32_t m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;

    // A pooled request; released with Release.
    static MeshIntermediateRenderer* Create();
    void Release() override;

    // Nothing without a mesh; else the custom values go to the device and
    // the stored sub-mesh is drawn.
    void Render(int subsetIndex, const ChannelBindings& channels) override;
    Mesh* GetPlainDrawMesh(int, int& subMesh) override
    {
        subMesh = m_SubMeshIndex;
        return m_Mesh;
    }
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnMeshDeleted() override;

    // Watches mesh (null: none). With a mesh, an index outside its sub-meshes
    // becomes 0; without one it is kept.
    void SetMesh(Mesh* mesh, int subMeshIndex);
    Mesh* GetMesh() const { return m_Mesh; }

protected:
    Mesh* m_Mesh = nullptr;
    int32_t m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    static MeshIntermediateRendererWithDistanceSortingOrder* Create(int16_t sortingOrder);
    void Release() override;
    int GetDistanceSortingOrder() const override { return m_SortingOrder; }

private:
    int16_t m_SortingOrder = 0;
};

// The plain request: bounds are the mesh's (zero without a mesh). Goes into
// cameraList (a camera's own list), or the registry's global list when it is
// null.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Kelto::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, IntermediateRenderers* cameraList);
// The request with a sorting order and the caller's local bounds (the canvas).
MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int16_t sortingOrder, const AABB& localBounds,
    PPtr<Kelto::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    IntermediateRenderers* cameraList);

// The pools ("MeshIntermediateRenderer",
// "MeshIntermediateRendererWithDistanceSortingOrder",
// "SpriteIntermediateRenderer"; 65536-byte bubbles). Created by the class
// hooks of the rendering area; a request made before exists on demand.
void InitializeIntermediateRendererPools();
void CleanupIntermediateRendererPools();
