// SkinnedMeshRenderer: data, serialized form, life cycle, visibility and
// list membership, weights and the draw.

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinMesh.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"

#include "Runtime/GraphicsDevice/ChannelBindings.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/VBO.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Managers/PlayerServices.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(SkinnedMeshRenderer)

namespace
{
const uint32_t kSkinnedMetaQuality = 0x800;

// One instance serves all renderers. Null means not registered, which lets InitializeClass and
// CleanupClass run repeatedly without registering or deleting twice.
BlendshapePropertyBinding* s_BlendShapeBinding = nullptr;

void SkinnedBecameVisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameVisible();
}

void SkinnedBecameInvisible(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameInvisible();
}

void SkinnedMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshDeleted();
}

void SkinnedMeshModified(Object* receiver, int32_t, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnMeshModified();
}

// A named function, so that CleanupClass can recognise its own entry in the player services by
// address.
void SkinAllVisibleMeshes()
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabel label, ObjectCreationMode mode)
    : Renderer(kRendererSkinnedMesh, label, mode)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The device may already be gone, in which case the handles are just dropped.
    if (GfxDevice* device = GetGfxDeviceNoCheck())
    {
        if (m_GPUSkinningInfo)
            device->DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_VBO)
            device->DeleteVBO(m_VBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_VBO = nullptr;
    m_SkinnedListNode.Unlink();
    m_MeshNode.Unlink();
    // The Animator's event entry carries this renderer as user data, so it must be removed before
    // the memory goes.
    ClearCachedAnimator();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnBecameVisible, &SkinnedBecameVisible, 0);
    RegisterMessageHandler(kClassID, kOnBecameInvisible, &SkinnedBecameInvisible, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &SkinnedMeshDeleted, 0);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &SkinnedMeshModified, 0);
    if (!s_BlendShapeBinding)
    {
        s_BlendShapeBinding = new BlendshapePropertyBinding();
        RegisterCustomAnimationBinding(kClassID, kBlendShapeBindingType, s_BlendShapeBinding);
    }
    InstallSkinMeshJobServices();
    // The services are read, changed and written back as a whole so that the other entries
    // survive.
    PlayerServices services = GetPlayerServices();
    services.skinMeshes = &SkinAllVisibleMeshes;
    SetPlayerServices(services);
}

void SkinnedMeshRenderer::CleanupClass()
{
    if (s_BlendShapeBinding)
    {
        // Unregistered before the delete, so the registry does not keep a pointer to freed memory.
        UnregisterCustomAnimationBinding(kClassID, s_BlendShapeBinding);
        delete s_BlendShapeBinding;
        s_BlendShapeBinding = nullptr;
    }
    PlayerServices services = GetPlayerServices();
    // Clears the entry just when it is still this one; a function installed later by someone else
    // stays.
    if (services.skinMeshes == &SkinAllVisibleMeshes)
    {
        services.skinMeshes = nullptr;
        SetPlayerServices(services);
    }
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order of the stored fields, so moving one changes the
    // layout. The cached mesh and channel count are not stored; AwakeAfterLoad rebuilds them.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kSkinnedMetaQuality);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSkinnedMetaQuality);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaHidden);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaHidden);
    transfer.Align();
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

bool SkinnedMeshRenderer::IsActiveInHierarchy() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject && gameObject->IsActiveInHierarchy();
}

void SkinnedMeshRenderer::AwakeAfterLoad(AwakeMode mode)
{
    // Created once and reused by later awakes. Without a device it stays null, and the next awake
    // tries again.
    if (!m_GPUSkinningInfo)
    {
        if (GfxDevice* device = GetGfxDeviceNoCheck())
            m_GPUSkinningInfo = device->CreateGPUSkinningInfo();
    }
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
    UpdateSkinnedListMembership(IsActiveInHierarchy());
    TransformChanged();
    // Needs the channel count that UpdateCachedMesh has just set. With 5 channels and 3 stored
    // weights, two zeros are appended; with 2 channels the third weight is dropped.
    m_BlendShapeWeights.resize(size_t(m_ChannelCount), 0.0f);
}

void SkinnedMeshRenderer::RemoveFromScene()
{
    Renderer::RemoveFromScene();
    // Passing false unlinks the renderer whatever its visible and enabled flags say.
    UpdateSkinnedListMembership(false);
    ClearCachedAnimator();
}

void SkinnedMeshRenderer::UpdateInScene()
{
    const bool active = IsActiveInHierarchy();
    if (m_Enabled && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Bounds follow the bones: stay queued for every frame's update.
        UpdateActiveListMembership(true);
        TransformChanged();
    }
    UpdateSkinnedListMembership(active);
    Renderer::UpdateInScene();
}

void SkinnedMeshRenderer::OnBecameVisible()
{
    m_Visible = true;
    // Bounds that depend on bones may have gone stale while the renderer was hidden.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateSkinnedListMembership(IsActiveInHierarchy());
    // A hidden renderer is off the skinned list, so its buffer may hold an old pose. This makes
    // the next Render skin again even though a buffer exists.
    m_SkinNow = true;
}

void SkinnedMeshRenderer::OnBecameInvisible()
{
    // Set before the membership update, which reads it.
    m_Visible = false;
    UpdateSkinnedListMembership(IsActiveInHierarchy());
}

void SkinnedMeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    // With a count of zero, weight reads return 0 and writes are refused, while the stored weights
    // themselves are kept.
    m_ChannelCount = 0;
    m_MeshNode.Unlink();
}

void SkinnedMeshRenderer::UpdateSkinnedListMembership(bool active)
{
    const bool belongs = m_Visible && m_Enabled && active;
    // Acting just on a difference makes repeated calls harmless and keeps a linked node from being
    // pushed a second time.
    if (belongs == m_SkinnedListNode.IsLinked())
        return;
    if (belongs)
        GetSkinnedList().PushFront(m_SkinnedListNode);
    else
        m_SkinnedListNode.Unlink();
}

IntrusiveList<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetSkinnedList()
{
    // Built on first use, so it exists no matter which caller asks first.
    static IntrusiveList<SkinnedMeshRenderer> s_List;
    return s_List;
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Dereference();
}

void SkinnedMeshRenderer::SetMesh(int32_t meshInstanceID)
{
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_CachedMesh)
    {
        m_MeshChanged = true;
        m_CachedMesh = mesh;
        MarkSceneNodeDirty();
        m_TransformDirty = true;
        m_MeshNode.Unlink();
        if (mesh)
            mesh->AddObjectUserFirst(m_MeshNode);
    }
    // Done even when the pointer is unchanged, since the same mesh may now have a different number
    // of channels.
    m_ChannelCount = m_CachedMesh ? int32_t(m_CachedMesh->GetBlendShapeData().channels.size()) : 0;
    ClearCachedAnimator();
}

void SkinnedMeshRenderer::AnimatorEvent(void* userData, Object*, int32_t kind)
{
    auto* renderer = static_cast<SkinnedMeshRenderer*>(userData);
    // Here the Animator still exists, so its event entry has to be removed along with the cached
    // state.
    if (kind == kObjectEventAnimatorUnbound)
        renderer->ClearCachedAnimator();
    else if (kind == kObjectEventDestroyed)
    {
        // The Animator's event list goes with it: just forget it.
        renderer->m_SkeletonIndices = {};
        renderer->m_CachedAnimator = nullptr;
    }
}

void SkinnedMeshRenderer::ClearCachedAnimator()
{
    if (!m_CachedAnimator)
        return;
    // Must come before the pointer is cleared. The callback and this renderer together name the
    // entry to remove.
    Object::RemoveEvent(m_CachedAnimator, &SkinnedMeshRenderer::AnimatorEvent, this);
    m_SkeletonIndices = {};
    m_CachedAnimator = nullptr;
}

void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
    // The stored box belonged to the old bones, so it is marked out of date.
    m_DirtyAABB = true;
    TransformChanged();
}

void SkinnedMeshRenderer::SetRootBone(PPtr<Transform> root)
{
    m_RootBone = root;
    TransformChanged();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
    m_AABB = box;
    // A box given explicitly counts as current, which undoes the mark left by SetBones.
    m_DirtyAABB = false;
    TransformChanged();
}

void SkinnedMeshRenderer::SetQuality(int bonesPerVertex)
{
    m_Quality = bonesPerVertex;
    TransformChanged();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    TransformChanged();
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    // The array and the channel count can differ, so the smaller one limits the read. With 3
    // weights and 5 channels, index 4 reads as 0 and does not run past the array.
    const int count = std::min(int(m_BlendShapeWeights.size()), m_ChannelCount);
    return index >= 0 && index < count ? m_BlendShapeWeights[size_t(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value)
{
    if (index < 0 || index >= m_ChannelCount)
    {
        ErrorStringObject(
            FormatString("Array index (%d) is out of bounds (size=%d)", index, int(m_BlendShapeWeights.size())),
            GetInstanceID());
        return;
    }
    // Grows the array to the full channel count in one go. With 5 channels, 3 weights and index 4,
    // entries 3 and 4 start at zero and then entry 4 takes the value.
    if (size_t(index) >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(size_t(m_ChannelCount), 0.0f);
    m_BlendShapeWeights[size_t(index)] = value;
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return;
    // Either bone weights or blend shapes are enough; a mesh with neither has nothing to deform
    // and is reported.
    if (mesh->GetSkin().empty() && m_ChannelCount == 0)
    {
        ErrorStringObject("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                          GetInstanceID());
        return;
    }
    uint32_t wanted = channels.sourceMask;
    // Cloth adds normals to the request even if the shader's channels do not ask for them.
    if (m_Cloth)
        wanted |= 1u << kShaderChannelNormal;
    // Skins here on request, after a mesh change, before the first buffer exists, or when the
    // buffer's contents were lost. Otherwise the vertices already in the buffer are drawn.
    if (m_SkinNow || m_MeshChanged || !m_VBO || m_VBO->VertexDataLost())
    {
        if (!SkinNow(wanted))
            return;
    }
    if (!m_VBO)
        return;
    if (m_CustomProperties)
        GetGfxDevice().SetMaterialProperties(m_CustomProperties->GetView());
    const int count = int(mesh->GetSubMeshCount());
    // Has to return before the clamp below, because std::clamp is undefined when its upper bound,
    // here -1, lies under the lower one.
    if (count == 0)
        return;
    // With 3 sub-meshes, index 7 draws sub-mesh 2 and index -1 draws sub-mesh 0.
    const SubMesh& subMesh = mesh->GetSubMesh(uint32_t(std::clamp(subsetIndex, 0, count - 1)));
    // The ranges come from the source mesh, so the skinned buffer has to keep that mesh's vertex
    // and index order.
    m_VBO->Draw(channels, subMesh.firstByte, subMesh.indexCount, GfxPrimitiveType(subMesh.topology),
                subMesh.firstVertex, subMesh.vertexCount);
}
