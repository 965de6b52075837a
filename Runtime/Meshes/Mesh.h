#pragma once
// Mesh (class 43): the engine's geometry asset - vertex data, a 16-bit index
// buffer divided into sub-meshes, a local box, bone weights with bind poses,
// blend shapes, and the flags that say how it is stored and whether its CPU
// copy may go after upload. Filters, renderers, colliders, text meshes and
// the canvas fill and draw meshes through these operations.
//
// Data from files is checked when read: a record whose sizes, ranges or
// indices disagree with its own data is refused with a logged error and
// leaves an empty mesh (IsValid of the loaded parts).
//
// Main thread only, except the read transfer and AwakeAfterThreadedLoad on
// the loading thread. Every change first waits for a pending device fence.

#include "Runtime/Meshes/MeshTypes.h"
#include "Runtime/Core/Utilities/MeshUserList.h"
#include "Runtime/Meshes/VertexData.h"

#include "Runtime/Objects/MeshCollisionShapes.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectDefines.h"

#include "Runtime/Core/Kernels/SkinKernels.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <vector>

class VBO;
struct MessageIdentifier;
struct Vector2f;
struct Vector4f;
struct ColorRGBA;
struct VertexBufferData;
struct IndexBufferData;

// Options of Mesh::SetIndices (bit values).
enum SetIndicesOptions : uint32_t
{
    kSetIndices16Bit = 1,           // the source is 16-bit (else 32-bit, truncated)
    kSetIndicesDirtyCollision = 4,  // mark the collision data dirty afterwards
    kSetIndicesResizeOnly = 8,      // only resize the range: no source, no validation, no copy
    kSetIndicesWholeMeshRange = 16, // sub-mesh 0 takes the whole mesh's vertex range and box
    kSetIndicesNoBounds = 32,       // skip the sub-mesh box and its notifications
};

class Mesh : public NamedObject
{
    KELTO_DECLARE_OBJECT(Mesh, NamedObject)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    using IndexContainer = std::vector<uint8_t>;

    // One empty sub-mesh, no vertices, zero box, readable.
    Mesh(MemLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    // The identifier pool of live meshes (class hooks).
    static void InitializeClass();
    static void CleanupClass();

    // Users get "OnDidModifyMeshDelete"; the device buffer and the identifier go.
    bool CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeMode mode) override;
    void AwakeAfterThreadedLoad() override;
    void CheckConsistency() override {}
    bool IgnoreInDependencyScan() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // --- Layout and vertices.
    const VertexData& GetVertexData() const { return m_VertexData; }
    VertexData& GetVertexData() { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_VertexData.GetChannelMask(); }
    const VertexStreamsLayout& GetStreamsLayout() const;
    const VertexChannelsLayout& GetChannelsLayout() const;
    // Returns the channels added. New vertices and channels are zero.
    uint32_t ResizeVertices(uint32_t count, uint32_t channels, const VertexStreamsLayout& streams,
                            const VertexChannelsLayout& layout);
    uint32_t ResizeVertices(uint32_t count, uint32_t channels);
    // Defaults for [first, first + count): zero, white colour, uv1 = uv0.
    void InitChannelsToDefault(uint32_t first, uint32_t count, uint32_t channels);
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);

    // --- Bounds.
    void RecalculateBounds();
    void SetBounds(const AABB& bounds);
    const AABB& GetBounds() const { return m_LocalAABB; }

    // --- Sub-meshes and indices.
    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    uint32_t GetTotalIndexCount() const { return uint32_t(m_IndexBuffer.size() / 2); }
    int GetPrimitiveCount() const;
    // Address of the sub-mesh's first index; null when the buffer is empty or
    // the range does not lie inside it.
    const uint16_t* GetSubMeshIndexPointer(uint32_t submesh) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void UpdateSubMeshVertexRange(uint32_t submesh);
    const IndexContainer& GetIndexBuffer() const { return m_IndexBuffer; }

    // --- Whole-mesh edits.
    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // --- Script-facing access (errors logged, mesh left unchanged).
    void SetVertices(const Vector3f* vertices, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int uvIndex, const Vector2f* uvs, uint32_t count);
    void SetColors(const ColorRGBA* colors, uint32_t count);
    // Destinations hold GetVertexCount() elements.
    void GetVertices(Vector3f* destination) const;
    void GetUv(int uvIndex, Vector2f* destination) const;
    void GetColors(ColorRGBA* destination) const;
    // Every sub-mesh as triangles, in sub-mesh order (vector cleared first).
    void GetTriangles(std::vector<int32_t>& triangles) const;
    // One sub-mesh as triangles (vector cleared first).
    void GetTriangles(std::vector<int32_t>& triangles, uint32_t submesh) const;
    bool SetTriangles(const int32_t* indices, uint32_t count, uint32_t submesh, int topology);
    bool SetIndices(const void* indices, uint32_t count, uint32_t submesh, int topology, uint32_t options);

    // --- Device buffers.
    // The buffer renderers draw, created or updated for the requested channels
    // (0 counts as position); null without indices or without a device.
    VBO* GetSharedVBO(uint32_t requestedChannels);
    void CreateOrUpdateVBO(uint32_t requestedChannels);
    void GetVertexBufferData(VertexBufferData& data, uint32_t requestedChannels);
    void GetIndexBufferData(IndexBufferData& data) const;
    // Fills a buffer owned by someone else; false without indices.
    bool FillVBO(uint32_t requestedChannels, VBO& buffer);
    void AddMissingColors(uint32_t requestedChannels);
    VBO* GetVBO() const { return m_VBO; }
    uint32_t GetChannelsInVBO() const { return m_ChannelsInVBO; }
    bool AreVerticesDirty() const { return m_VerticesDirty; }
    bool AreIndicesDirty() const { return m_IndicesDirty; }
    void MarkDynamic() { m_IsDynamic = true; }
    bool IsDynamic() const { return m_IsDynamic; }
    void SetVBOCreationFlag(uint8_t flag) { m_VBOCreationFlag = flag; }

    // --- Flags.
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    uint8_t GetStreamCompression() const { return m_StreamCompression; }
    void SetStreamCompression(uint8_t mode) { m_StreamCompression = mode; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }

    // --- Skin, bind poses and blend shapes (set by loading and by builders).
    std::vector<BoneInfluence>& GetSkin() { return m_Skin; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_Skin; }
    std::vector<Matrix4x4f>& GetBindPoses() { return m_BindPose; }
    const std::vector<Matrix4x4f>& GetBindPoses() const { return m_BindPose; }
    std::vector<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    // Influence records for 4 (the skin itself), 2 (the first two weights
    // renormalised; a vertex whose two weights sum to 0 gets (1, 0)) or 1
    // bone (the first index) per vertex, derived on first use; null without
    // skin or for any other count. Valid until the skin caches are cleared.
    const void* GetBoneWeights(int bonesPerVertex);
    // The largest bone index of the skin (0 without skin); cached.
    int GetMaxBoneIndex();
    // True when some bone index of the skin is negative; cached with the above.
    bool HasNegativeBoneIndex();
    // One box per bind pose in that bone's space holding the positions (and
    // blend-shape targets) of the vertices it influences; empty boxes for
    // bones nothing weighs on. Recomputed when the bind-pose count changed.
    const std::vector<MinMaxAABB>& GetCachedBonesBounds();

    // --- Collision shapes, users and fences.
    void* GetCollisionTriangleMesh() { return m_CollisionMesh.GetTriangleMeshShape(*this); }
    void* GetCollisionConvexMesh() { return m_CollisionMesh.GetConvexMeshShape(*this); }
    MeshCollisionShapes& GetCollisionShapes() { return m_CollisionMesh; }
    // Object users link their own node; they get the "OnDidModify..." messages.
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.PushBack(node); }
    void AddObjectUserFirst(ListNode<Object>& node) { m_ObjectUsers.PushFront(node); }
    MeshUserList& GetIntermediateUsers() { return m_IntermediateUsers; }
    void SendMessageToUsers(const MessageIdentifier& message);
    // The device may read the data until fence passes.
    void SetPendingFence(uint32_t fence);
    void WaitForPendingFence();

private:
    friend class CompressedMesh;

    void ClearSkinCaches();
    void ClearLoadedData();
    // After a read: the loaded parts agree with each other (sizes, ranges,
    // indices, blend-shape references); why names the first disagreement.
    bool ValidateLoadedData(const char*& why) const;
    void NotifyBoundsChanged();
    void SetChannel(int channel, const void* source, uint32_t count, size_t elementSize, const char* name);
    void UploadAfterLoad();
    template<class TransferFunction>
    void TransferGeometry(TransferFunction& transfer, IndexContainer& indices, std::vector<BoneInfluence>& skin,
                          VertexData& vertices);

    VertexData m_VertexData;
    uint8_t m_MeshCompression = 0;
    uint8_t m_StreamCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_InternalMeshID = 0;
    int32_t m_MeshUsageFlags = 0;
    IndexContainer m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Matrix4x4f> m_BindPose;
    BlendShapeData m_Shapes;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    std::vector<MinMaxAABB> m_CachedBonesAABB;
    std::vector<BoneInfluence> m_Skin;
    std::vector<BoneInfluence2> m_CachedSkin2;
    std::vector<int32_t> m_CachedSkin1;
    int32_t m_MaxBoneIndex = -1;
    bool m_HasNegativeBoneIndex = false;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    MeshCollisionShapes m_CollisionMesh;
    IntrusiveList<Object> m_ObjectUsers;
    MeshUserList m_IntermediateUsers;
    uint32_t m_CurrentFence = 0;
    bool m_HasPendingFence = false;
    VBO* m_VBO = nullptr;
    uint32_t m_ChannelsInVBO = 0;
    bool m_VerticesDirty = true;
    bool m_IndicesDirty = true;
    bool m_IsDynamic = false;
    uint8_t m_VBOCreationFlag = 0;
    bool m_ColorsInDeviceOrder = false;
    bool m_CleanedUp = false;
};
