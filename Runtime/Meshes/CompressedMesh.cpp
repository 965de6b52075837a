/*
 * Converts a mesh to and from bit-packed arrays. Compress quantises each vertex channel the mesh
 * has, stores directions as x, y and sign bits, and writes skin weights as a variable-length
 * stream that leaves out what can be derived. Nothing stores the vertex count: Check and
 * Decompress take it from the position floats and measure the other arrays against it. Decompress
 * runs Check and decodes the skin before it touches the mesh, so a refused record leaves the mesh
 * as it was.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Transfer/TransferFunctions.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Vector2f.h"

#include <cmath>
#include <cstring>

namespace
{
// One row per compression level, level 1 first; no bit count grows from one row to the next, so
// higher levels trade precision for size.
const CompressedMesh::LevelBits kLevels[3] = {{20, 16, 8}, {16, 10, 8}, {10, 8, 6}};

// Largest item count a record may claim.
constexpr uint32_t kMaxItems = 1u << 24;
// Indices are 16-bit: no more vertices are addressable.
constexpr uint32_t kMaxVertices = 65536;
// Items of 0 bits take no bytes, so the data does not bound their count: a
// few bytes of file could otherwise ask for millions of items. No per-vertex
// array needs more than four items per vertex, and a 0-bit index list is
// all zeros (degenerate triangles only).
constexpr uint32_t kMaxZeroBitItems = 4 * kMaxVertices;

// Guards the allocations in Decompress: arrays that pass are at most 16777216 items long, or
// 262144 when their items take no bits.
template<class PackedVector>
bool IsBounded(const PackedVector& vector)
{
    return vector.IsConsistent() && vector.m_NumItems <= kMaxItems &&
           (vector.m_BitSize != 0 || vector.m_NumItems <= kMaxZeroBitItems);
}

constexpr uint32_t Bit(int channel)
{
    return 1u << channel;
}

// Packs the x and y of 3- or 4-component directions with their sign bits.
void PackDirections(const std::vector<float>& values, int components, uint32_t count, int bits,
                    PackedBitVectorFloat& pairs, PackedBitVectorInt& signs)
{
    std::vector<float> xy(size_t(count) * 2);
    // Normals need one bit for the sign of z; tangents need two per vertex, z then w.
    // UnpackDirections relies on this interleaving.
    std::vector<uint32_t> signBits(size_t(count) * (components == 4 ? 2 : 1));
    for (uint32_t v = 0; v < count; ++v)
    {
        const float* d = values.data() + size_t(v) * components;
        xy[v * 2] = d[0];
        xy[v * 2 + 1] = d[1];
        if (components == 4)
        {
            // Zero counts as not positive, so a z of 0 is stored like a negative one, and a w of 0
            // comes back as -1.
            signBits[v * 2] = d[2] > 0.0f ? 1 : 0;
            signBits[v * 2 + 1] = d[3] > 0.0f ? 1 : 0;
        }
        else
            signBits[v] = d[2] > 0.0f ? 1 : 0;
    }
    pairs.Pack(xy.data(), 2, 8, count, bits, false);
    signs.Pack(signBits.data(), uint32_t(signBits.size()));
}

// The inverse: components 3 gives normals, 4 tangents with w from the second sign.
void UnpackDirections(const PackedBitVectorFloat& pairs, const PackedBitVectorInt& signs, int components,
                      uint32_t count, std::vector<float>& values)
{
    std::vector<float> xy(size_t(count) * 2);
    pairs.Unpack(xy.data(), 2, 8, 0, count);
    values.assign(size_t(count) * components, 0.0f);
    for (uint32_t v = 0; v < count; ++v)
    {
        float x = xy[v * 2];
        float y = xy[v * 2 + 1];
        float z = 0.0f;
        // Unit length gives back the dropped component: x = 0.6 and y = 0 leave 0.64, so z is 0.8
        // before its sign is applied.
        const float zz = 1.0f - x * x - y * y;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else
        {
            // Quantising can push x and y just outside the unit circle, where the root would be
            // NaN. Such a pair is scaled back onto the circle with z = 0: (0.8, 0.61) has length
            // of about 1.006 and becomes about (0.795, 0.606).
            const float length = std::sqrt(x * x + y * y);
            x /= length;
            y /= length;
        }
        const uint32_t signIndex = components == 4 ? v * 2 : v;
        if (signs.Get(signIndex) == 0)
            z = -z;
        float* d = values.data() + size_t(v) * components;
        d[0] = x;
        d[1] = y;
        d[2] = z;
        if (components == 4)
            d[3] = signs.Get(signIndex + 1) != 0 ? 1.0f : -1.0f;
    }
}
} // namespace

bool CompressedMesh::GetLevelBits(int level, LevelBits& bits)
{
    // Levels outside 1 to 3 have no table row; bits is then left untouched and Compress returns
    // without packing anything.
    if (level < 1 || level > 3)
        return false;
    bits = kLevels[level - 1];
    return true;
}

void CompressedMesh::Compress(Mesh& mesh, int level)
{
    LevelBits bits;
    if (!GetLevelBits(level, bits))
        return;
    // Channels the mesh lacks are skipped without clearing their arrays, so Compress expects an
    // empty record.
    const VertexData& data = mesh.GetVertexData();
    const uint32_t n = mesh.GetVertexCount();
    std::vector<float> values;

    if (data.HasChannel(kShaderChannelVertex))
    {
        values.resize(size_t(n) * 3);
        data.ReadChannelAsFloats(kShaderChannelVertex, 3, values.data());
        m_Vertices.Pack(values.data(), 3, 12, n, bits.positions, false);
    }

    const Mesh::IndexContainer& indices = mesh.GetIndexBuffer();
    // The index buffer is held as bytes, two per index.
    std::vector<uint16_t> triangles(indices.size() / 2);
    if (!triangles.empty())
        std::memcpy(triangles.data(), indices.data(), triangles.size() * 2);
    m_Triangles.Pack(triangles.data(), uint32_t(triangles.size()));

    const bool hasUv0 = data.HasChannel(kShaderChannelTexCoord0);
    const bool hasUv1 = data.HasChannel(kShaderChannelTexCoord1);
    if (hasUv0)
    {
        // Both sets go into one array, all of the first and then all of the second. Decompress
        // tells them apart by the float count: with 100 vertices, 200 floats mean one set and 400
        // mean two.
        std::vector<Vector2f> uvs(size_t(n) * (hasUv1 ? 2 : 1));
        mesh.GetUv(0, uvs.data());
        if (hasUv1)
            mesh.GetUv(1, uvs.data() + n);
        m_UV.Pack(reinterpret_cast<const float*>(uvs.data()), 2, 8, uint32_t(uvs.size()), bits.uvs, true);
    }
    else if (hasUv1)
    {
        ErrorString("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs "
                    "will be dropped.");
    }

    if (data.HasChannel(kShaderChannelNormal))
    {
        values.resize(size_t(n) * 3);
        data.ReadChannelAsFloats(kShaderChannelNormal, 3, values.data());
        PackDirections(values, 3, n, bits.normals, m_Normals, m_NormalSigns);
    }
    if (data.HasChannel(kShaderChannelTangent))
    {
        values.resize(size_t(n) * 4);
        data.ReadChannelAsFloats(kShaderChannelTangent, 4, values.data());
        PackDirections(values, 4, n, bits.normals, m_Tangents, m_TangentSigns);
    }

    const StrideIterator<Color32> colors = data.MakeColorIterator(kShaderChannelColor);
    if (colors.pointer)
    {
        std::vector<uint32_t> packed(n);
        // Copies the four colour bytes as they lie in memory; Decompress copies them back the same
        // way, so the channel order survives.
        for (uint32_t v = 0; v < n; ++v)
            std::memcpy(&packed[v], &colors[v], 4);
        m_Colors.Pack(packed.data(), n);
    }

    const std::vector<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        for (const BoneInfluence& influence : skin)
        {
            // Finds the last slot with a nonzero weight. Zeros before it must still be written,
            // because the stream stores slots by position. With all weights zero it stays 0, so
            // each influence writes at least one weight.
            int last = 0;
            for (int j = 3; j >= 1; --j)
            {
                if (influence.weight[j] != 0.0f)
                {
                    last = j;
                    break;
                }
            }
            uint32_t sum = 0;
            int j = 0;
            // Weights are stored in 31sts and a vertex ends once its sum reaches 31, so no count
            // per vertex is needed. At most three are written; a fourth is whatever is missing
            // from 31.
            for (; j < 3 && j <= last && sum <= 30; ++j)
            {
                const float scaled = influence.weight[j] * 31.0f;
                const uint32_t q = scaled > 0.0f ? uint32_t(std::min(scaled, 31.0f)) : 0;
                weights.push_back(q);
                bones.push_back(uint32_t(influence.boneIndex[j]));
                sum += q;
            }
            // Truncation leaves the sum short, and the last weight takes the rest so that the
            // decoder sees the end: 0.5 and 0.5 become 15 and 15, then 15 and 16. Without this the
            // decoder would read the next vertex's weights as its own.
            if (last < 3 && sum <= 30)
                weights.back() += 31 - sum;
            else if (last == 3 && j == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
        }
        m_Weights.Pack(weights.data(), uint32_t(weights.size()));
        m_BoneIndices.Pack(bones.data(), uint32_t(bones.size()));
    }
}

bool CompressedMesh::Check(const char*& why) const
{
    const PackedBitVectorFloat* floats[] = {&m_Vertices, &m_UV, &m_BindPoses, &m_Normals, &m_Tangents};
    const PackedBitVectorInt* ints[] = {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles,
                                        &m_Colors};
    for (const PackedBitVectorFloat* vector : floats)
    {
        if (!IsBounded(*vector))
        {
            why = "a packed float array is shorter than its item count";
            return false;
        }
    }
    for (const PackedBitVectorInt* vector : ints)
    {
        if (!IsBounded(*vector))
        {
            why = "a packed integer array is shorter than its item count";
            return false;
        }
    }
    // Every three floats make a vertex; a remainder of one or two floats is ignored, here and in
    // Decompress alike.
    const uint32_t n = m_Vertices.m_NumItems / 3;
    if (n > kMaxVertices)
    {
        why = "more vertices than 16-bit indices address";
        return false;
    }
    // An array with no items means the mesh lacks that channel and passes; one that is present
    // must cover each vertex.
    const auto tooShort = [](uint32_t items, uint64_t needed) { return items != 0 && items < needed; };
    if (tooShort(m_UV.m_NumItems, uint64_t(n) * 2) || tooShort(m_Colors.m_NumItems, n))
    {
        why = "uvs or colours for fewer vertices than the positions";
        return false;
    }
    if (tooShort(m_Normals.m_NumItems, uint64_t(n) * 2) ||
        (m_Normals.m_NumItems >= 2 && m_NormalSigns.m_NumItems < n))
    {
        why = "normals or their signs for fewer vertices than the positions";
        return false;
    }
    if (tooShort(m_Tangents.m_NumItems, uint64_t(n) * 2) ||
        (m_Tangents.m_NumItems >= 2 && m_TangentSigns.m_NumItems < uint64_t(n) * 2))
    {
        why = "tangents or their signs for fewer vertices than the positions";
        return false;
    }
    return true;
}

// Looks at item counts alone, so each packed array added to the record has to be added here too.
bool CompressedMesh::IsEmpty() const
{
    return m_Vertices.m_NumItems == 0 && m_UV.m_NumItems == 0 && m_BindPoses.m_NumItems == 0 &&
           m_Normals.m_NumItems == 0 && m_Tangents.m_NumItems == 0 && m_Weights.m_NumItems == 0 &&
           m_NormalSigns.m_NumItems == 0 && m_TangentSigns.m_NumItems == 0 && m_BoneIndices.m_NumItems == 0 &&
           m_Triangles.m_NumItems == 0 && m_Colors.m_NumItems == 0;
}

bool CompressedMesh::Decompress(Mesh& mesh, const char*& why) const
{
    if (!Check(why))
        return false;
    const uint32_t n = m_Vertices.m_NumItems / 3;

    // The skin first, into a copy: running out of bone indices refuses the record.
    std::vector<BoneInfluence> skin;
    if (m_Weights.m_NumItems > 0)
    {
        // Vertices left over when the weight stream ends early keep a default influence.
        skin.assign(n, BoneInfluence{});
        uint32_t weightIndex = 0, boneIndex = 0;
        // Hands out bone indices in stream order, one for each stored weight and one for each
        // derived fourth weight, mirroring the pushes in Compress.
        const auto nextBone = [&](int32_t& bone) {
            if (boneIndex >= m_BoneIndices.m_NumItems)
                return false;
            bone = int32_t(m_BoneIndices.Get(boneIndex++));
            return true;
        };
        for (uint32_t v = 0; v < n && weightIndex < m_Weights.m_NumItems; ++v)
        {
            BoneInfluence& influence = skin[v];
            uint32_t sum = 0;
            for (int slot = 0; slot < 3 && weightIndex < m_Weights.m_NumItems; ++slot)
            {
                const uint32_t w = m_Weights.Get(weightIndex++);
                influence.weight[slot] = float(double(w) / 31.0);
                if (!nextBone(influence.boneIndex[slot]))
                {
                    why = "fewer bone indices than the weights need";
                    return false;
                }
                sum += w;
                // This test comes before the one for slot 2, so a third weight that completes the
                // sum takes no fourth bone, and 31 - sum below is at least 1.
                if (sum >= 31)
                    break;
                if (slot == 2)
                {
                    influence.weight[3] = float(double(31 - sum) / 31.0);
                    if (!nextBone(influence.boneIndex[3]))
                    {
                        why = "fewer bone indices than the weights need";
                        return false;
                    }
                }
            }
        }
    }

    Mesh::IndexContainer& indexBuffer = mesh.m_IndexBuffer;
    std::vector<uint16_t> triangles(m_Triangles.m_NumItems);
    m_Triangles.Unpack(triangles.data());
    indexBuffer.assign(triangles.size() * 2, 0);
    if (!triangles.empty())
        std::memcpy(indexBuffer.data(), triangles.data(), indexBuffer.size());

    // The channels to create follow from which arrays have items. The mask must be complete before
    // ResizeVertices, as the writes below go into the channels it sets up.
    uint32_t mask = 0;
    if (m_Vertices.m_NumItems > 0)
        mask |= Bit(kShaderChannelVertex);
    if (m_Normals.m_NumItems > 0)
        mask |= Bit(kShaderChannelNormal);
    if (m_UV.m_NumItems > 0)
        mask |= Bit(kShaderChannelTexCoord0);
    // The test for a nonzero count matters when there are no vertices, where 0 == 0 would
    // otherwise claim a second uv set.
    if (m_UV.m_NumItems > 0 && m_UV.m_NumItems == uint64_t(n) * 4)
        mask |= Bit(kShaderChannelTexCoord1);
    if (m_Tangents.m_NumItems > 0)
        mask |= Bit(kShaderChannelTangent);
    if (m_Colors.m_NumItems > 0)
        mask |= Bit(kShaderChannelColor);
    // A record without weights hands over an empty skin, which clears any skin the mesh had.
    mesh.GetSkin() = std::move(skin);
    mesh.ResizeVertices(n, mask, mesh.GetStreamsLayout(), mesh.GetChannelsLayout());
    VertexData& data = mesh.GetVertexData();

    std::vector<float> values(size_t(n) * 3);
    m_Vertices.Unpack(values.data(), 3, 12, 0, n);
    data.WriteChannelFromFloats(kShaderChannelVertex, 3, values.data());

    if (m_UV.m_NumItems > 0)
    {
        values.resize(size_t(n) * 2);
        m_UV.Unpack(values.data(), 2, 8, 0, n);
        data.WriteChannelFromFloats(kShaderChannelTexCoord0, 2, values.data());
        if (data.HasChannel(kShaderChannelTexCoord1))
        {
            // The second set starts after the n * 2 floats of the first.
            m_UV.Unpack(values.data(), 2, 8, n * 2, n);
            data.WriteChannelFromFloats(kShaderChannelTexCoord1, 2, values.data());
        }
    }

    // At least one whole matrix is needed before poses[0] may be touched. The division drops an
    // incomplete last matrix: 40 floats give 2 poses. With fewer than 16 the mesh keeps the poses
    // it has.
    if (m_BindPoses.m_NumItems >= 16)
    {
        std::vector<Matrix4x4f>& poses = mesh.GetBindPoses();
        poses.resize(m_BindPoses.m_NumItems / 16);
        m_BindPoses.Unpack(poses[0].GetPtr(), 16, sizeof(Matrix4x4f), 0, int64_t(poses.size()));
    }

    if (m_Normals.m_NumItems >= 2)
    {
        // Check has already made sure that pairs and signs exist for all n vertices; values is
        // resized by the call.
        UnpackDirections(m_Normals, m_NormalSigns, 3, n, values);
        data.WriteChannelFromFloats(kShaderChannelNormal, 3, values.data());
    }
    if (m_Tangents.m_NumItems >= 2)
    {
        UnpackDirections(m_Tangents, m_TangentSigns, 4, n, values);
        data.WriteChannelFromFloats(kShaderChannelTangent, 4, values.data());
    }

    const StrideIterator<Color32> colors = data.MakeColorIterator(kShaderChannelColor);
    if (colors.pointer)
    {
        for (uint32_t v = 0; v < n; ++v)
        {
            // Check guarantees at least n colours whenever there are some, so v stays in range.
            const uint32_t packed = m_Colors.Get(v);
            std::memcpy(&colors[v], &packed, 4);
        }
    }
    return true;
}

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    // Reading and writing visit the fields in this same order, so moving or renaming one alters
    // the stored form of the record.
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
}

// Transfer is defined only in this source file, so a further transfer type needs an instantiation
// here to link.
template void CompressedMesh::Transfer(StreamWriteTransfer&);
template void CompressedMesh::Transfer(StreamReadTransfer&);
template void CompressedMesh::Transfer(PPtrRemapTransfer&);
template void CompressedMesh::Transfer(TypeTreeTransfer&);
