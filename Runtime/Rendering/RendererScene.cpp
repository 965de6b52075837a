/*
 * Tracks the renderers in the scene through three parallel arrays, m_Nodes, m_Bounds and
 * m_Visibility, which one handle indexes, so adding, moving or removing a node has to change all
 * three. In a frame EndFrameVisibility comes first; then for each camera UpdateDirtyNodes
 * refreshes bounds, MarkVisible records what culling saw and ApplyPendingRemovals carries out what
 * was put off. The visibility loops hold the lock while they call renderers, because a callback
 * may remove nodes.
 */
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Core/Log/Log.h"

#include <algorithm>
#include <utility>

namespace
{
RendererScene* s_RendererScene = nullptr;
} // namespace

RendererScene::RendererScene() = default;

RendererScene::~RendererScene()
{
    CleanupOcclusion();
}

SceneHandle RendererScene::AddRendererIfUnlocked(BaseRenderer& renderer)
{
    if (IsLocked())
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    // The handle is only returned, not set on the renderer, so the caller has to store it.
    return AddNode(&renderer, renderer.GetLayer(), bounds);
}

SceneHandle RendererScene::AddNode(BaseRenderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    return SceneHandle(m_Nodes.size() - 1);
}

void RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (!IsValidHandle(handle))
    {
        ErrorString("Invalid SceneHandle");
        return;
    }
    if (IsLocked())
    {
        SceneNode& node = m_Nodes[size_t(handle)];
        // The renderer may be destroyed before the removal is applied: the
        // node lets go of it now (culling and visibility skip empty nodes).
        node.renderer = nullptr;
        if (!node.pendingRemoval)
        {
            node.pendingRemoval = true;
            m_PendingRemovals.push_back(handle);
        }
        return;
    }
    RemoveNodeAt(handle);
}

void RendererScene::RemoveNodeAt(SceneHandle handle)
{
    if (handle < m_StaticNodeCount)
    {
        SceneNode& node = m_Nodes[size_t(handle)];
        m_Visibility[size_t(handle)] = 0;
        node.renderer = nullptr;
        node.dirty = false;
        node.pendingRemoval = false;
        return;
    }
    // With two static nodes and six in all, removing 3 copies node 5 into slot 3 and cuts the
    // arrays to five.
    const SceneHandle last = SceneHandle(m_Nodes.size() - 1);
    if (handle != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
        SceneNode& moved = m_Nodes[size_t(handle)];
        // The dirty list holds handles, so the moved node's old entry no longer names it; without
        // a new entry its bounds would stay stale.
        if (moved.dirty)
            m_DirtyHandles.push_back(handle);
        if (moved.renderer)
            moved.renderer->SetSceneHandle(handle);
    }
    m_Nodes.resize_uninitialized(size_t(last));
    m_Bounds.resize_uninitialized(size_t(last));
    m_Visibility.resize_uninitialized(size_t(last));
}

void RendererScene::MarkNodeDirty(SceneHandle handle)
{
    if (!IsValidHandle(handle))
        return;
    SceneNode& node = m_Nodes[size_t(handle)];
    if (node.dirty)
        return;
    node.dirty = true;
    m_DirtyHandles.push_back(handle);
}

void RendererScene::UpdateDirtyNodes()
{
    for (SceneHandle handle : m_DirtyHandles)
    {
        // Removals since queuing can leave handles past the end, and a repeated handle finds the
        // flag already cleared.
        if (!IsValidHandle(handle))
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        if (!node.dirty)
            continue;
        if (node.renderer)
            node.renderer->GetWorldAABB(m_Bounds[size_t(handle)]);
        node.dirty = false;
    }
    m_DirtyHandles.clear();
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // Highest first: a removal moves only nodes above the ones still to go.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    DynamicArray<SceneHandle> pending(std::move(m_PendingRemovals));
    m_PendingRemovals.clear();
    // With six dynamic nodes and removals 3 and 5, node 5 is dropped first and node 4 then fills
    // slot 3. The other way round, node 5 would move into slot 3 and survive.
    for (size_t i = pending.size(); i-- > 0;)
    {
        // Equal handles are adjacent after the sort; removing one twice would hit the node moved
        // into the slot.
        if (i + 1 < pending.size() && pending[i] == pending[i + 1])
            continue;
        if (IsValidHandle(pending[i]))
            RemoveNodeAt(pending[i]);
    }
}

void RendererScene::MarkVisible(const int32_t* staticVisible, size_t staticCount, const int32_t* dynamicVisible,
                                size_t dynamicCount)
{
    const int nodeCount = GetNodeCount();
    for (size_t i = 0; i < staticCount; ++i)
    {
        if (staticVisible[i] >= 0 && staticVisible[i] < nodeCount)
            m_Visibility[size_t(staticVisible[i])] |= kVisibleThisFrame;
    }
    for (size_t i = 0; i < dynamicCount; ++i)
    {
        // With ten static nodes, dynamic index 3 is node 13. The sign is tested on the raw value,
        // since -1 would give 9, a static node.
        const int32_t index = dynamicVisible[i] + m_StaticNodeCount;
        if (dynamicVisible[i] >= 0 && index < nodeCount)
            m_Visibility[size_t(index)] |= kVisibleThisFrame;
    }
    Lock(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        // Only the exact value 1 qualifies: 3 was also seen in the previous frame, and 5 was
        // already raised for an earlier cull.
        if (m_Visibility[size_t(i)] != kVisibleThisFrame)
            continue;
        m_Visibility[size_t(i)] |= kBecameVisibleRaised;
        if (BaseRenderer* renderer = m_Nodes[size_t(i)].renderer)
            renderer->RendererBecameVisible();
    }
    Lock(false);
}

void RendererScene::EndFrameVisibility()
{
    // Locked: a became-invisible handler that removes a renderer must not
    // move nodes under this loop.
    Lock(true);
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        // Exactly 2 means seen in the previous frame only; 3 is still visible.
        if (m_Visibility[size_t(i)] != kVisiblePreviousFrame)
            continue;
        if (BaseRenderer* renderer = m_Nodes[size_t(i)].renderer)
            renderer->RendererBecameInvisible();
    }
    // The raised bit is dropped and this frame's bit moves up: 5 and 3 become 2, and 2 becomes 0.
    for (uint8_t& state : m_Visibility)
        state = uint8_t((state & kVisibleThisFrame) << 1);
    Lock(false);
    if (!IsLocked())
        ApplyPendingRemovals();
}

void RendererScene::SwapNodes(int a, int b)
{
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    if (m_Nodes[size_t(a)].renderer)
        m_Nodes[size_t(a)].renderer->SetSceneHandle(a);
    if (m_Nodes[size_t(b)].renderer)
        m_Nodes[size_t(b)].renderer->SetSceneHandle(b);
}

void RendererScene::ResetOcclusion()
{
    CleanupOcclusion();
    m_OcclusionResetPending = true;
}

void RendererScene::RebuildOcclusionIfPending()
{
    if (!m_OcclusionResetPending)
        return;
    // Cleared before building, so a reset requested during InitializeOcclusion is kept for the
    // next call.
    m_OcclusionResetPending = false;
    InitializeOcclusion();
}

RendererScene* GetRendererScenePtr()
{
    return s_RendererScene;
}

RendererScene& GetRendererScene()
{
    // Needs CreateRendererScene to have run; GetRendererScenePtr gives null instead when there is
    // no registry.
    return *s_RendererScene;
}

void CreateRendererScene()
{
    if (!s_RendererScene)
        s_RendererScene = new RendererScene();
}

void DestroyRendererScene()
{
    if (!s_RendererScene)
        return;
    // Renderers still in the scene must not keep handles into a registry that is gone.
    for (int i = 0; i < s_RendererScene->GetNodeCount(); ++i)
    {
        if (BaseRenderer* renderer = s_RendererScene->GetNode(i).renderer)
            renderer->SetSceneHandle(kInvalidSceneHandle);
    }
    delete s_RendererScene;
    s_RendererScene = nullptr;
}
