/*
 * Drives meshes through changes of sub-mesh count, clears, bounds updates and a transformed copy,
 * then checks the counts, channels, boxes and offsets left behind. Most cases are rows of a table:
 * a starting mesh, a lambda that acts on it and the expected state, all run by one loop. The loop
 * builds a mesh from the fixture for each row and destroys it before the next. The tests after it
 * look at the box of a single sub-mesh and at the vertex contents of a copy.
 */
#include "Runtime/Meshes/Tests/ChannelBit.h"
#include "Runtime/Meshes/Tests/MeshTestFixture.h"

#include "Runtime/Core/Math/Vector2f.h"
#include "Runtime/Core/Math/Vector4f.h"

#include <functional>

namespace
{

struct LifecycleCase
{
    const char* name;
    // Extra channels only: the quad has positions in any case, so 0 means positions alone.
    uint32_t quadChannels;        // the quad the case starts from; ~0u: a new mesh
    std::function<void(Mesh&)> act;
    // This field and those below it are the state expected once act has run.
    uint32_t subMeshes;
    uint32_t vertices;
    uint32_t indices;
    uint32_t channels;
    Vector3f center;
    Vector3f extent;
    uint32_t lastFirstByte;       // firstByte of the last sub-mesh
};

const Vector3f kZero(0, 0, 0);
const Vector3f kHalf(0.5f, 0.5f, 0);
// Compared for equality before the value is used as a mask, so it never reaches NewQuad as a set
// of channels.
constexpr uint32_t kNew = ~0u;
constexpr uint32_t kNormalUv = Bit(kShaderChannelNormal) | Bit(kShaderChannelTexCoord0);

// Both clear rows expect the quad's box although no vertices remain: Clear does not reset the
// bounds. An added sub-mesh starts where the index data ends, so growing the quad puts the last
// one at 6 indices x 2 bytes = 12.
const LifecycleCase kLifecycleCases[] = {
    {"new mesh", kNew, [](Mesh&) {}, 1, 0, 0, 0, kZero, kZero, 0},
    {"quad", 0, [](Mesh&) {}, 1, 4, 6, Bit(0), kHalf, kHalf, 0},
    {"sub-mesh count 0", 0, [](Mesh& m) { m.SetSubMeshCount(0, false); }, 0, 4, 0, Bit(0), kHalf, kHalf, 0},
    {"0 then 2 sub-meshes start at the end of the buffer", 0,
     [](Mesh& m) {
         // Dropping to 0 sub-meshes also empties the index buffer, so its end, where the two new
         // ones start, is byte 0.
         m.SetSubMeshCount(0, false);
         m.SetSubMeshCount(2, true);
     },
     2, 4, 0, Bit(0), kHalf, kHalf, 0},
    {"growing adds empty sub-meshes after the indices", 0, [](Mesh& m) { m.SetSubMeshCount(3, false); }, 3, 4, 6,
     Bit(0), kHalf, kHalf, 12},
    {"shrinking cuts the buffer at the first dropped sub-mesh", 0,
     [](Mesh& m) {
         // The second sub-mesh starts at byte 12 and gets three indices, making nine in all. Going
         // back to one sub-mesh cuts the buffer at byte 12, which leaves six.
         m.SetSubMeshCount(2, false);
         const int32_t more[3] = {1, 2, 3};
         m.SetTriangles(more, 3, 1, kPrimitiveTriangles);
         m.SetSubMeshCount(1, false);
     },
     1, 4, 6, Bit(0), kHalf, kHalf, 0},
    {"clear keeping the layout", kNormalUv, [](Mesh& m) { m.Clear(true); }, 1, 0, 0, Bit(0) | kNormalUv, kHalf, kHalf,
     0},
    {"clear dropping the layout", kNormalUv, [](Mesh& m) { m.Clear(false); }, 1, 0, 0, 0, kHalf, kHalf, 0},
    {"blend shapes widen the mesh box", 0,
     [](Mesh& m) {
         // The shape data is written straight into the mesh, so RecalculateBounds has to follow.
         // Vertex 2 can rise from z 0 to 4, giving a centre and an extent of 2 in z.
         BlendShapeData& shapes = m.GetBlendShapeData();
         shapes.vertices.push_back({Vector3f(0, 0, 4), kZero, kZero, 2});
         shapes.shapes.push_back({0, 1, false, false});
         shapes.fullWeights.push_back(100);
         m.RecalculateBounds();
     },
     1, 4, 6, Bit(0), Vector3f(0.5f, 0.5f, 2), Vector3f(0.5f, 0.5f, 2), 0},
};

TEST_F(MeshTest, LifecycleCases)
{
    for (const LifecycleCase& c : kLifecycleCases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = c.quadChannels == kNew ? NewMesh() : NewQuad(c.quadChannels);
        c.act(*mesh);
        EXPECT_EQ(mesh->GetSubMeshCount(), c.subMeshes);
        EXPECT_EQ(mesh->GetVertexCount(), c.vertices);
        EXPECT_EQ(mesh->GetTotalIndexCount(), c.indices);
        EXPECT_EQ(mesh->GetAvailableChannels(), c.channels);
        EXPECT_EQ(mesh->GetBounds().m_Center, c.center);
        EXPECT_EQ(mesh->GetBounds().m_Extent, c.extent);
        // With no sub-meshes there is no last one, and the unsigned index would wrap around.
        if (c.subMeshes > 0)
        {
            const SubMesh& last = mesh->GetSubMesh(c.subMeshes - 1);
            EXPECT_EQ(last.firstByte, c.lastFirstByte);
            // Picks the rows whose last sub-mesh must be empty; the plain quad, with one sub-mesh
            // and six indices, is left out.
            if (c.subMeshes > 1 || c.indices == 0)
            {
                // Cleared and added sub-meshes are empty with zero boxes.
                EXPECT_EQ(last.indexCount, 0u);
                EXPECT_EQ(last.localAABB.m_Extent, kZero);
            }
        }
        // Empty sub-meshes have no index pointer; nothing points outside.
        for (uint32_t s = 0; s < mesh->GetSubMeshCount(); ++s)
        {
            // Applies only when the whole index buffer is empty; empty sub-meshes beside stored
            // indices are passed over.
            if (mesh->GetSubMesh(s).indexCount == 0 && mesh->GetTotalIndexCount() == 0)
            {
                EXPECT_EQ(mesh->GetSubMeshIndexPointer(s), nullptr);
            }
        }
        Destroy(mesh);
    }
}

// Adds one shape vertex without a frame or weight. That is enough to widen the mesh box in z from
// 0 to 4, while the sub-mesh box stays that of the undeformed quad.
TEST_F(MeshTest, SubMeshBoxesIgnoreBlendShapes)
{
    Mesh* mesh = NewQuad(0);
    mesh->GetBlendShapeData().vertices.push_back({Vector3f(0, 0, 4), kZero, kZero, 2});
    mesh->RecalculateBounds();
    EXPECT_EQ(mesh->GetSubMesh(0).localAABB.m_Extent, kHalf);
    EXPECT_EQ(mesh->GetBounds().m_Extent.z, 2.0f);
}

TEST_F(MeshTest, CopyTransformedMovesPointsAndNormalisesNormals)
{
    Mesh* source = NewQuad(Bit(kShaderChannelNormal) | Bit(kShaderChannelTangent) | Bit(kShaderChannelColor) |
                           Bit(kShaderChannelTexCoord0));
    Matrix4x4f matrix;
    // z stretched so far that a normal along z shrinks below 1e-5.
    matrix.SetScale(Vector3f(2, 1, 1e6f));
    // Translation along x: vertex 1 at (1, 0, 0) goes to 1 x 2 + 10 = 12.
    matrix.Get(0, 3) = 10;
    Mesh* copy = NewMesh();
    copy->CopyTransformed(*source, matrix);
    ASSERT_EQ(copy->GetVertexCount(), 4u);
    EXPECT_EQ(copy->GetAvailableChannels(), source->GetAvailableChannels());
    const VertexData& data = copy->GetVertexData();
    EXPECT_EQ(data.MakeVector3Iterator(kShaderChannelVertex)[1], Vector3f(12, 0, 0));
    // The normal (0, 0, 1) becomes (0, 0, 1e-6), too short to normalise, and the result is the
    // zero vector.
    EXPECT_EQ(data.MakeVector3Iterator(kShaderChannelNormal)[0], Vector3f(0, 0, 0));
    // (0.6, 0.8, 0) by the inverse transpose diag(1/2, 1, 1e-6): (0.3, 0.8, 0) normalised.
    const Vector3f n = data.MakeVector3Iterator(kShaderChannelNormal)[2];
    const float length = std::sqrt(0.3f * 0.3f + 0.8f * 0.8f);
    EXPECT_NEAR(n.x, 0.3f / length, 1e-6f);
    EXPECT_NEAR(n.y, 0.8f / length, 1e-6f);
    // The sign in w is carried over unchanged; vertex 1 of the quad has -1.
    EXPECT_EQ(data.MakeVector4Iterator(kShaderChannelTangent)[1].w, -1.0f);
    EXPECT_EQ(data.MakeColorIterator(kShaderChannelColor)[1].g, 255);
    EXPECT_EQ(data.MakeVector2Iterator(kShaderChannelTexCoord0)[2], Vector2f(1, 1));
    EXPECT_EQ(copy->GetIndexBuffer(), source->GetIndexBuffer());
    // The box is copied, not transformed.
    EXPECT_EQ(copy->GetBounds().m_Center, source->GetBounds().m_Center);
}
} // namespace
