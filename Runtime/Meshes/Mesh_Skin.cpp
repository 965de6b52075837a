// Mesh: the data derived from the skin for the skinning code - reduced
// influence sets, the largest bone index and the per-bone boxes.

#include "Runtime/Meshes/Mesh.h"

#include <algorithm>

// The element type behind the pointer follows bonesPerVertex: BoneInfluence for 4, BoneInfluence2
// for 2 and a bare bone index for 1. Other counts, or a mesh without a skin, give null. The
// reduced sets belong to the mesh and are rebuilt when their size differs from the skin's, so a
// change that keeps the size needs the caches cleared.
const void* Mesh::GetBoneWeights(int bonesPerVertex)
{
    if (m_Skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return m_Skin.data();
    case 2:
        if (m_CachedSkin2.size() != m_Skin.size())
        {
            m_CachedSkin2.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
            {
                const BoneInfluence& in = m_Skin[v];
                BoneInfluence2& out = m_CachedSkin2[v];
                // The two kept weights are scaled to add up to 1 again: 0.5 and 0.3 have the sum
                // 0.8 and become 0.625 and 0.375.
                const float sum = in.weight[0] + in.weight[1];
                if (sum != 0.0f)
                {
                    out.weight[0] = in.weight[0] / sum;
                    out.weight[1] = in.weight[1] / sum;
                }
                else
                {
                    // Nothing weighs on the first two bones: the first takes all
                    // rather than the vertex collapsing to the origin (or NaN).
                    out.weight[0] = 1.0f;
                    out.weight[1] = 0.0f;
                }
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return m_CachedSkin2.data();
    case 1:
        if (m_CachedSkin1.size() != m_Skin.size())
        {
            m_CachedSkin1.resize(m_Skin.size());
            for (size_t v = 0; v < m_Skin.size(); ++v)
                m_CachedSkin1[v] = m_Skin[v].boneIndex[0];
        }
        return m_CachedSkin1.data();
    default:
        return nullptr;
    }
}

int Mesh::GetMaxBoneIndex()
{
    // -1 means not computed yet. Both searches start at 0, so the stored maximum cannot be -1 and
    // an empty skin gives 0. Indices 3, -1, 0, 7 give 7 and set the negative flag.
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    int32_t highest = 0;
    int32_t lowest = 0;
    for (const BoneInfluence& influence : m_Skin)
    {
        for (int32_t index : influence.boneIndex)
        {
            highest = std::max(highest, index);
            lowest = std::min(lowest, index);
        }
    }
    m_MaxBoneIndex = highest;
    m_HasNegativeBoneIndex = lowest < 0;
    return m_MaxBoneIndex;
}

bool Mesh::HasNegativeBoneIndex()
{
    // Called for its side effect: the flag is valid only once the maximum has been computed.
    GetMaxBoneIndex();
    return m_HasNegativeBoneIndex;
}

const std::vector<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const size_t boneCount = m_BindPose.size();
    if (m_CachedBonesAABB.size() == boneCount)
        return m_CachedBonesAABB;
    // Filled before the checks below, so an early return still gives one empty box per bone. A
    // bone that moves no vertex keeps its empty box.
    m_CachedBonesAABB.assign(boneCount, MinMaxAABB::Empty());
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount == 0 || m_Skin.size() < vertexCount || !m_VertexData.HasChannel(kShaderChannelVertex))
        return m_CachedBonesAABB;

    // Per vertex, the box of its position and of every blend-shape target.
    std::vector<Vector3f> positions(vertexCount);
    m_VertexData.ReadChannelAsFloats(kShaderChannelVertex, 3, &positions[0].x);
    std::vector<MinMaxAABB> vertexBoxes(vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v)
        vertexBoxes[v] = MinMaxAABB(positions[v], positions[v]);
    // Each delta is applied alone to the base position: x = 1 with deltas 2 and -3 gives a box
    // from -2 to 3.
    for (const BlendShapeVertex& delta : m_Shapes.vertices)
    {
        if (delta.index < vertexCount)
            vertexBoxes[delta.index].Encapsulate(positions[delta.index] + delta.vertex);
    }
    const bool withShapes = !m_Shapes.vertices.empty();
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& influence = m_Skin[v];
        for (int k = 0; k < 4; ++k)
        {
            const int32_t bone = influence.boneIndex[k];
            // The negated test also skips a NaN weight. ValidateLoadedData checks the skin's
            // length but not its bone indices, so they are checked here before they index the
            // arrays.
            if (!(influence.weight[k] > 0.0f) || bone < 0 || size_t(bone) >= boneCount)
                continue;
            const Matrix4x4f& bindPose = m_BindPose[size_t(bone)];
            MinMaxAABB& box = m_CachedBonesAABB[size_t(bone)];
            box.Encapsulate(bindPose.MultiplyPoint3(vertexBoxes[v].m_Min));
            // Without shapes the minimum and maximum are the same point, so one transform is
            // enough.
            if (withShapes)
                box.Encapsulate(bindPose.MultiplyPoint3(vertexBoxes[v].m_Max));
        }
    }
    return m_CachedBonesAABB;
}
