#pragma once
// Renderer (class 25): the abstract component that puts a drawable into the
// scene. It joins the component model with the render node (BaseRenderer),
// owns the material list, the sub-mesh remapping of static batching, the
// static batch root, light-probe and sorting settings and the custom shader
// property block, and keeps its registry node in step with its enabled and
// active state, transform and layer.
//
// In the scene exactly when enabled, renderable and its game object is active
// in the hierarchy. Becoming eligible only queues the renderer; it enters at
// the next ProcessUpdateQueue (once per frame before rendering). Leaving is
// immediate.
//
// Main thread only.

#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <vector>

class LODGroupLink;
class Transform;

class Renderer : public Kelto::Component, public BaseRenderer
{
    KELTO_DECLARE_OBJECT(Renderer, Component)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    Renderer(RendererType type, MemLabel label, ObjectCreationMode mode);
    ~Renderer() override;

    // Message handlers; the identity transform of statically batched
    // renderers without a root.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeMode mode) override;
    void CheckConsistency() override;
    // One null material.
    void ResetToDefaults() override;
    // "OnTransformChanged" reaches renderers.
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesDidChange(uint32_t mask) override;
    // The game object left the active hierarchy.
    void Deactivate(int32_t deactivateMode) override;

    // --- Component-side virtual operations.
    // Callback flag := bit 4 of the game object's message mask.
    virtual void MessageInterestChanged();
    // Removes the node and leaves the update queue.
    virtual void RemoveFromScene();
    virtual void BecameVisible();
    virtual void BecameInvisible();
    // Subclasses compute m_TransformInfo.localAABB.
    virtual void UpdateLocalAABB();
    virtual void SetSubsetIndex(int materialIndex, int subsetIndex);
    virtual void UpdateInScene();

    // --- BaseRenderer.
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override { BecameVisible(); }
    void RendererBecameInvisible() override { BecameInvisible(); }
    int GetLayer() const override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Kelto::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }
    int GetSubsetIndex(int index) const override;
    void SetSceneHandle(SceneHandle handle) override { m_SceneHandle = handle; }

    // --- State.
    bool GetEnabled() const { return m_Enabled; }
    // Behind the script property "enabled".
    void SetEnabled(bool enabled);
    bool IsRenderable() const { return m_Renderable; }
    void SetRenderable(bool renderable);
    SceneHandle GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != kInvalidSceneHandle; }
    bool ShouldBeInScene();
    bool IsInUpdateQueue() const { return m_UpdateNode.IsLinked(); }

    // --- Materials and sub-meshes.
    void SetMaterialCount(int count);
    // The index must be in range.
    void SetMaterial(PPtr<Kelto::Material> material, int index);
    const std::vector<PPtr<Kelto::Material>>& GetMaterials() const { return m_Materials; }
    // The renderer's own copy of material index (made on first use); the
    // copies are destroyed with the renderer.
    Kelto::Material* GetInstantiatedMaterial(int index);
    const std::vector<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void ResizeSubsetIndices();
    PPtr<Transform> GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }

    // --- Sorting and light probes.
    uint32_t GetSortingLayerID() const;
    void SetSortingLayerID(uint32_t id);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingLayerIndex() const { return m_SortingLayerIndex; }
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    PPtr<Transform> GetLightProbeAnchor() const { return m_LightProbeAnchor; }
    void SetLightProbeAnchor(PPtr<Transform> anchor) { m_LightProbeAnchor = anchor; }
    Vector3f GetLightProbeAnchorPosition(const Vector3f& fallback) const;
    int32_t& GetLastLightProbeCell() { return m_LastLightProbeCell; }

    // --- Transform.
    // The static batch root (identity without one) for statically batched
    // renderers, else the game object's transform. Null when detached.
    Transform* GetRenderingTransform();
    void TransformChanged();
    void MarkSceneNodeDirty();
    void UpdateNodeLayer();

    // --- Custom property values (created on first write).
    CustomPropertyBlock& GetCustomPropertiesForWrite();
    void ClearCustomProperties();

    // --- LOD group (set by a LOD-group component).
    LODGroupLink* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroupLink* group) { m_LODGroup = group; }

    // Every queued renderer, in queue order, leaves the queue and runs
    // UpdateInScene.
    static void ProcessUpdateQueue();
    // The identity transform's owner (hidden); null outside the class hooks.
    static Transform* GetIdentityTransform();

protected:
    void RemoveNodeFromScene();
    void UpdateActiveListMembership(bool active);
    void UpdateSortingKey();

    SceneHandle m_SceneHandle = kInvalidSceneHandle;
    ListNode<Renderer> m_UpdateNode{this};
    std::vector<PPtr<Kelto::Material>> m_Materials;
    std::vector<int32_t> m_OwnedMaterialIDs; // copies made by GetInstantiatedMaterial
    std::vector<uint32_t> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroupLink* m_LODGroup = nullptr;
    CustomPropertyBlock* m_OwnedCustomProperties = nullptr;
    bool m_Enabled = true;
    bool m_Renderable = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int32_t m_LastLightProbeCell = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayerIndex = 0;

private:
    // Another live renderer with the material in one of its slots (null: none).
    Renderer* FindRendererDrawingWith(int32_t materialID) const;
};
