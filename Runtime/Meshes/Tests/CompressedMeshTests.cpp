/*
 * Compresses small quads into records, checks the packed item counts, and decompresses into fresh
 * meshes to compare the result with the source. Allowed errors are worked out from the bit counts
 * of the level under test, while colours, indices and signs must match exactly. Other tests build
 * a record by hand or damage a good one, to pin down what decompression does with data that
 * compression would not write. Decompress reports a refusal through its return value and a reason
 * string, so tests check both.
 */
#include "Runtime/Meshes/Tests/ChannelBit.h"
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Meshes/CompressedMesh.h"

#include "Runtime/Core/Math/Color32.h"
#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"
#include "Runtime/Core/Testing/ConsoleCapture.h"

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kEveryChannel = kShaderChannelMaskAll;

// Unpack writes m_NumItems values through a bare pointer, so the vector must have its full size
// before the call.
std::vector<uint32_t> Items(const PackedBitVectorInt& packed)
{
    std::vector<uint32_t> values(packed.m_NumItems);
    packed.Unpack(values.data());
    return values;
}

// Quantisation step of bits over range.
float Step(float range, int bits) { return range / float((1u << bits) - 1); }

TEST_F(MeshTest, CompressedRoundTripsAtEveryLevelWithinPrecision)
{
    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        CompressedMesh::LevelBits bits;
        // The level's own bit counts drive the tolerances below, so a change to the level table
        // needs no change here.
        ASSERT_TRUE(CompressedMesh::GetLevelBits(level, bits));
        Mesh* source = NewQuad(kEveryChannel);
        // One full-weight bone per vertex, with an index other than 0, so that a skin decoded as
        // zeros would be noticed.
        source->GetSkin().assign(4, BoneInfluence{{1, 0, 0, 0}, {2, 0, 0, 0}});
        CompressedMesh record;
        record.Compress(*source, level);
        EXPECT_EQ(record.m_UV.m_NumItems, 16u); // both sets: 4n
        EXPECT_EQ(record.m_BindPoses.m_NumItems, 0u);

        // A fresh mesh has nothing of the source in it, so whatever matches below came through the
        // record.
        Mesh* copy = NewMesh();
        const char* why = nullptr;
        ASSERT_TRUE(record.Decompress(*copy, why)) << why;
        ASSERT_EQ(copy->GetVertexCount(), 4u);
        EXPECT_EQ(copy->GetAvailableChannels(), kEveryChannel);
        EXPECT_EQ(copy->GetIndexBuffer(), source->GetIndexBuffer());
        const VertexData& a = source->GetVertexData();
        const VertexData& b = copy->GetVertexData();
        // Positions span 1; uvs 1 (adjustment adds 0 bits); directions span at most 2.
        const float positionStep = Step(1, bits.positions);
        const float uvStep = Step(1, bits.uvs);
        // Components run from -1 to 1, a range of 2; the extra factor leaves room for two steps of
        // error.
        const float directionStep = Step(2, bits.normals) * 2;
        for (uint32_t v = 0; v < 4; ++v)
        {
            SCOPED_TRACE(v);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(b.MakeVector3Iterator(0)[v].GetPtr()[i], a.MakeVector3Iterator(0)[v].GetPtr()[i], positionStep);
            for (int set = 0; set < 2; ++set)
            {
                const Vector2f got = b.MakeVector2Iterator(kShaderChannelTexCoord0 + set)[v];
                const Vector2f want = a.MakeVector2Iterator(kShaderChannelTexCoord0 + set)[v];
                EXPECT_NEAR(got.x, want.x, uvStep);
                EXPECT_NEAR(got.y, want.y, uvStep);
            }
            const Vector3f n = b.MakeVector3Iterator(kShaderChannelNormal)[v];
            const Vector3f wantN = a.MakeVector3Iterator(kShaderChannelNormal)[v];
            EXPECT_NEAR(n.x, wantN.x, directionStep);
            EXPECT_NEAR(n.y, wantN.y, directionStep);
            // Where x and y nearly fill the unit circle, a small error in them grows under the
            // square root: a sum of squares off by 0.01 near 1 moves z by about 0.1. That is why z
            // gets a much wider tolerance.
            EXPECT_NEAR(n.z, wantN.z, 0.3f); // z is rebuilt from x and y
            // A z of exactly 0 is stored as not positive, so it comes back with its sign bit set.
            // Comparing with signbit instead of < 0 also covers negative zero.
            EXPECT_EQ(std::signbit(n.z), wantN.z <= 0) << "the sign bit says z > 0";
            const Vector4f t = b.MakeVector4Iterator(kShaderChannelTangent)[v];
            // The handedness in w must be exact, since a small error there has no meaning as a
            // tolerance.
            EXPECT_EQ(t.w, a.MakeVector4Iterator(kShaderChannelTangent)[v].w);
            const Color32 c = b.MakeColorIterator(kShaderChannelColor)[v];
            const Color32 wantC = a.MakeColorIterator(kShaderChannelColor)[v];
            EXPECT_EQ(c.AsUInt32(), wantC.AsUInt32());
            ASSERT_EQ(copy->GetSkin().size(), 4u);
            EXPECT_EQ(copy->GetSkin()[v].weight[0], 1.0f);
            EXPECT_EQ(copy->GetSkin()[v].boneIndex[0], 2);
        }
        Destroy(copy);
        Destroy(source);
    }
}

// One influence applied to all the vertices, the items it should pack to for a single vertex, and
// what decoding should give back.
struct SkinCase
{
    const char* name;
    BoneInfluence influence;
    std::vector<uint32_t> weights;
    std::vector<uint32_t> bones;
    BoneInfluence decoded;
};

// Weights are cut down to whole 31sts and the last one needed takes what is left, so the sum stays
// 31. For two halves, 0.5 * 31 = 15.5 is stored as 15 and the second becomes 31 - 15 = 16. Storage
// stops once the sum reaches 31, so one full weight keeps one bone and indices 6, 7 and 8 decode
// as 0. With four quarters, 7.75 becomes 7 three times; the fourth weight, 31 - 21 = 10, is not
// stored, but its bone index is.
const SkinCase kSkins[] = {
    {"one bone", {{1, 0, 0, 0}, {5, 6, 7, 8}}, {31}, {5}, {{1, 0, 0, 0}, {5, 0, 0, 0}}},
    {"two halves, the last takes the rest", {{0.5f, 0.5f, 0, 0}, {1, 2, 0, 0}}, {15, 16}, {1, 2},
     {{15.0f / 31, 16.0f / 31, 0, 0}, {1, 2, 0, 0}}},
    {"four quarters, the fourth implied", {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 2, 3, 4}}, {7, 7, 7}, {1, 2, 3, 4},
     {{7.0f / 31, 7.0f / 31, 7.0f / 31, 10.0f / 31}, {1, 2, 3, 4}}},
};

TEST_F(MeshTest, SkinWeightsAreStoredInThirtyFirsts)
{
    for (const SkinCase& c : kSkins)
    {
        SCOPED_TRACE(c.name);
        Mesh* source = NewQuad(0);
        source->GetSkin().assign(4, c.influence);
        CompressedMesh record;
        record.Compress(*source, 2);
        std::vector<uint32_t> weights, bones;
        // The packed arrays run on from vertex to vertex without padding, so the expected items
        // are the single-vertex lists repeated four times.
        for (int v = 0; v < 4; ++v)
        {
            weights.insert(weights.end(), c.weights.begin(), c.weights.end());
            bones.insert(bones.end(), c.bones.begin(), c.bones.end());
        }
        EXPECT_EQ(Items(record.m_Weights), weights);
        EXPECT_EQ(Items(record.m_BoneIndices), bones);
        Mesh* copy = NewMesh();
        const char* why = nullptr;
        ASSERT_TRUE(record.Decompress(*copy, why)) << why;
        ASSERT_EQ(copy->GetSkin().size(), 4u);
        for (int v = 0; v < 4; ++v)
        {
            for (int i = 0; i < 4; ++i)
            {
                // Dividing the stored integers by 31 reproduces the expected fractions, so no
                // quantisation tolerance is needed here.
                EXPECT_FLOAT_EQ(copy->GetSkin()[v].weight[i], c.decoded.weight[i]) << v << ", " << i;
                EXPECT_EQ(copy->GetSkin()[v].boneIndex[i], c.decoded.boneIndex[i]) << v << ", " << i;
            }
        }
        Destroy(copy);
        Destroy(source);
    }
}

TEST_F(MeshTest, CompressionDropsAMissingFirstUvSetWithAnError)
{
    // A second set without a first has no place in the record, so it is dropped with an error
    // while the positions are still packed: 4 vertices * 3 = 12 items.
    Mesh* source = NewQuad(Bit(kShaderChannelTexCoord1));
    ConsoleCapture console;
    CompressedMesh record;
    record.Compress(*source, 1);
    EXPECT_TRUE(console.Contains("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 "
                                 "channel. UVs will be dropped."));
    EXPECT_EQ(record.m_UV.m_NumItems, 0u);
    EXPECT_EQ(record.m_Vertices.m_NumItems, 12u);
    // One set only: 2n items, and the copy has no second set.
    Mesh* single = NewQuad(Bit(kShaderChannelTexCoord0));
    CompressedMesh singleRecord;
    singleRecord.Compress(*single, 3);
    EXPECT_EQ(singleRecord.m_UV.m_NumItems, 8u);
    Mesh* copy = NewMesh();
    const char* why = nullptr;
    ASSERT_TRUE(singleRecord.Decompress(*copy, why));
    EXPECT_EQ(copy->GetAvailableChannels(), Bit(kShaderChannelVertex) | Bit(kShaderChannelTexCoord0));
}

// Channels without vertices: nothing to pack, and no storage to read into.
TEST_F(MeshTest, AMeshWithoutVerticesCompressesEmpty)
{
    Mesh* mesh = NewQuad(kEveryChannel);
    // Clear(true) keeps the channel mask but leaves no vertices, so a check of the mask alone
    // would go on to read data that is not there.
    mesh->Clear(true);
    ASSERT_EQ(mesh->GetAvailableChannels(), kEveryChannel);
    CompressedMesh record;
    record.Compress(*mesh, 1);
    EXPECT_EQ(record.m_Vertices.m_NumItems, 0u);
    EXPECT_EQ(record.m_UV.m_NumItems, 0u);
}

// With x = y = 0.9 the squares add up to 1.62, more than a unit normal allows, so no real z
// exists. Decoding sets z to 0 and scales x and y back to unit length: 0.9 / sqrt(1.62) = 0.7071.
TEST_F(MeshTest, NormalsOutsideTheUnitCircleDecodeFlat)
{
    CompressedMesh record;
    const float positions[3] = {0, 0, 0};
    record.m_Vertices.Pack(positions, 3, 12, 1, 10, false);
    const float xy[2] = {0.9f, 0.9f};
    record.m_Normals.Pack(xy, 2, 8, 1, 8, false);
    // The sign bit says positive, and z must still come out as 0.
    const uint32_t sign = 1;
    record.m_NormalSigns.Pack(&sign, 1);
    Mesh* mesh = NewMesh();
    const char* why = nullptr;
    ASSERT_TRUE(record.Decompress(*mesh, why)) << why;
    const Vector3f n = mesh->GetVertexData().MakeVector3Iterator(kShaderChannelNormal)[0];
    EXPECT_NEAR(n.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(n.z, 0.0f);
}

// Records whose arrays disagree are refused before anything is written.
TEST_F(MeshTest, InconsistentRecordsAreRefused)
{
    // Each entry breaks one array of an otherwise good record, so a refusal can be traced to that
    // one check. The source has 4 vertices with both uv sets and two bones each: 16 uv items, 4
    // normal signs and 8 bone indices would be consistent.
    const struct
    {
        const char* name;
        void (*damage)(CompressedMesh&);
    } kDamage[] = {
        {"uvs for fewer vertices", [](CompressedMesh& r) { r.m_UV.m_NumItems = 2; }},
        {"short normal signs", [](CompressedMesh& r) { r.m_NormalSigns.m_NumItems = 1; }},
        {"short tangent signs", [](CompressedMesh& r) { r.m_TangentSigns.m_NumItems = 4; }},
        {"too few bone indices", [](CompressedMesh& r) { r.m_BoneIndices.m_NumItems = 2; }},
        {"item count beyond the data", [](CompressedMesh& r) { r.m_Colors.m_NumItems = 1000; }},
        {"bit size above 32", [](CompressedMesh& r) { r.m_Vertices.m_BitSize = 33; }},
        {"millions of 0-bit indices", [](CompressedMesh& r) {
             // 3 << 20 is a multiple of 3 and zero-bit items need no bytes, so neither a triangle
             // check nor a data-length check would stop this count.
             r.m_Triangles.m_BitSize = 0;
             r.m_Triangles.m_NumItems = 3u << 20;
         }},
    };
    Mesh* source = NewQuad(kEveryChannel);
    // Two equal weights per vertex make the number of bone indices depend on the weights, which
    // the bone index entry relies on.
    source->GetSkin().assign(4, BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}});
    for (const auto& c : kDamage)
    {
        SCOPED_TRACE(c.name);
        // Compressed anew for each entry, so one kind of damage does not carry over into the next.
        CompressedMesh record;
        record.Compress(*source, 2);
        c.damage(record);
        Mesh* target = NewMesh();
        const char* why = nullptr;
        EXPECT_FALSE(record.Decompress(*target, why));
        EXPECT_NE(why, nullptr);
        // The target must still be empty: a refusal after a partial write would leave a mesh with
        // mismatched data.
        EXPECT_EQ(target->GetVertexCount(), 0u);
        Destroy(target);
    }
}
} // namespace
