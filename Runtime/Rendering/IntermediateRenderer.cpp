/*
 * Builds short-lived draw requests in fixed-block pools and hands them to a list that later
 * releases them. The two Add functions take a block, attach the mesh, fill in the transform record
 * and only then list the request, because the list copies its world bounds at that moment. While
 * linked to a mesh, a request hears of the mesh's deletion and draws nothing afterwards. A block
 * must go back to the pool it came from, and the pools must outlast the requests.
 */
#include "Runtime/Rendering/IntermediateRenderer.h"

#include "Runtime/Rendering/DrawUtil.h"
#include "Runtime/Rendering/IntermediateRenderers.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/TransformType.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"

#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Memory/MemoryPool.h"

#include <new>

namespace
{
const int kIntermediatePoolBubbleSize = 65536;
const float kIntermediateScaleEpsilon = 0.00001f;

MemoryPool* s_MeshRendererPool = nullptr;
MemoryPool* s_SortedMeshRendererPool = nullptr;
// No class takes blocks from it; it exists for the sprite renderers' hooks.
MemoryPool* s_SpriteRendererPool = nullptr;

MemoryPool& MeshRendererPool()
{
    if (!s_MeshRendererPool)
        s_MeshRendererPool = new MemoryPool(true, "MeshIntermediateRenderer", int(sizeof(MeshIntermediateRenderer)),
                                            kIntermediatePoolBubbleSize);
    return *s_MeshRendererPool;
}

MemoryPool& SortedMeshRendererPool()
{
    if (!s_SortedMeshRendererPool)
        s_SortedMeshRendererPool =
            new MemoryPool(true, "MeshIntermediateRendererWithDistanceSortingOrder",
                           int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)), kIntermediatePoolBubbleSize);
    return *s_SortedMeshRendererPool;
}

void AddToList(IntermediateRenderer& renderer, int layer, IntermediateRenderers* cameraList)
{
    IntermediateRenderers* list = cameraList;
    if (!list)
        list = &GetRendererScene().GetGlobalIntermediateRenderers();
    list->Add(&renderer, layer);
}

AABB MeshBounds(const Mesh* mesh)
{
    return mesh ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
} // namespace

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate)
{
}

IntermediateRenderer::~IntermediateRenderer()
{
    // The mesh holds this node in its user list. Left linked, it would lead the mesh into a block
    // that has already gone back to the pool.
    GetMeshUserNode().Unlink();
}

void IntermediateRenderer::UpdateTransformInfo()
{
    // Fixed at creation.
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Kelto::Material> material, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    // GetLayerMask shifts 1 by this value, so it has to stay within 0 to 31: 40 and -1 both become
    // 0.
    m_Layer = layer < 0 || layer > 31 ? 0 : layer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = matrix;
    float uniformScale = 1.0f;
    info.transformType = ComputeTransformType(matrix, uniformScale, kIntermediateScaleEpsilon);
    info.invScale = 1.0f / uniformScale;
    info.localAABB = localBounds;
    TransformAABB(localBounds, matrix, info.worldAABB);
    RendererBecameVisible();
    // The record and the world bounds were just made from the matrix. UpdateTransformInfo does
    // nothing, so a flag left dirty here could not lead to a refill.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

MeshIntermediateRenderer::~MeshIntermediateRenderer() = default;

MeshIntermediateRenderer* MeshIntermediateRenderer::Create()
{
    void* block = MeshRendererPool().Allocate();
    return block ? new (block) MeshIntermediateRenderer() : nullptr;
}

void MeshIntermediateRenderer::Release()
{
    // The object was built by placement new, so the destructor is run by hand and the block is
    // returned separately. After this call the pointer serves only as the block's address.
    this->~MeshIntermediateRenderer();
    MeshRendererPool().Deallocate(this);
}

void MeshIntermediateRenderer::Render(int, const ChannelBindings& channels)
{
    if (!m_Mesh)
        return;
    // The values must reach the device before the draw that uses them. They are read through
    // m_CustomProperties, so filling the property storage without setting that pointer has no
    // effect here.
    if (m_CustomProperties)
        GetGfxDevice().SetMaterialProperties(m_CustomProperties->GetView());
    DrawMeshSubset(*m_Mesh, channels, m_SubMeshIndex);
}

void MeshIntermediateRenderer::OnMeshDeleted()
{
    // With the pointer cleared, Render returns early and GetPlainDrawMesh gives null.
    m_Mesh = nullptr;
    GetMeshUserNode().Unlink();
}

void MeshIntermediateRenderer::SetMesh(Mesh* mesh, int subMeshIndex)
{
    m_Mesh = mesh;
    // The node leaves the old mesh's list before it joins the new one; with a null mesh it stays
    // in none.
    GetMeshUserNode().Unlink();
    if (mesh)
    {
        mesh->GetIntermediateUsers().Add(*this);
        // With 3 sub-meshes, 0 to 2 are kept, while 3 and -1 become 0.
        if (subMeshIndex < 0 || uint32_t(subMeshIndex) >= mesh->GetSubMeshCount())
            subMeshIndex = 0;
    }
    m_SubMeshIndex = subMeshIndex;
}

MeshIntermediateRendererWithDistanceSortingOrder* MeshIntermediateRendererWithDistanceSortingOrder::Create(
    int16_t sortingOrder)
{
    void* block = SortedMeshRendererPool().Allocate();
    if (!block)
        return nullptr;
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        new (block) MeshIntermediateRendererWithDistanceSortingOrder();
    renderer->m_SortingOrder = sortingOrder;
    return renderer;
}

// Overridden because these blocks come from a pool of their own; the inherited version would
// return them to the wrong one.
void MeshIntermediateRendererWithDistanceSortingOrder::Release()
{
    this->~MeshIntermediateRendererWithDistanceSortingOrder();
    SortedMeshRendererPool().Deallocate(this);
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Kelto::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex,
                                                      IntermediateRenderers* cameraList)
{
    MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create();
    if (!renderer)
        return nullptr;
    renderer->SetMesh(mesh, subMeshIndex);
    renderer->Initialize(matrix, MeshBounds(mesh), material, layer, castShadows, receiveShadows);
    // From here the list owns the request. The caller may still fill in values through the
    // returned pointer, but only until the list releases it.
    AddToList(*renderer, layer, cameraList);
    return renderer;
}

MeshIntermediateRendererWithDistanceSortingOrder* AddMeshIntermediateRendererWithSortingOrder(
    const Matrix4x4f& matrix, Mesh* mesh, int16_t sortingOrder, const AABB& localBounds,
    PPtr<Kelto::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    IntermediateRenderers* cameraList)
{
    MeshIntermediateRendererWithDistanceSortingOrder* renderer =
        MeshIntermediateRendererWithDistanceSortingOrder::Create(sortingOrder);
    if (!renderer)
        return nullptr;
    renderer->SetMesh(mesh, subMeshIndex);
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    AddToList(*renderer, layer, cameraList);
    return renderer;
}

void InitializeIntermediateRendererPools()
{
    MeshRendererPool();
    SortedMeshRendererPool();
    if (!s_SpriteRendererPool)
        s_SpriteRendererPool = new MemoryPool(true, "SpriteIntermediateRenderer",
                                              int(sizeof(MeshIntermediateRendererWithDistanceSortingOrder)),
                                              kIntermediatePoolBubbleSize);
}

// Requests have to be released before this runs. A later Release would find a null pointer, make a
// new pool and hand it a block that pool never gave out.
void CleanupIntermediateRendererPools()
{
    delete s_MeshRendererPool;
    delete s_SortedMeshRendererPool;
    delete s_SpriteRendererPool;
    s_MeshRendererPool = nullptr;
    s_SortedMeshRendererPool = nullptr;
    s_SpriteRendererPool = nullptr;
}
