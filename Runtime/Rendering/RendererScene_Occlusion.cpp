// The registry's occlusion side: static nodes at the index of their occlusion
// object, the query built over the current level's data, and portal states.
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SceneSettings.h"

#include "Platform/Occlusion/OcclusionRuntime.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"

#include "Runtime/Core/Memory/Memory.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The loaded renderer a reference names, without loading anything.
Renderer* FindLoadedRenderer(const PPtr<Renderer>& reference)
{
    Object* object = Object::FindByInstanceID(reference.GetInstanceID());
    if (!object || !IsDerivedFrom(object->GetClassID(), Renderer::kClassID))
        return nullptr;
    return static_cast<Renderer*>(object);
}
} // namespace

void RendererScene::CleanupOcclusion()
{
    m_OcclusionData = nullptr;
    if (m_OcclusionQuery)
        DestroyOcclusionQuery(m_OcclusionQuery);
    m_OcclusionQuery = nullptr;
    std::free(m_QueryBuffer);
    m_QueryBuffer = nullptr;
    DestroyOcclusionGateStates(m_GateStates);
    m_GateStates = nullptr;
    std::free(m_GateStateBits);
    m_GateStateBits = nullptr;
    m_StaticNodeCount = 0;
    for (SceneNode& node : m_Nodes)
        node.occlusionObjectIndex = -1;
    // Reserved slots go; while culling holds the registry they stay (culling
    // skips empty nodes) until the next cleanup.
    if (IsLocked())
        return;
    for (int i = 0; i < GetNodeCount();)
    {
        if (m_Nodes[size_t(i)].renderer)
            ++i;
        else
            RemoveNodeAt(i);
    }
}

void RendererScene::InitializeOcclusion()
{
    UpdateDirtyNodes();
    CleanupOcclusion();
    SceneSettings* settings = GetSceneSettingsPtr();
    const OcclusionData* data = settings ? settings->GetOcclusionData() : nullptr;
    if (!data)
        return;

    const std::vector<PPtr<Renderer>>& objects = settings->GetPVSObjectsArray();
    const int objectCount = GetOcclusionObjectCount(data);
    for (int i = 0; i < objectCount; ++i)
    {
        const int32_t user = GetOcclusionObjectUserID(data, i);
        Renderer* renderer = user >= 0 && size_t(user) < objects.size() ? FindLoadedRenderer(objects[size_t(user)])
                                                                          : nullptr;
        SceneHandle handle = renderer ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // A renderer named by two objects takes the first: every object must
        // own exactly one slot, or the static range would hold other nodes.
        if (!IsValidHandle(handle) || m_Nodes[size_t(handle)].renderer != renderer ||
            m_Nodes[size_t(handle)].occlusionObjectIndex != -1)
            handle = AddNode(nullptr, 0, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
        m_Nodes[size_t(handle)].occlusionObjectIndex = i;
    }
    for (int i = 0; i < GetNodeCount(); ++i)
    {
        for (;;)
        {
            const int k = m_Nodes[size_t(i)].occlusionObjectIndex;
            if (k == -1 || k == i)
                break;
            SwapNodes(i, k);
        }
    }
    m_OcclusionData = data;
    m_StaticNodeCount = objectCount;
    m_QueryBuffer = std::calloc(1, kOcclusionQueryBufferSize);
    m_OcclusionQuery = BuildOcclusionQuery(m_QueryBuffer, kOcclusionQueryBufferSize, data);

    const std::vector<OcclusionPortalReference>& portals = settings->GetPVSPortalsArray();
    const int gateCount = GetOcclusionGateCount(data);
    if (gateCount == 0 || portals.empty())
        return;
    const size_t gateBytes = GetOcclusionGateStateSize(data);
    m_GateStateBits = static_cast<uint32_t*>(std::calloc(1, gateBytes));
    m_GateStates = BuildOcclusionGateStates(m_GateStateBits, gateBytes);
    SetOcclusionQueryGateStates(m_OcclusionQuery, m_GateStates);
    // No portal class exists here: portal references never resolve, so
    // every gate stays closed as the runtime's zeroed state says.
}
