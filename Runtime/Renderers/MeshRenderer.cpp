/*
 * Draws the mesh whose instance ID was last set, either directly or through a private copy with
 * the scale baked in. Scale changes and mesh edits just set dirty flags, and the copy is rebuilt
 * the next time GetMeshUsedForRendering runs. m_CachedMesh is a raw pointer, so the renderer sits
 * on the mesh's user list and drops the pointer in OnMeshDeleted.
 */
#include "Runtime/Renderers/MeshRenderer.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Rendering/DrawUtil.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/MinMaxAABB.h"

#include <cmath>
#include <limits>

KELTO_IMPLEMENT_OBJECT(MeshRenderer)

namespace
{
// Bit of the "OnTransformChanged" mask set when the scale changes.
const int32_t kTransformScaleChanged = 8;
const int32_t kScaledMeshHideFlags = 13;
const float kScaledMeshTolerance = 1e-5f;

void MeshRendererTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void MeshRendererBoundsChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshBoundsChanged();
}

void MeshRendererMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted();
}

void MeshRendererMeshModified(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated less-than so that a NaN in either matrix counts as a difference.
        // The tolerance is absolute per element: 2.0 and 2.000001 match, 2.0 and 2.001 do not.
        if (!(std::fabs(a[i] - b[i]) < kScaledMeshTolerance))
            return false;
    }
    return true;
}
} // namespace

MeshRenderer::MeshRenderer(MemLabel label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode), m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    // The renderer owns the copy through raw pointers, so it has to be freed here by hand.
    DestroyScaledMesh();
    m_MeshNode.Unlink();
}

void MeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &MeshRendererTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshBounds, &MeshRendererBoundsChanged, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &MeshRendererMeshDeleted, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &MeshRendererMeshModified, 0);
}

void MeshRenderer::AwakeAfterLoad(AwakeMode mode)
{
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    // Has to run before the flag is set below, because destroying a copy clears m_ScaledMeshDirty.
    DestroyScaledMesh();
    // Made again on next use, so a renderer switched off and on keeps its scale.
    m_ScaledMeshDirty = true;
}

void MeshRenderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    Renderer::SetSubsetIndex(materialIndex, subsetIndex);
    // With a remapping in place GetMeshUsedForRendering no longer rebuilds but still returns an
    // existing copy, so the old one must go.
    DestroyScaledMesh();
}

void MeshRenderer::SetSharedMesh(int32_t meshInstanceID)
{
    m_MeshID = meshInstanceID;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = PPtr<Mesh>(m_MeshID).Dereference();
    // Compares the resolved pointers and not the IDs, so a mesh that did not resolve earlier is
    // picked up by a later call with the same ID.
    if (mesh == m_CachedMesh)
        return;
    // A new mesh invalidates a static batch's remapping into the old one.
    if (m_CachedMesh)
        ClearSubsetIndices();
    m_ScaledMeshDirty = true;
    m_MeshChanged = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    MarkSceneNodeDirty();
    // Leaves the old mesh's list first, which also covers a change to no mesh at all.
    m_MeshNode.Unlink();
    if (mesh)
        mesh->AddObjectUser(m_MeshNode);
}

int MeshRenderer::GetStaticBatchMeshID() const
{
    if (!m_CachedMesh || m_SubsetIndices.empty())
        return 0;
    return m_CachedMesh->GetInstanceID();
}

int MeshRenderer::GetMeshBatchID() const
{
    return m_CachedMesh ? int(m_CachedMesh->GetInternalMeshID()) : 0;
}

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = m_TransformInfo.localAABB;
    if (!m_CachedMesh)
    {
        local = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    const int subMeshCount = int(m_CachedMesh->GetSubMeshCount());
    // Clamps the slot's index into the mesh's range: with 3 sub-meshes, -1 gives sub-mesh 0 and 5
    // gives sub-mesh 2. A mesh without sub-meshes gives a zero box.
    const auto subMeshBox = [&](int slot) {
        const int index = GetSubsetIndex(slot);
        if (subMeshCount == 0)
            return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return m_CachedMesh->GetSubMesh(uint32_t(index < 0 ? 0 : index < subMeshCount ? index : subMeshCount - 1))
            .localAABB;
    };
    if (m_SubsetIndices.empty())
        local = m_CachedMesh->GetBounds();
    else if (GetMaterialCount() == 1)
        local = subMeshBox(0);
    else
    {
        // Starts from an inside-out box so that the first real box replaces both ends. Boxes
        // spanning -1 to 2 and 0 to 5 on an axis merge to -1 to 5.
        const float inf = std::numeric_limits<float>::infinity();
        Vector3f min(inf, inf, inf), max(-inf, -inf, -inf);
        for (int slot = 0; slot < GetMaterialCount(); ++slot)
        {
            const AABB box = subMeshBox(slot);
            min = Min(min, box.GetMin());
            max = Max(max, box.GetMax());
        }
        local.FromMinMax(min, max);
    }
}

Mesh* MeshRenderer::GetMeshUsedForRendering()
{
    if (!m_CachedMesh)
        return nullptr;
    // A clear flag means the last decision still holds, so no matrix is computed. Static batches
    // stop here too, whatever their scale.
    if (!m_ScaledMeshDirty || !m_SubsetIndices.empty())
        return m_ScaledMesh ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;
    Transform* transform = GetRenderingTransform();
    Matrix4x4f matrix, scaleMatrix;
    float uniformScale = 1.0f;
    // A missing transform counts as type 0 and so takes the unscaled path below. A scale of (2, 2,
    // 2) is uniform and needs no copy, while (1, 2, 1) does.
    const uint8_t type = transform ? transform->CalculateMatrixWithSeparatedScale(matrix, scaleMatrix, uniformScale) : 0;
    const bool hasCpuVertices = m_CachedMesh->GetVertexCount() != 0 && m_CachedMesh->GetVertexData().GetDataSize() != 0;
    if ((type & kNonUniformScaleTransform) == 0 || !hasCpuVertices)
    {
        DestroyScaledMesh();
        m_MeshChanged = false;
        return m_CachedMesh;
    }
    // The flag may have been set by a scale change that ended where it began. The copy is reused
    // if the mesh is unchanged and the matrices match.
    if (m_ScaledMesh && !m_MeshChanged && SameMatrix(m_ScaledMesh->scaleMatrix, scaleMatrix))
        return m_ScaledMesh->mesh;
    // The copy is created once and refilled by later rebuilds, so its pointer and instance ID stay
    // the same while the scale changes.
    if (!m_ScaledMesh)
    {
        m_ScaledMesh = new ScaledMeshData();
        Mesh* copy = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
        Object::AssignRuntimeInstanceID(copy);
        copy->ResetToDefaults();
        copy->AwakeAfterLoad(kAwakePlain);
        copy->SetHideFlags(kScaledMeshHideFlags);
        m_ScaledMesh->mesh = copy;
    }
    m_MeshChanged = false;
    // Remembered for the comparison above on the next rebuild.
    m_ScaledMesh->scaleMatrix = scaleMatrix;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scaleMatrix);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::DestroyScaledMesh()
{
    if (!m_ScaledMesh)
        return;
    DestroySingleObject(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
    m_ScaledMeshDirty = false;
}

void MeshRenderer::Render(int subsetIndex, const ChannelBindings& channels)
{
    Mesh* mesh = GetMeshUsedForRendering();
    if (!mesh)
        return;
    if (m_CustomProperties)
        GetGfxDevice().SetMaterialProperties(m_CustomProperties->GetView());
    DrawMeshSubset(*mesh, channels, subsetIndex);
}

Mesh* MeshRenderer::GetPlainDrawMesh(int subsetIndex, int& subMesh)
{
    subMesh = subsetIndex;
    return GetMeshUsedForRendering();
}

void MeshRenderer::OnTransformChanged(int32_t changeMask)
{
    // Tests a single bit: a mask of 12 contains 8 and marks the copy stale, a mask of 4 does not.
    // TransformChanged runs in both cases.
    if (changeMask & kTransformScaleChanged)
        m_ScaledMeshDirty = true;
    TransformChanged();
}

void MeshRenderer::OnMeshBoundsChanged()
{
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}

void MeshRenderer::OnMeshDeleted()
{
    // m_MeshID is kept, so a later UpdateCachedMesh can resolve the same ID again.
    m_CachedMesh = nullptr;
    m_MeshNode.Unlink();
}

void MeshRenderer::OnMeshModified()
{
    // Both flags are needed: m_ScaledMeshDirty gets past the early return in
    // GetMeshUsedForRendering, and m_MeshChanged forces a refill although the scale matrix is the
    // same.
    m_MeshChanged = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}
