/*
 * Appends requests to two parallel arrays and releases them from a given index on. Both arrays
 * change length together, so an index names the same request in each.
 */
#include "Runtime/Rendering/IntermediateRenderers.h"

#include "Runtime/Rendering/IntermediateRenderer.h"

IntermediateRenderers::~IntermediateRenderers()
{
    Clear(0);
}

void IntermediateRenderers::Add(IntermediateRenderer* renderer, int layer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    m_SceneNodes.push_back(node);
    AABB bounds;
    // The copy is taken once; bounds that change after Add are not seen here.
    renderer->GetWorldAABB(bounds);
    m_Bounds.push_back(bounds);
}

void IntermediateRenderers::Clear(size_t startIndex)
{
    const size_t count = m_SceneNodes.size();
    for (size_t i = startIndex; i < count; ++i)
        static_cast<IntermediateRenderer*>(m_SceneNodes[i].renderer)->Release();
    if (startIndex < count)
    {
        m_SceneNodes.resize_uninitialized(startIndex);
        m_Bounds.resize_uninitialized(startIndex);
    }
}
