#pragma once
// SkinnedMeshRenderer (class 137): the renderer that draws a mesh deformed
// by bones and blend-shape weights. It keeps its own mesh reference, bone
// transforms (or, without them, the Animator's skeleton), root bone, weights
// and stored box, and a private device vertex buffer that receives the
// deformed vertices: on the CPU through skin jobs, or on the GPU through the
// device's GPU skinning when allowed (no blend shape active, no cloth).
//
// Every visible enabled renderer is in one global list that the frame update
// (UpdateAllSkinnedMeshes) skins before rendering; a renderer drawn with
// stale data skins itself at draw time.
//
// Main thread only; the deformation runs in jobs the device joins.

#include "Runtime/Rendering/Renderer.h"

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/MinMaxAABB.h"
#include "Runtime/Core/Utilities/IntrusiveList.h"

#include <cstdint>
#include <vector>

class GPUSkinningInfo;
class Mesh;
class VBO;
struct SkinMatrixJobData;
struct SkinMeshInfo;

// Skin flags of the preparation.
enum SkinFlags : uint32_t
{
    kSkinToCPUVertices = 2,    // into the CPU vertices, not the vertex buffer
    kSkinRootPositionOnly = 4, // root matrix = translation by minus the root position
    kSkinAllowGPU = 8,
};

class SkinnedMeshRenderer : public Renderer
{
    KELTO_DECLARE_OBJECT(SkinnedMeshRenderer, Renderer)
    KELTO_DECLARE_VIRTUAL_TRANSFER()

    SkinnedMeshRenderer(MemLabel label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // Message handlers, the blend-shape animation binding and the frame
    // services; cleanup frees the binding.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(AwakeMode mode) override;
    void ResetToDefaults() override;
    void RemoveFromScene() override;
    void UpdateInScene() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const ChannelBindings& channels) override;

    // --- Mesh.
    Mesh* GetMesh() const;
    int32_t GetMeshID() const { return m_Mesh.GetInstanceID(); }
    void SetMesh(int32_t meshInstanceID);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    void ClearCachedAnimator();

    // --- Bones and bounds.
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    PPtr<Transform> GetRootBone() const { return m_RootBone; }
    void SetRootBone(PPtr<Transform> root);
    Transform* GetActualRootBone();
    const AABB& GetLocalAABB() const { return m_AABB; }
    void SetLocalAABB(const AABB& box);
    bool IsAABBDirty() const { return m_DirtyAABB; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int bonesPerVertex);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    // "m_Quality", or the quality level's bones per vertex when it is 0.
    int GetBonesPerVertex() const;

    // --- Blend shapes.
    int GetChannelCount() const { return m_ChannelCount; }
    float GetBlendShapeWeight(int index) const;
    // Logs "Array index (%d) is out of bounds (size=%d)" for an index not
    // below the channel count.
    void SetBlendShapeWeight(int index, float value);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // --- State.
    bool IsVisible() const { return m_Visible; }
    bool IsInSkinnedList() const { return m_SkinnedListNode.IsLinked(); }
    void UpdateSkinnedListMembership(bool active);
    VBO* GetVertexBuffer() const { return m_VBO; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    const std::vector<uint8_t>& GetCPUVertices() const { return m_CPUVertices; }
    bool GetMeshChanged() const { return m_MeshChanged; }
    bool GetSkinNow() const { return m_SkinNow; }
    // Cloth fed with the skinned vertices (physics); null when none.
    void* GetCloth() const { return m_Cloth; }
    void SetCloth(void* cloth) { m_Cloth = cloth; }

    // --- Skinning pipeline.
    bool GetBoneMatrices(int count, Matrix4x4f* out);
    bool GetBoneMatricesRelative(const Matrix4x4f& m, Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(const Matrix4x4f& m, Matrix4x4f* out, int count);
    void BuildAnimatorBoneMapping();
    bool PrepareSkinCommon(uint32_t wantedChannels, uint32_t flags, SkinMeshInfo& info, SkinMatrixJobData* job);
    bool SetupVertexBuffer(bool skin, bool blend, bool gpu);
    bool PrepareSkin(uint32_t wantedChannels, uint32_t flags, SkinMeshInfo& info, SkinMatrixJobData* job);
    void Skin(SkinMeshInfo& info, bool lastGPUJob, uint32_t fence, uint32_t flags);
    bool SkinNow(uint32_t wantedChannels);
    void HandOffToCloth(const SkinMeshInfo& info);
    // Per-bone bounds under count matrices (one per bind pose).
    bool CalculateBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& out);
    bool CalculateRootRelativeBounds(MinMaxAABB& out);

    // Mode 1: the frame update (GPU skinning allowed); mode 0: the cloth
    // step, whose renderers (cloth attached while playing) go to list.
    static void UpdateAllSkinnedMeshes(int mode, std::vector<SkinnedMeshRenderer*>* list);
    static void UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& list);
    // The global list of renderers skinned by the frame update, front first.
    static IntrusiveList<SkinnedMeshRenderer>& GetSkinnedList();

    // Where the quality level's bones per vertex (default 4) and the player
    // setting that allows GPU skinning (default off) come from.
    static void SetSettingsSource(int (*bonesPerVertex)(), bool (*gpuSkinningAllowed)());
    // Where cloth receives skinned vertices (physics); null: nothing.
    using ClothInput = void (*)(void* cloth, const void* vertices, const void* normals, const void* tangents,
                                int stride);
    static void SetClothInput(ClothInput input);

    // Message handling (public for the handlers).
    void OnBecameVisible();
    void OnBecameInvisible();
    void OnMeshDeleted();
    void OnMeshModified() { m_MeshChanged = true; }

private:
    static void AnimatorEvent(void* userData, Object* object, int32_t kind);
    bool IsActiveInHierarchy() const;

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    std::vector<int16_t> m_SkeletonIndices;
    Object* m_CachedAnimator = nullptr;
    int32_t m_ChannelCount = 0;
    std::vector<float> m_BlendShapeWeights;
    AABB m_AABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_Visible = false;
    bool m_MeshChanged = false;
    bool m_SkinNow = false;
    VBO* m_VBO = nullptr;
    std::vector<uint8_t> m_CPUVertices;
    uint32_t m_ChannelMask = 0;
    void* m_Cloth = nullptr;
    GPUSkinningInfo* m_GPUSkinningInfo = nullptr;
    ListNode<SkinnedMeshRenderer> m_SkinnedListNode{this};
    ListNode<Object> m_MeshNode{this};
};
