/*
 * Moves renderers in and out of the renderer scene and keeps their node data, transforms and
 * materials current. Eligibility changes go through SetRenderable: losing it removes the node at
 * once, while gaining it links the renderer into a shared queue. ProcessUpdateQueue later drains
 * that queue through UpdateInScene, which adds the node and fills in bounds, layer and LOD data.
 * Transform changes and sub-mesh remapping mark an existing node dirty instead of queueing.
 * PostInitializeClass has to run before batched renderers without a root need the identity
 * transform, and CleanupClass destroys that transform and the queue.
 */
#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Rendering/LODGroupTable.h"
#include "Runtime/Rendering/RendererAnimationBinding.h"
#include "Runtime/Rendering/RendererScene.h"

#include "Runtime/Shaders/CustomPropertyBlock.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandlerTable.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/AABBUtility.h"

#include <algorithm>

KELTO_IMPLEMENT_OBJECT(Renderer)

namespace
{
// Bit of a game object's message mask: some component wants "OnWillRenderObject".
const uint32_t kWantsWillRenderObject = 16;
const int32_t kHiddenObjectFlags = 13;

// Created on first use by UpdateQueue and deleted in CleanupClass; a later use creates a fresh
// list.
IntrusiveList<Renderer>* s_UpdateQueue = nullptr;
int32_t s_IdentityTransformID = 0;

IntrusiveList<Renderer>& UpdateQueue()
{
    if (!s_UpdateQueue)
        s_UpdateQueue = new IntrusiveList<Renderer>();
    return *s_UpdateQueue;
}

void RendererTransformChangedHandler(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void RendererLayersChangedHandler(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->UpdateNodeLayer();
}
} // namespace

Renderer::Renderer(RendererType type, MemLabel label, ObjectCreationMode mode)
    : Component(label, mode), BaseRenderer(type)
{
}

Renderer::~Renderer()
{
    // The queue links through a node inside this object, so it must be unlinked before the memory
    // goes away.
    m_UpdateNode.Unlink();
    // The component model removes the node on deactivation; a renderer
    // destroyed without one must still not leave a node pointing at it (no
    // notifications from a destructor).
    RendererScene* scene = GetRendererScenePtr();
    if (scene && scene->IsValidHandle(m_SceneHandle))
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = kInvalidSceneHandle;
    delete m_OwnedCustomProperties;
    m_CustomProperties = nullptr;
    if (m_LODGroup)
        m_LODGroup->RemoveRenderer(*this);
    // Our copies go with us, unless another renderer (a clone of ours, or one
    // given the copy by a script) still draws with it: that one takes it over.
    for (int32_t instanceID : m_OwnedMaterialIDs)
    {
        Object* copy = Object::FindByInstanceID(instanceID);
        // The copy may have been destroyed elsewhere already, in which case its ID resolves to
        // null.
        if (!copy)
            continue;
        if (Renderer* heir = FindRendererDrawingWith(instanceID))
        {
            // Both the material's owner ID and the heir's list change, so the heir's destructor
            // will deal with the copy in its turn.
            static_cast<Kelto::Material*>(copy)->SetOwnerID(heir->GetInstanceID());
            heir->m_OwnedMaterialIDs.push_back(instanceID);
            continue;
        }
        DestroySingleObject(copy);
    }
}

// Walks the loaded renderers and compares slot IDs without dereferencing the materials. The cost
// grows with the number of renderers, and the destructor pays it once per live copy.
Renderer* Renderer::FindRendererDrawingWith(int32_t materialID) const
{
    std::vector<Object*> renderers;
    Object::FindObjectsOfType(ClassID::Renderer, &renderers, false);
    for (Object* object : renderers)
    {
        if (object == this)
            continue;
        auto* renderer = static_cast<Renderer*>(object);
        for (const PPtr<Kelto::Material>& slot : renderer->m_Materials)
            if (slot.GetInstanceID() == materialID)
                return renderer;
    }
    return nullptr;
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &RendererTransformChangedHandler, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &RendererLayersChangedHandler, 0);
    RegisterRendererAnimationBindings();
}

void Renderer::PostInitializeClass()
{
    // Running this again while the transform is alive keeps the existing one.
    if (Object::FindByInstanceID(s_IdentityTransformID))
        return;
    Kelto::GameObject* gameObject = KELTO_NEW(Kelto::GameObject, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    // Both objects receive an ID and default values before they are joined, and they are joined
    // before either is awakened, so awakening sees a complete pair.
    Object::AssignRuntimeInstanceID(gameObject);
    gameObject->ResetToDefaults();
    Transform* transform = KELTO_NEW(Transform, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(transform);
    transform->ResetToDefaults();
    gameObject->AttachComponentSilently(*transform);
    gameObject->AwakeAfterLoad(kAwakePlain);
    transform->AwakeAfterLoad(kAwakePlain);
    gameObject->SetHideFlags(kHiddenObjectFlags);
    s_IdentityTransformID = transform->GetInstanceID();
}

void Renderer::CleanupClass()
{
    UnregisterRendererAnimationBindings();
    if (Transform* transform = GetIdentityTransform())
    {
        // Fetched first, because the transform can no longer be asked once it is destroyed.
        Kelto::GameObject* gameObject = transform->GetGameObjectPtr();
        DestroySingleObject(transform);
        DestroySingleObject(gameObject);
    }
    s_IdentityTransformID = 0;
    delete s_UpdateQueue;
    s_UpdateQueue = nullptr;
}

// Looks the object up by ID, so the result is null before PostInitializeClass, after CleanupClass,
// or if the transform was destroyed in between.
Transform* Renderer::GetIdentityTransform()
{
    Object* object = s_IdentityTransformID ? Object::FindByInstanceID(s_IdentityTransformID) : nullptr;
    return object ? static_cast<Transform*>(object) : nullptr;
}

void Renderer::ResetToDefaults()
{
    Component::ResetToDefaults();
    SetMaterialCount(1);
}

void Renderer::AwakeAfterLoad(AwakeMode mode)
{
    Component::AwakeAfterLoad(mode);
    // With bit 0 of the mode clear, eligibility is evaluated again, which may remove the node or
    // queue the renderer.
    if ((mode & 1) == 0)
        SetRenderable(m_Renderable);
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    // Depends on the active state alone, so a renderer already in the scene is queued too and has
    // its node refreshed. A disabled one may also be queued; UpdateInScene then keeps it out.
    UpdateActiveListMembership(gameObject && gameObject->IsActiveInHierarchy());
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    ResizeSubsetIndices();
}

uint32_t Renderer::GetSupportedMessages()
{
    return Kelto::kSupportsTransformChanged;
}

void Renderer::SupportedMessagesDidChange(uint32_t)
{
    MessageInterestChanged();
}

void Renderer::Deactivate(int32_t)
{
    RemoveFromScene();
}

void Renderer::MessageInterestChanged()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    RendererScene* scene = GetRendererScenePtr();
    if (!IsInScene() || !gameObject || !scene)
        return;
    // Copied into the node so culling can test a flag. Renderers outside the scene skip this,
    // since UpdateInScene computes the same flag when they enter.
    scene->GetNode(m_SceneHandle).needsCullCallback = (gameObject->GetSupportedMessages() & kWantsWillRenderObject) != 0;
}

void Renderer::RemoveFromScene()
{
    RemoveNodeFromScene();
    m_UpdateNode.Unlink();
}

void Renderer::BecameVisible()
{
    // The flag changes before anyone is told, so handlers that read it see the new state. Here the
    // object event precedes the message; BecameInvisible uses the opposite order.
    m_IsVisibleInScene = true;
    Object::InvokeEvent(this, kObjectEventBecameVisible);
    MessageData data;
    SendMessage(kOnBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    m_IsVisibleInScene = false;
    MessageData data;
    SendMessage(kOnBecameInvisible, data);
    Object::InvokeEvent(this, kObjectEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? int(gameObject->GetLayer()) : 0;
}

int Renderer::GetSubsetIndex(int index) const
{
    // An empty table stands for the identity mapping, and an index outside a filled table is also
    // returned unchanged.
    if (m_SubsetIndices.empty())
        return index;
    if (index < 0 || size_t(index) >= m_SubsetIndices.size())
        return index;
    return int(m_SubsetIndices[size_t(index)]);
}

void Renderer::UpdateLocalAABB()
{
}

bool Renderer::ShouldBeInScene()
{
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return m_Enabled && m_Renderable && gameObject && gameObject->IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the unchanged value makes SetRenderable evaluate eligibility again with the new
    // enabled state.
    SetRenderable(m_Renderable);
}

void Renderer::SetRenderable(bool renderable)
{
    m_Renderable = renderable;
    const bool shouldBeInScene = ShouldBeInScene();
    // Enabling and then disabling a renderer before the queue runs ends here, with the node still
    // queued; that is harmless because UpdateInScene tests eligibility again.
    if (IsInScene() == shouldBeInScene)
        return;
    if (!shouldBeInScene)
    {
        RemoveNodeFromScene();
        m_UpdateNode.Unlink();
        Object::InvokeEvent(this, kObjectEventBecameInvisible);
        return;
    }
    if (!IsInUpdateQueue())
        UpdateQueue().PushBack(m_UpdateNode);
}

void Renderer::RemoveNodeFromScene()
{
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    const bool wasVisible = m_IsVisibleInScene;
    const SceneHandle handle = m_SceneHandle;
    // The handle is cleared before the scene or any handler is called, so code that calls back in
    // finds the renderer outside the scene and does not use the dying handle.
    m_SceneHandle = kInvalidSceneHandle;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(handle);
    if (wasVisible)
        BecameInvisible();
}

void Renderer::UpdateInScene()
{
    // Eligibility may have changed while the renderer waited in the queue.
    if (!ShouldBeInScene())
    {
        RemoveNodeFromScene();
        return;
    }
    RendererScene* scene = GetRendererScenePtr();
    if (!scene)
        return;
    if (m_SceneHandle == kInvalidSceneHandle)
        m_SceneHandle = scene->AddRendererIfUnlocked(*this);
    // The scene may decline the renderer while locked, and then there is no node to fill in.
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    AABB bounds;
    GetWorldAABB(bounds);
    scene->SetNodeBounds(m_SceneHandle, bounds);
    SceneNode& node = scene->GetNode(m_SceneHandle);
    node.dirty = false;
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    node.needsCullCallback = gameObject && (gameObject->GetSupportedMessages() & kWantsWillRenderObject) != 0;
    node.layer = GetLayer();
    // Zero index and mask describe a renderer without a LOD group; GetLODGroupEntry overwrites
    // them otherwise.
    int32_t groupIndex = 0;
    int32_t lodMask = 0;
    if (m_LODGroup)
        m_LODGroup->GetLODGroupEntry(*this, groupIndex, lodMask);
    node.lodGroupIndex = groupIndex;
    node.lodMask = lodMask;
}

void Renderer::UpdateActiveListMembership(bool active)
{
    // Skips linking a node that is already linked, which keeps its place in the queue.
    if (active == IsInUpdateQueue())
        return;
    if (active)
        UpdateQueue().PushBack(m_UpdateNode);
    else
        m_UpdateNode.Unlink();
}

void Renderer::ProcessUpdateQueue()
{
    // Renderers that queue themselves again while updated (skinned ones
    // whose bounds follow their bones) wait for the next pass.
    IntrusiveList<Renderer> pending;
    pending.AppendAll(UpdateQueue());
    while (ListNode<Renderer>* node = pending.Front())
    {
        // Unlinked before the update, so UpdateInScene can put the renderer back in the shared
        // queue. Taking the front afresh each time also copes with an update that destroys or
        // unlinks another pending renderer.
        node->Unlink();
        node->owner->UpdateInScene();
    }
}

void Renderer::UpdateSortingKey()
{
    // The order fills the high half and the layer index the low half: order 5 with layer index 2
    // gives 0x00050002. Going through uint16_t stops a negative layer index from spreading its
    // sign bits over the order.
    m_SortingKey = uint32_t(uint16_t(m_SortingOrder)) << 16 | uint32_t(uint16_t(m_SortingLayerIndex));
}

Transform* Renderer::GetRenderingTransform()
{
    // A filled remapping table marks a statically batched renderer, whose placement comes from the
    // batch root and not from its own transform.
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot.Dereference())
            return root;
        return GetIdentityTransform();
    }
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    return gameObject ? gameObject->GetTransform() : nullptr;
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = GetRenderingTransform();
    TransformInfo& info = m_TransformInfo;
    // A scaled transform left the world matrix with its scale split off (step
    // below): bounds alone changing still need the full matrix back.
    if (m_TransformDirty || info.transformType != 0)
    {
        info.invScale = 1.0f;
        if (transform)
            info.transformType = transform->CalculateLocalToWorldMatrix(info.worldMatrix);
        else
        {
            info.worldMatrix.SetIdentity();
            info.transformType = 0;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // The world box needs the full matrix, so this comes before the step below takes the scale out
    // of it.
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
    if (info.transformType != 0 && transform)
    {
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        info.transformType = transform->CalculateMatrixWithSeparatedScale(info.worldMatrix, scaleMatrix, uniformScale);
        // The reciprocal of the scale split off above: a uniform scale of 2 gives 0.5.
        info.invScale = 1.0f / uniformScale;
        // The local box is computed afresh before scaling, so the scale lands on the original
        // size. With a scale of 2 on x, a half-width of 1 becomes 2 and does not grow to 4 on a
        // repeated call.
        if (info.transformType & kNonUniformScaleTransform)
        {
            // The mesh is drawn pre-scaled with the unscaled world matrix.
            UpdateLocalAABB();
            AABB scaled;
            TransformAABB(info.localAABB, scaleMatrix, scaled);
            info.localAABB = scaled;
        }
    }
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::MarkSceneNodeDirty()
{
    // Set even outside the scene, so bounds are recomputed when the renderer next needs them.
    m_BoundsDirty = true;
    RendererScene* scene = GetRendererScenePtr();
    if (IsInScene() && scene)
        scene->MarkNodeDirty(m_SceneHandle);
}

void Renderer::UpdateNodeLayer()
{
    RendererScene* scene = GetRendererScenePtr();
    // Written straight to the node, since a layer change does not alter the bounds.
    if (IsInScene() && scene)
        scene->GetNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::SetMaterialCount(int count)
{
    count = std::max(count, 0);
    if (size_t(count) == m_Materials.size())
        return;
    // Growing adds null slots and shrinking drops the last ones; the remapping table must then be
    // brought to the same length.
    m_Materials.resize(size_t(count));
    ResizeSubsetIndices();
    MarkSceneNodeDirty();
}

void Renderer::SetMaterial(PPtr<Kelto::Material> material, int index)
{
    m_Materials[size_t(index)] = material;
}

Kelto::Material* Renderer::GetInstantiatedMaterial(int index)
{
    Kelto::Material* material =
        index >= 0 && index < GetMaterialCount() ? m_Materials[size_t(index)].Dereference() : nullptr;
    Kelto::Material* instance = Kelto::Material::GetInstantiatedMaterial(material, this, false);
    // A differing pointer means a new copy was made. It replaces the shared material in its slot,
    // growing the list if needed: index 3 on a renderer with one material leaves four slots.
    // Recording the ID lets the destructor destroy the copy or hand it on.
    if (instance != material && index >= 0)
    {
        SetMaterialCount(std::max(GetMaterialCount(), index + 1));
        m_Materials[size_t(index)] = PPtr<Kelto::Material>(instance);
        if (instance)
            m_OwnedMaterialIDs.push_back(instance->GetInstanceID());
    }
    return instance;
}

void Renderer::SetSubsetIndex(int materialIndex, int subsetIndex)
{
    // The first remapping starts from the identity, so untouched entries keep their meaning: with
    // three materials, mapping 1 to 5 gives 0, 5, 2.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (materialIndex >= 0 && size_t(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(materialIndex)] = uint32_t(subsetIndex);
    // Filling the table also changes which transform GetRenderingTransform picks, so the bounds
    // have to be worked out again.
    MarkSceneNodeDirty();
}

void Renderer::ResizeSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    // Added slots map to themselves and existing entries stay: 4, 5 grown to four slots becomes 4,
    // 5, 2, 3.
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    MarkSceneNodeDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with an empty vector releases the memory as well as the entries.
    std::vector<uint32_t>().swap(m_SubsetIndices);
    MarkSceneNodeDirty();
}

uint32_t Renderer::GetSortingLayerID() const
{
    if (m_SortingLayerIndex == 0)
        return 0;
    const TagManager* tags = GetTagManagerPtr();
    if (!tags)
        return m_SortingLayerID;
    const std::vector<SortingLayerEntry>& layers = tags->GetSortingLayers();
    // The stored index is relative to the default layer: with the default at position 2, index -1
    // selects position 1. Positions outside the list yield 0.
    const int position = m_SortingLayerIndex + tags->GetDefaultSortingLayerIndex();
    if (position < 0 || size_t(position) >= layers.size())
        return 0;
    return layers[size_t(position)].uniqueID;
}

void Renderer::SetSortingLayerID(uint32_t id)
{
    m_SortingLayerID = id;
    const TagManager* tags = GetTagManagerPtr();
    // Without a tag manager the index falls back to 0, while the requested ID stays stored and
    // GetSortingLayerID still returns 0.
    m_SortingLayerIndex = int16_t(tags ? tags->GetSortingLayerIndexFromUniqueID(id) : 0);
    UpdateSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    UpdateSortingKey();
}

Vector3f Renderer::GetLightProbeAnchorPosition(const Vector3f& fallback) const
{
    if (Transform* anchor = m_LightProbeAnchor.Dereference())
        return anchor->GetPosition();
    return fallback;
}

CustomPropertyBlock& Renderer::GetCustomPropertiesForWrite()
{
    if (!m_OwnedCustomProperties)
        m_OwnedCustomProperties = new CustomPropertyBlock();
    // Points drawing at the owned block even if another one was in use. The returned reference
    // ends with ClearCustomProperties or the renderer.
    m_CustomProperties = m_OwnedCustomProperties;
    return *m_OwnedCustomProperties;
}

void Renderer::ClearCustomProperties()
{
    delete m_OwnedCustomProperties;
    m_OwnedCustomProperties = nullptr;
    m_CustomProperties = nullptr;
    // Comes after the pointers are cleared, so the hash is taken without the deleted block.
    UpdatePropertyBlockHash();
}
