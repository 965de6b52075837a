#pragma once
// A list of intermediate renderers (one per camera, one global in the
// renderer registry): scene-node records and their world bounds, kept at the
// same length, in the form culling reads.

#include "Runtime/Rendering/SceneNode.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"

#include <cstddef>

class IntermediateRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers() = default;
    // Releases every request still listed.
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node for renderer with layer and its world bounds. The list
    // owns the request from then on.
    void Add(IntermediateRenderer* renderer, int layer);
    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_Bounds.data(); }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }
    // Releases the requests from startIndex on and shortens both arrays to
    // it, keeping their storage.
    void Clear(size_t startIndex = 0);

private:
    DynamicArray<SceneNode> m_SceneNodes;
    DynamicArray<AABB> m_Bounds;
};
