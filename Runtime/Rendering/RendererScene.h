#pragma once
// RendererScene: the renderer registry - the flat list culling walks. One
// node per Renderer in the scene, its world bounds in a parallel array (so
// culling streams through the bounds alone) and a per-node visibility state,
// plus the frame's global intermediate renderers and the occlusion query
// built from the level's SceneSettings.
//
// Nodes below the occlusion object count ("static") sit at the index of their
// occlusion object and never move; the others ("dynamic") are packed: removing
// one moves the last node into its slot and tells its renderer the new handle.
// While callbacks run during culling the registry is locked: removals are
// deferred (ApplyPendingRemovals) and additions refused.
//
// One global instance, created and destroyed by SceneSettings' class hooks.
// Main thread only.

#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/SceneHandle.h"
#include "Runtime/Rendering/SceneNode.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
struct OcclusionData;
struct OcclusionGateStates;
struct OcclusionQuery;

// Bits of a node's visibility state.
enum SceneVisibilityBits : uint8_t
{
    kVisibleThisFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleRaised = 4,
};

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked; else a node with the renderer's layer and world bounds.
    SceneHandle AddRendererIfUnlocked(BaseRenderer& renderer);
    // Appends a node (no occlusion object, no LOD group, flags clear) with
    // its bounds and visibility state 0. Returns its index.
    SceneHandle AddNode(BaseRenderer* renderer, int layer, const AABB& bounds);
    // "Invalid SceneHandle" (error) out of range. Locked: deferred. A static
    // node is emptied in place; a dynamic one is replaced by the last node.
    void RemoveRenderer(SceneHandle handle);
    // Refreshes the bounds of the nodes in the dirty list and empties it
    // (before every camera's culling).
    void UpdateDirtyNodes();
    // Queues the node for UpdateDirtyNodes unless it is queued already.
    void MarkNodeDirty(SceneHandle handle);
    // The deferred removals, highest handle first (after each camera).
    void ApplyPendingRemovals();
    void Lock(bool lock) { m_LockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_LockCount != 0; }

    // Marks the nodes one cull saw (static indices, then dynamic indices
    // counted from the first dynamic node) and raises became-visible, locked,
    // once per frame for nodes not seen in the previous frame.
    void MarkVisible(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                     size_t dynamicCount);
    // Before the frame's cameras: became-invisible for nodes seen in the
    // previous frame and not since, then this frame's marks become the
    // previous frame's.
    void EndFrameVisibility();

    IntermediateRenderers& GetGlobalIntermediateRenderers() { return m_GlobalIntermediateRenderers; }
    // After the frame is rendered.
    void ClearGlobalIntermediateRenderers() { m_GlobalIntermediateRenderers.Clear(0); }

    int GetNodeCount() const { return int(m_Nodes.size()); }
    // The occlusion object count (0 without occlusion data).
    int GetStaticNodeCount() const { return m_StaticNodeCount; }
    int GetDynamicNodeCount() const { return GetNodeCount() - m_StaticNodeCount; }
    SceneNode* GetNodes() { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + m_StaticNodeCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticNodeCount; }
    SceneNode& GetNode(SceneHandle handle) { return m_Nodes[size_t(handle)]; }
    const AABB& GetNodeBounds(SceneHandle handle) const { return m_Bounds[size_t(handle)]; }
    void SetNodeBounds(SceneHandle handle, const AABB& bounds) { m_Bounds[size_t(handle)] = bounds; }
    uint8_t GetVisibilityState(SceneHandle handle) const { return m_Visibility[size_t(handle)]; }
    bool IsValidHandle(SceneHandle handle) const { return handle >= 0 && handle < GetNodeCount(); }
    size_t GetPendingRemovalCount() const { return m_PendingRemovals.size(); }

    // Occlusion: ResetOcclusion drops the query and asks for a rebuild,
    // which RebuildOcclusionIfPending runs before the next screen camera.
    void ResetOcclusion();
    void RebuildOcclusionIfPending();
    void InitializeOcclusion();
    void CleanupOcclusion();
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    OcclusionQuery* GetOcclusionQuery() const { return m_OcclusionQuery; }
    const OcclusionGateStates* GetGateStates() const { return m_GateStates; }
    bool IsOcclusionResetPending() const { return m_OcclusionResetPending; }

private:
    void SwapNodes(int a, int b);
    void RemoveNodeAt(SceneHandle handle);

    IntermediateRenderers m_GlobalIntermediateRenderers;
    DynamicArray<SceneHandle> m_PendingRemovals;
    DynamicArray<SceneNode> m_Nodes;
    DynamicArray<AABB> m_Bounds;
    DynamicArray<uint8_t> m_Visibility;
    DynamicArray<SceneHandle> m_DirtyHandles;
    OcclusionQuery* m_OcclusionQuery = nullptr;
    void* m_QueryBuffer = nullptr;
    uint32_t* m_GateStateBits = nullptr;
    OcclusionGateStates* m_GateStates = nullptr;
    const OcclusionData* m_OcclusionData = nullptr;
    int m_StaticNodeCount = 0;
    int m_LockCount = 0;
    bool m_OcclusionResetPending = false;
};

// The registry; null outside the class hooks of SceneSettings.
RendererScene* GetRendererScenePtr();
RendererScene& GetRendererScene();
void CreateRendererScene();
void DestroyRendererScene();
