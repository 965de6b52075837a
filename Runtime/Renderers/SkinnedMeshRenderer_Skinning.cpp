// SkinnedMeshRenderer: the skinning pipeline - bone and skin matrices, the
// preparation of skin jobs, the private vertex buffer, and the per-frame
// update of every visible skinned renderer.

#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/SkinMesh.h"

#include "Runtime/GraphicsDevice/GPUSkinningInfo.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GfxDeviceSetup.h"
#include "Runtime/GraphicsDevice/GfxDeviceStats.h"
#include "Runtime/GraphicsDevice/SkinMeshInfo.h"
#include "Runtime/GraphicsDevice/VBO.h"
#include "Runtime/GraphicsDevice/VertexBufferData.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/IAnimation.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Jobs/JobScheduler.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>

namespace
{
// A blend-shape weight at or below this counts as switched off.
const float kActiveWeightEpsilon = 1e-4f;
const uint32_t kSkinnedStreamChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                         (1u << kShaderChannelTangent);
const int kAnimatorClassID = 95;

int (*s_BonesPerVertexSource)() = nullptr;
bool (*s_GPUSkinningSource)() = nullptr;
SkinnedMeshRenderer::ClothInput s_ClothInput = nullptr;

// A scheduler job receives a single pointer, so the function and its argument travel together in
// this record.
struct SkinMatrixJobCall
{
    void (*function)(SkinMatrixJobData*);
    SkinMatrixJobData* data;
};

void* RunSkinMatrixJob(void* userData)
{
    SkinMatrixJobCall* call = static_cast<SkinMatrixJobCall*>(userData);
    call->function(call->data);
    return nullptr;
}
} // namespace

void SkinnedMeshRenderer::SetSettingsSource(int (*bonesPerVertex)(), bool (*gpuSkinningAllowed)())
{
    s_BonesPerVertexSource = bonesPerVertex;
    s_GPUSkinningSource = gpuSkinningAllowed;
}

void SkinnedMeshRenderer::SetClothInput(ClothInput input)
{
    s_ClothInput = input;
}

int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    const int wanted = m_Quality != 0 ? m_Quality : s_BonesPerVertexSource ? s_BonesPerVertexSource() : 4;
    // Only 1, 2 and 4 have influence records; anything else skins with four.
    return wanted == 1 || wanted == 2 ? wanted : 4;
}

// Fills out with bone-to-world matrices. Without a bone list but with bind poses, the Animator's
// skeleton supplies them through an index mapping that is built on first use. With a bone list, a
// bone that no longer resolves gets identity, and the call fails only when none resolves: one lost
// bone out of three still returns true.
bool SkinnedMeshRenderer::GetBoneMatrices(int count, Matrix4x4f* out)
{
    if (m_Bones.empty() && m_CachedMesh && !m_CachedMesh->GetBindPoses().empty())
    {
        if (m_SkeletonIndices.empty())
            BuildAnimatorBoneMapping();
        if (m_SkeletonIndices.empty() || !m_CachedAnimator)
            return false;
        IAnimation* animation = GetAnimationModule();
        if (!animation || count > int(m_SkeletonIndices.size()))
            return false;
        return animation->ComputeBoneMatrices(*m_CachedAnimator, m_SkeletonIndices.data(), count, out);
    }
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    bool anyBone = false;
    for (int i = 0; i < count; ++i)
    {
        if (Transform* bone = m_Bones[size_t(i)].Dereference())
        {
            out[i] = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
            out[i].SetIdentity();
    }
    return anyBone;
}

bool SkinnedMeshRenderer::GetBoneMatricesRelative(const Matrix4x4f& m, Matrix4x4f* out, int count)
{
    if (!GetBoneMatrices(count, out))
        return false;
    for (int i = 0; i < count; ++i)
    {
        // Copied first because the product is written over the same element.
        const Matrix4x4f bone = out[i];
        MultiplyMatrices4x4(m, bone, out[i]);
    }
    return true;
}

// Each result is m * bone * bind pose, which takes a vertex from mesh space through the bone into
// the space of m. The bind poses come from m_CachedMesh, so it must be set before the call.
bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& m, Matrix4x4f* out, int count)
{
    if (!GetBoneMatrices(count, out))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindPoses();
    for (int i = 0; i < count; ++i)
    {
        Matrix4x4f relative;
        MultiplyMatrices4x4(m, out[i], relative);
        if (size_t(i) < bindPoses.size())
            MultiplyMatrices4x4(relative, bindPoses[size_t(i)], out[i]);
        else
            out[i] = relative;
    }
    return true;
}

// Maps the mesh's bone name hashes to skeleton indices of the Animator on the same game object. An
// empty m_SkeletonIndices afterwards means failure, and that is what callers test. The hashes must
// match the bind poses one to one, since both are indexed by bone.
void SkinnedMeshRenderer::BuildAnimatorBoneMapping()
{
    ClearCachedAnimator();
    Mesh* mesh = m_CachedMesh;
    if (!mesh)
        return;
    const std::vector<uint32_t>& hashes = mesh->GetBoneNameHashes();
    if (hashes.size() != mesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    Kelto::GameObject* gameObject = GetGameObjectPtr();
    Object* animator = gameObject ? gameObject->QueryComponentExactClass(kAnimatorClassID) : nullptr;
    IAnimation* animation = GetAnimationModule();
    if (!animator || !animation)
        return;
    m_CachedAnimator = animator;
    m_SkeletonIndices.resize(hashes.size());
    if (!animation->MapBoneHashesToSkeleton(*animator, hashes.data(), int(hashes.size()), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear();
    // Registered with this as user data, so that the cached raw pointer can be dropped when the
    // animator reports an event.
    Object::AddEvent(animator, &SkinnedMeshRenderer::AnimatorEvent, this);
}

bool SkinnedMeshRenderer::SetupVertexBuffer(bool skin, bool blend, bool gpu)
{
    if (!skin && !blend)
        return false;
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return false;
    bool created = false;
    const auto create = [&](bool dynamic) {
        m_VBO = device->CreateVBO();
        m_VBO->SetStreamMode(0, dynamic ? kStreamModeDynamic : kStreamModeNoAccess);
        m_VBO->SetDynamicIndices(false);
        if (!dynamic)
            m_VBO->MarkSkinningTarget();
        created = true;
    };
    if (blend)
    {
        if (!m_VBO)
            create(true);
    }
    else
    {
        const bool wantDynamic = !gpu;
        // CPU skinning needs a dynamic buffer and GPU skinning one without CPU access, so a change
        // of path replaces the buffer. Clearing the destination in the GPU info makes PrepareSkin
        // upload the source data again, even if a later buffer gets the same address.
        if (m_VBO && (m_VBO->GetStreamMode(0) == kStreamModeDynamic) != wantDynamic)
        {
            device->DeleteVBO(m_VBO);
            m_VBO = nullptr;
            if (m_GPUSkinningInfo)
                m_GPUSkinningInfo->SetDestinationVBO(nullptr);
        }
        if (!m_VBO)
            create(wantDynamic);
    }
    const bool lost = !gpu && m_VBO->VertexDataLost();
    // The fill supplies the channels that skinning does not write. For GPU skinning m_MeshChanged
    // stays set here, because PrepareSkin still has to see it to refresh the skinning source; it
    // clears the flag afterwards.
    if (created || m_MeshChanged || lost)
    {
        m_CachedMesh->FillVBO(m_ChannelMask, *m_VBO);
        if (!gpu)
            m_MeshChanged = false;
    }
    return true;
}

// Chooses between CPU and GPU, readies the vertex buffer and fills info for Skin. The caller must
// pass info zeroed, since several fields are written on some paths only; destination, for one,
// stays null unless the CPU vertices are the target. A non-null job lets the skin matrices be
// computed later.
bool SkinnedMeshRenderer::PrepareSkinCommon(uint32_t wanted, uint32_t flags, SkinMeshInfo& info, SkinMatrixJobData* job)
{
    m_SkinNow = false;
    Mesh* mesh = m_CachedMesh;
    if (!mesh || mesh->GetSubMeshCount() == 0)
        return false;
    const int bindPoseCount = int(mesh->GetBindPoses().size());
    const int channelCount = m_ChannelCount;
    const int weightCount = int(m_BlendShapeWeights.size());
    int activeChannels = 0;
    // Searches from the end for the last active weight, so that the channels above it are skipped.
    // Weights 0, 0.5, 0, 0 give 2 active channels: index 1 plus one.
    for (int i = std::min(channelCount, weightCount) - 1; i >= 0; --i)
    {
        if (m_BlendShapeWeights[size_t(i)] > kActiveWeightEpsilon)
        {
            activeChannels = i + 1;
            break;
        }
    }
    // A negative index would pass the bound test and read outside the skin
    // matrices on a worker.
    if (bindPoseCount >= 1 && (mesh->GetMaxBoneIndex() >= bindPoseCount || mesh->HasNegativeBoneIndex()))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return false;
    }
    const bool skin = bindPoseCount >= 1 && !mesh->GetSkin().empty();
    // A mesh without skin takes the blend path whenever it has channels, even with all weights at
    // zero. Otherwise SetupVertexBuffer would refuse it and it would have no buffer to draw from.
    const bool blend = skin ? activeChannels > 0 : channelCount != 0;
    const bool gpu = !m_Cloth && m_GPUSkinningInfo && s_GPUSkinningSource && s_GPUSkinningSource() &&
                     (flags & kSkinAllowGPU) && skin && !blend;

    // Must come before the mask is read, so that added colours are part of what FillVBO copies.
    mesh->AddMissingColors(wanted);
    m_ChannelMask = mesh->GetAvailableChannels();
    if (!SetupVertexBuffer(skin, blend, gpu))
        return false;

    info.boneCount = skin ? bindPoseCount : 0;
    info.blendShapeChannelCount = blend ? activeChannels : 0;
    info.vertexCount = int32_t(mesh->GetVertexCount());
    info.skinOnGPU = gpu;
    // Sized from the counts set just above. From here on each failing return has to free these
    // buffers first.
    AllocateSkinMeshBuffers(info);

    if (skin)
    {
        info.bonesPerVertex = GetBonesPerVertex();
        info.boneInfluences = mesh->GetBoneWeights(info.bonesPerVertex);
        Transform* root = GetActualRootBone();
        Matrix4x4f rootMatrix = Matrix4x4f::Identity();
        // Subtracting only the position keeps the vertices along the world axes. The other branch
        // puts them in the root's rotated but unscaled space, matching the scale-free world matrix
        // of UpdateTransformInfo.
        if (root && (flags & kSkinRootPositionOnly))
        {
            const Vector3f position = root->GetPosition();
            rootMatrix.SetTranslate(-position);
        }
        else if (root)
            rootMatrix = root->GetWorldToLocalMatrixNoScale();

        bool filledJob = false;
        // With an evaluated pose at hand, the matrices are left to a job that writes straight into
        // info.skinMatrices, so they hold nothing usable until it has run. Without a job, as in
        // SkinNow, or without a pose, they are computed at once below.
        if (job && m_Bones.empty() && bindPoseCount >= 1)
        {
            if (m_SkeletonIndices.empty())
                BuildAnimatorBoneMapping();
            if (m_SkeletonIndices.empty())
            {
                FreeSkinMeshBuffers(info);
                return false;
            }
            IAnimation* animation = GetAnimationModule();
            const void* pose = animation && m_CachedAnimator ? animation->GetEvaluatedPose(*m_CachedAnimator) : nullptr;
            if (pose)
            {
                job->pose = pose;
                job->skeletonIndices = m_SkeletonIndices.data();
                job->rootMatrix = rootMatrix;
                job->count = bindPoseCount;
                job->bindPoses = mesh->GetBindPoses().data();
                job->output = info.skinMatrices;
                filledJob = true;
            }
        }
        if (!filledJob && !CalculateSkinMatrices(rootMatrix, info.skinMatrices, bindPoseCount))
        {
            FreeSkinMeshBuffers(info);
            return false;
        }
    }
    else
    {
        info.skinMatrices = nullptr;
        info.boneInfluences = nullptr;
    }

    if (blend)
    {
        std::memcpy(info.blendShapeWeights, m_BlendShapeWeights.data(), size_t(activeChannels) * sizeof(float));
        info.blendShapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& stream = vertices.GetStream(0);
    info.source = vertices.GetDataPointer() ? vertices.GetDataPointer() + stream.offset : nullptr;
    info.sourceStride = stream.stride;
    info.destinationStride = stream.stride;
    // This only logs; the preparation goes on with the stream as it is.
    if (stream.channelMask & ~kSkinnedStreamChannels)
        ErrorString(FormatString(
            "Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x",
            stream.channelMask));
    if (!info.source)
    {
        FreeSkinMeshBuffers(info);
        return false;
    }
    if (gpu)
        return true;

    info.skinNormals = vertices.HasChannel(kShaderChannelNormal);
    info.normalOffset = vertices.GetChannel(kShaderChannelNormal).offset;
    info.skinTangents = vertices.HasChannel(kShaderChannelTangent);
    info.tangentOffset = vertices.GetChannel(kShaderChannelTangent).offset;
    // Deltas and skinning read and write inside the skinned stream only.
    if ((info.skinNormals && vertices.GetChannel(kShaderChannelNormal).stream != 0) ||
        (info.skinTangents && vertices.GetChannel(kShaderChannelTangent).stream != 0))
    {
        // Both are switched off even if only one lies outside stream 0; positions are still
        // skinned.
        info.skinNormals = info.skinTangents = false;
    }

    // The buffer holds whole vertices: a stride of 40 and 100 vertices take 4000 bytes. info keeps
    // a raw pointer into the vector, so it must not be resized before the skinning is done.
    if (flags & kSkinToCPUVertices)
    {
        m_CPUVertices.resize(size_t(info.destinationStride) * size_t(info.vertexCount));
        info.destination = m_CPUVertices.data();
    }
    return true;
}

bool SkinnedMeshRenderer::PrepareSkin(uint32_t wanted, uint32_t flags, SkinMeshInfo& info, SkinMatrixJobData* job)
{
    if (!PrepareSkinCommon(wanted, flags, info, job))
        return false;
    if (info.skinOnGPU)
    {
        GPUSkinningInfo* gpu = m_GPUSkinningInfo;
        // The source data is uploaded again only if none was set, the mesh changed, or the vertex
        // buffer is a different one. In other frames just the bone matrices go to the device, in
        // Skin.
        if (gpu->GetVertexCount() == 0 || m_MeshChanged || gpu->GetDestinationVBO() != m_VBO)
        {
            Mesh* mesh = m_CachedMesh;
            VertexBufferData data;
            mesh->GetVertexBufferData(data, m_ChannelMask);
            const StreamInfo& stream = data.streams[0];
            gpu->SetVertexCount(int(data.vertexCount));
            gpu->SetChannelMask(stream.channelMask);
            gpu->SetSourceStride(stream.stride);
            gpu->SetDestinationVBO(m_VBO);
            gpu->SetBonesPerVertex(info.bonesPerVertex);
            GetGfxDevice().UpdateSkinSourceData(gpu, data.buffer + stream.offset,
                                                static_cast<const BoneInfluence*>(info.boneInfluences), m_MeshChanged);
        }
        info.gpuSkinningInfo = gpu;
        m_MeshChanged = false;
    }
    return true;
}

// Expects an info that PrepareSkin filled successfully, with the skin matrices complete, and has
// to run between BeginSkinning and EndSkinning.
void SkinnedMeshRenderer::Skin(SkinMeshInfo& info, bool lastGPUJob, uint32_t fence, uint32_t flags)
{
    GfxDevice& device = GetGfxDevice();
    if (info.skinOnGPU)
    {
        // The matrices live in the buffers freed on the next line, so they must be handed over
        // first.
        device.UpdateSkinBonePoses(info.gpuSkinningInfo, info.boneCount, info.skinMatrices);
        FreeSkinMeshBuffers(info);
        device.SkinOnGPU(info.gpuSkinningInfo, lastGPUJob);
        int32_t* counters = device.GetFrameStats().skinningCounters;
        counters[0] += 1;
        for (int i = 1; i < 4; ++i)
            counters[i] += info.vertexCount;
        return;
    }
    // The mesh is tagged with the fence before the device is given its vertices to read. A null
    // buffer means that the target is info.destination.
    m_CachedMesh->SetPendingFence(fence);
    device.SkinMesh(info, (flags & kSkinToCPUVertices) ? nullptr : m_VBO);
}

// Skins this one renderer on the CPU into its own vertex buffer. No flags are passed, so the GPU
// path is ruled out, and no job, so the matrices are ready when PrepareSkin returns. EndSkinning
// and the fence follow even after a failed preparation, to close what BeginSkinning opened.
bool SkinnedMeshRenderer::SkinNow(uint32_t wanted)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return false;
    const uint32_t fence = device->GetNextCPUFence();
    device->BeginSkinning(1);
    SkinMeshInfo info;
    std::memset(&info, 0, sizeof info);
    const bool prepared = PrepareSkin(wanted, 0, info, nullptr);
    if (prepared)
        Skin(info, false, fence, 0);
    device->EndSkinning();
    device->InsertCPUFence();
    return prepared;
}

// Vertices are interleaved, so normals and tangents are passed as pointers into the same block and
// share its stride. A missing channel is passed as null.
void SkinnedMeshRenderer::HandOffToCloth(const SkinMeshInfo& info)
{
    if (!s_ClothInput || !m_Cloth || !info.destination)
        return;
    uint8_t* vertices = static_cast<uint8_t*>(info.destination);
    s_ClothInput(m_Cloth, vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                 info.skinTangents ? vertices + info.tangentOffset : nullptr, info.destinationStride);
}

// Works in stages: prepare each matching renderer, run the matrix jobs, skin, then feed cloth. A
// renderer with cloth counts as such only while playing, so mode 0 selects nothing outside play
// and mode 1 then takes them all.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(int mode, std::vector<SkinnedMeshRenderer*>* list)
{
    GfxDevice* device = GetGfxDeviceNoCheck();
    if (!device)
        return;
    const bool playing = GetIsPlaying();
    const uint32_t flags = mode == 1 ? kSkinAllowGPU : playing ? kSkinToCPUVertices | kSkinRootPositionOnly : kSkinToCPUVertices;

    IntrusiveList<SkinnedMeshRenderer>& skinned = GetSkinnedList();
    size_t count = 0;
    for (auto* node = skinned.First(); node != skinned.End(); node = node->next)
        ++count;
    if (count == 0)
        return;
    std::vector<SkinnedMeshRenderer*> renderers;
    // Both arrays get their full size up front because jobs and lastGPU point at their elements;
    // growing them in the loop would leave those pointers dangling.
    std::vector<SkinMeshInfo> infos(count);
    std::vector<SkinMatrixJobData> jobs(count);
    renderers.reserve(count);
    std::vector<SkinMatrixJobData*> filledJobs;
    const SkinMeshInfo* lastGPU = nullptr;
    for (auto* node = skinned.First(); node != skinned.End(); node = node->next)
    {
        SkinnedMeshRenderer* renderer = node->owner;
        const bool cloth = renderer->m_Cloth && playing;
        if (cloth != (mode == 0))
            continue;
        // A slot is used up only by success. If the third renderer fails, the fourth reuses slot
        // 2, which is why info and job are reset each time.
        const size_t slot = renderers.size();
        SkinMeshInfo& info = infos[slot];
        std::memset(&info, 0, sizeof info);
        SkinMatrixJobData& job = jobs[slot];
        job = SkinMatrixJobData();
        if (!renderer->PrepareSkin(renderer->m_ChannelMask, flags, info, &job))
            continue;
        renderers.push_back(renderer);
        if (job.pose)
            filledJobs.push_back(&job);
        if (info.skinOnGPU)
            lastGPU = &info;
    }

    IAnimation* animation = GetAnimationModule();
    auto jobFunction = animation ? animation->GetSkinMatrixJob() : nullptr;
    if (!filledJobs.empty() && jobFunction)
    {
        // Also sized once, since submitted jobs hold addresses of its elements. The wait below
        // must finish before this array goes out of scope and before Skin reads the matrices. A
        // call that cannot be submitted runs right here.
        std::vector<SkinMatrixJobCall> calls(filledJobs.size());
        JobScheduler* scheduler = GetJobScheduler();
        const int group = scheduler ? scheduler->BeginGroup(int(calls.size())) : -1;
        for (size_t i = 0; i < calls.size(); ++i)
        {
            calls[i] = {jobFunction, filledJobs[i]};
            if (!scheduler || !scheduler->SubmitJob(group, &RunSkinMatrixJob, &calls[i], nullptr))
                RunSkinMatrixJob(&calls[i]);
        }
        if (scheduler && group >= 0)
            scheduler->WaitForGroup(group);
    }

    if (!renderers.empty())
    {
        const uint32_t fence = device->GetNextCPUFence();
        device->BeginSkinning(int(renderers.size()));
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->Skin(infos[i], &infos[i] == lastGPU, fence, flags);
        device->EndSkinning();
        device->InsertCPUFence();
    }

    if (mode == 0)
    {
        // Comes after EndSkinning because it reads the vertices that the skinning produced.
        for (size_t i = 0; i < renderers.size(); ++i)
            renderers[i]->HandOffToCloth(infos[i]);
        if (list)
            *list = renderers;
    }
}

// Copies the CPU vertices of each listed renderer into its vertex buffer. Renderers lacking either
// one, or whose buffer cannot be mapped, are passed over.
void SkinnedMeshRenderer::UploadClothVertices(const std::vector<SkinnedMeshRenderer*>& list)
{
    for (SkinnedMeshRenderer* renderer : list)
    {
        if (renderer->m_CPUVertices.empty() || !renderer->m_VBO)
            continue;
        MappedStream mapped;
        if (!renderer->m_VBO->MapVertexStream(mapped, 0))
            continue;
        const size_t bytes = renderer->m_CPUVertices.size();
        // Limits the copy to the mapped range, as the buffer may be smaller than the CPU copy.
        // When the mapping reports no stride or count, the CPU size is used.
        const size_t room = mapped.stride && mapped.vertexCount ? size_t(mapped.stride) * mapped.vertexCount : bytes;
        std::memcpy(mapped.pointer, renderer->m_CPUVertices.data(), std::min(bytes, room));
        renderer->m_VBO->UnmapVertexStream(0);
    }
}
