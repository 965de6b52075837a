#pragma once
// GPUSkinningInfo: what a device's GPU skinning keeps for one skinned mesh:
// the source vertices with their bone influences, the bone matrices, and
// the vertex buffer the skinned vertices are written into. Devices without
// GPU skinning never make one (CreateGPUSkinningInfo answers null); the
// device's UpdateSkinSourceData, UpdateSkinBonePoses and SkinOnGPU slots
// forward to UpdateSourceData, UpdateSourceBones and SkinToDestination.
//
// Owned by the renderer that asked for it; freed through the device.

#include <cstdint>

class Matrix4x4f;
class VBO;

// Bits of the channel mask.
enum : uint32_t
{
    kGPUSkinningPosition = 1u << 0,
    kGPUSkinningNormal = 1u << 1,
    kGPUSkinningTangent = 1u << 5,
};

class GPUSkinningInfo
{
public:
    virtual ~GPUSkinningInfo() = default;

    virtual int GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMask() const { return m_ChannelMask; }
    virtual int GetSourceStride() const { return m_SourceStride; }
    virtual VBO* GetDestinationVBO() const { return m_DestinationVBO; }
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    virtual void SetChannelMask(uint32_t mask) { m_ChannelMask = mask; }
    virtual void SetSourceStride(int stride) { m_SourceStride = stride; }
    virtual void SetDestinationVBO(VBO* vbo) { m_DestinationVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

    // The source vertices (sourceStride bytes each) and one influence record
    // per vertex (an int32 index, or Core's BoneInfluence2 / BoneInfluence4);
    // force rewrites them even when the GPU copy need not grow.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool force) = 0;
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) = 0;
    // Skins into the destination buffer, now (flush) or with the next flush.
    virtual void SkinToDestination(bool flush) = 0;

protected:
    int32_t m_VertexCount = 0;
    uint32_t m_ChannelMask = 0;
    int32_t m_SourceStride = 0;
    VBO* m_DestinationVBO = nullptr;
    int32_t m_BonesPerVertex = 4;
};
