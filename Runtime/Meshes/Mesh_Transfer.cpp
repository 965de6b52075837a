/*
 * Reads and writes the mesh and its records through one set of templates, so both directions share
 * one field order. Geometry takes one of two routes: as plain index, skin and vertex arrays, or
 * through CompressedMesh with the plain group written empty. Both groups are in the stream on
 * either route. After a read the arrays are checked against each other, and a mesh that fails is
 * logged and emptied; GetTriangles relies on this when it copies an index range without testing
 * it.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Meshes/CompressedMesh.h"

#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Objects/MathTransfer.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"

#include <cstring>

// The fields keep the order given to KELTO_TRANSFER_PLAIN_LAYOUT in MeshTypes.h, because arrays of
// this record move as one block and both forms must match. The same holds for the next two
// records.
template<class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

template<class TransferFunction>
void BoneInfluence::Transfer(TransferFunction& transfer)
{
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(weight[i], kWeights[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(boneIndex[i], kBones[i]);
}

template<class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // Two 4-byte numbers and two one-byte flags make 10 bytes; the padding brings a frame to the
    // 12 of kMinStreamSize.
    transfer.Align();
}

template<class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template<class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

// Called with the mesh's members or with temporaries, so that both routes of Mesh::Transfer move
// the same fields in the same order.
template<class TransferFunction>
void Mesh::TransferGeometry(TransferFunction& transfer, IndexContainer& indices, std::vector<BoneInfluence>& skin,
                            VertexData& vertices)
{
    transfer.Transfer(indices, "m_IndexBuffer", kMetaHidden);
    // An odd number of 16-bit indices ends halfway through a 4-byte unit: 3 indices take 6 bytes
    // and are padded to 8.
    transfer.Align();
    transfer.Transfer(skin, "m_Skin", kMetaHidden);
    transfer.Transfer(vertices, "m_VertexData", kMetaHidden);
}

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    transfer.Transfer(m_SubMeshes, "m_SubMeshes", kMetaHidden);
    transfer.Transfer(m_Shapes, "m_Shapes", kMetaHidden);
    transfer.Transfer(m_BindPose, "m_BindPose", kMetaHidden);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaHidden);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaHidden);
    // Has to come before the geometry: on reading, the value just loaded decides which route the
    // rest of the method takes.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaHidden);
    transfer.Transfer(m_StreamCompression, "m_StreamCompression", kMetaHidden);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaHidden);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaHidden);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaHidden);
    transfer.Align();

    // Copies in memory (cloning) are never compressed.
    const bool compressed = !TransferFunction::IsBuildingTypeTree() && m_MeshCompression != 0 &&
                            (transfer.GetFlags() & kTransferCloneObject) == 0;
    // A compressed mesh writes an empty uncompressed group and reads that
    // group into temporaries.
    IndexContainer plainIndices;
    std::vector<BoneInfluence> plainSkin;
    VertexData plainVertices;
    if (compressed)
        TransferGeometry(transfer, plainIndices, plainSkin, plainVertices);
    else
        TransferGeometry(transfer, m_IndexBuffer, m_Skin, m_VertexData);
    transfer.Align();

    // Transferred on both routes, and left empty when writing an uncompressed mesh, so the stream
    // has one layout.
    CompressedMesh compressedMesh;
    if constexpr (TransferFunction::IsWriting())
    {
        if (compressed)
            compressedMesh.Compress(*this, m_MeshCompression);
    }
    transfer.Transfer(compressedMesh, "m_CompressedMesh", kMetaHidden);
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", kMetaHidden);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaHidden);

    if constexpr (TransferFunction::IsReading())
    {
        // Doubles as the failure flag: null as long as nothing is wrong, otherwise the text for
        // the message. The stream error is tested first, because after it the loaded values cannot
        // be relied on.
        const char* why = nullptr;
        if (transfer.GetCachedReader().HasError())
            why = "its data ends early";
        else if (compressed && compressedMesh.IsEmpty())
        {
            // Geometry given in the plain group with a compression level
            // still to apply (the data builder's descriptions): kept.
            m_IndexBuffer.swap(plainIndices);
            m_Skin.swap(plainSkin);
            m_VertexData.Swap(plainVertices);
            if (!m_VertexData.IsReadComplete())
                why = "its vertex data is shorter than its layout";
        }
        else if (compressed)
        {
            // Takes over the old vertices and frees them at the end of the block, so decompression
            // starts from empty vertex data.
            VertexData previous;
            m_VertexData.Swap(previous);
            m_Skin.clear();
            if (!compressedMesh.Decompress(*this, why))
                why = why ? why : "its compressed data is inconsistent";
        }
        else if (!m_VertexData.IsReadComplete())
            why = "its vertex data is shorter than its layout";
        // Runs only when no earlier step failed, and answers through why, so the return value is
        // not needed.
        if (!why)
            ValidateLoadedData(why);
        if (why)
        {
            ErrorStringObject(FormatString("The mesh '%s' cannot be loaded: %s. It is left empty.", GetName(), why),
                              GetInstanceID());
            ClearLoadedData();
        }
        // Needed after success and failure alike, since the caches and the device buffer may still
        // reflect the mesh's earlier contents.
        ClearSkinCaches();
        m_VerticesDirty = true;
        m_IndicesDirty = true;
    }
}

// Checks ranges and indices that point from one array into another, and stops at the first broken
// one with the reason in why. On success why stays untouched.
bool Mesh::ValidateLoadedData(const char*& why) const
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    for (const SubMesh& submesh : m_SubMeshes)
    {
        // The sum is formed in 64 bits: an indexCount of 2147483648 doubled in 32 bits would wrap
        // to 0 and pass. Ranges must start on an even byte, as indices are two bytes wide.
        if ((submesh.firstByte & 1) != 0 ||
            uint64_t(submesh.firstByte) + uint64_t(submesh.indexCount) * 2 > m_IndexBuffer.size())
        {
            why = "a sub-mesh range lies outside the index buffer";
            return false;
        }
        if (submesh.topology < 0 || submesh.topology >= kPrimitiveTypeCount)
        {
            why = "a sub-mesh has an unknown topology";
            return false;
        }
        const uint8_t* bytes = m_IndexBuffer.data() + submesh.firstByte;
        for (uint32_t i = 0; i < submesh.indexCount; ++i)
        {
            uint16_t index;
            std::memcpy(&index, bytes + size_t(i) * 2, 2);
            if (index >= vertexCount)
            {
                why = "an index refers to a vertex that does not exist";
                return false;
            }
        }
    }
    // Having no skin is valid; a skin of another length is not, since entries are matched to
    // vertices by their position in the array.
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
    {
        why = "the skin does not have one entry per vertex";
        return false;
    }
    for (const BlendShapeVertex& vertex : m_Shapes.vertices)
    {
        if (vertex.index >= vertexCount)
        {
            why = "a blend shape moves a vertex that does not exist";
            return false;
        }
    }
    for (const MeshBlendShape& shape : m_Shapes.shapes)
    {
        if (uint64_t(shape.firstVertex) + shape.vertexCount > m_Shapes.vertices.size())
        {
            why = "a blend-shape frame lies outside the blend-shape vertices";
            return false;
        }
    }
    for (const MeshBlendShapeChannel& channel : m_Shapes.channels)
    {
        // The fields are signed, so negative values are refused before the 64-bit sum is compared.
        // With 5 frames, frameIndex 3 and frameCount 2 pass, while frameCount 3 does not.
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(m_Shapes.shapes.size()))
        {
            why = "a blend-shape channel lies outside the blend-shape frames";
            return false;
        }
    }
    // Surplus weights are accepted; too few would leave a frame without one.
    if (m_Shapes.fullWeights.size() < m_Shapes.shapes.size())
    {
        why = "blend-shape frames without their full weights";
        return false;
    }
    return true;
}

void Mesh::ClearLoadedData()
{
    VertexData empty;
    m_VertexData.Swap(empty);
    m_IndexBuffer = {};
    // One default sub-mesh remains, so index 0 is still valid for GetTriangles and SetIndices.
    m_SubMeshes.assign(1, SubMesh());
    m_Skin = {};
    m_BindPose = {};
    m_BoneNameHashes = {};
    m_Shapes.Clear();
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

KELTO_IMPLEMENT_VIRTUAL_TRANSFER(Mesh)
