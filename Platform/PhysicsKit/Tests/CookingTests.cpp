// Cooking and reading cooked meshes: what goes in comes out, hulls, and
// readers that refuse every damaged stream.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

namespace KitTest
{
namespace
{
using Cooking = KitFixture;

// A corner of the unit cube, with volume 1/6, which the hull test relies on.
const std::vector<Vec3> kTetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Wound so that the normals point outwards: 0-2-1 lies in the plane z 0 and faces -z.
const std::vector<uint32_t> kTetrahedronFaces = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};

TEST_F(Cooking, TriangleMeshesComeBackAsCookedWith16BitIndicesAndFlippedWinding)
{
    TriangleMesh* mesh = CookTriangles(kTetrahedron, kTetrahedronFaces);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbVertices(), 4u);
    ASSERT_EQ(mesh->getNbTriangles(), 4u);
    // The order of the faces and of the corners within them must survive cooking; 12 is four
    // triangles of three.
    EXPECT_EQ(std::vector<uint32_t>(mesh->getTriangles(), mesh->getTriangles() + 12), kTetrahedronFaces);
    EXPECT_EQ(mesh->getVertices()[3].z, 1.0f);

    const uint16_t shortFaces[] = {0, 1, 2, 7, 7, 7, 0, 2, 3, 7, 7, 7}; // stride 12 bytes: three indices and padding
    TriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = kTetrahedron.data();
    desc.triangles = shortFaces;
    // Each row holds six 16-bit values. The 7s are out of range for four vertices, so reading the
    // padding as indices would not give the faces expected below.
    desc.triangleStrideBytes = 12;
    desc.flags = k16BitIndices | kFlipNormals;
    BufferStream stream;
    ASSERT_TRUE(cookTriangleMesh(desc, stream, &m_Output));
    TriangleMesh* flipped = m_Sdk->createTriangleMesh(stream);
    ASSERT_NE(flipped, nullptr);
    // Flipping swaps the last two corners of each face: 0-1-2 becomes 0-2-1, and 0-2-3 becomes
    // 0-3-2.
    EXPECT_EQ(std::vector<uint32_t>(flipped->getTriangles(), flipped->getTriangles() + 6),
              (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 2u);
}

TEST_F(Cooking, BadDescriptionsAndFlatHullsAreNotCooked)
{
    BufferStream stream;
    TriangleMeshDesc outOfRange;
    const uint32_t faces[] = {0, 1, 9};
    outOfRange.numVertices = 4;
    outOfRange.numTriangles = 1;
    outOfRange.points = kTetrahedron.data();
    outOfRange.triangles = faces;
    EXPECT_FALSE(cookTriangleMesh(outOfRange, stream, &m_Output));
    // All five points have y 0, so they enclose no volume.
    const std::vector<Vec3> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0.5f, 0, 0.5f}};
    ConvexMeshDesc hull;
    hull.numVertices = uint32_t(flat.size());
    hull.points = flat.data();
    EXPECT_FALSE(cookConvexMesh(hull, stream, &m_Output));
    // Both failed calls were given this stream, and neither may leave a partial mesh in it.
    EXPECT_TRUE(stream.bytes.empty());
    EXPECT_EQ(m_Output.codes, (std::vector<ErrorCode>{ErrorCode::kCookingFailed, ErrorCode::kCookingFailed}));
}

TEST_F(Cooking, ReadersRefuseEveryTruncationCorruptionAndTheOtherKind)
{
    TriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 4;
    desc.points = kTetrahedron.data();
    desc.triangles = kTetrahedronFaces.data();
    BufferStream whole;
    ASSERT_TRUE(cookTriangleMesh(desc, whole, nullptr));
    // Covers every proper prefix, from the empty stream to one byte short of the whole.
    for (size_t length = 0; length < whole.bytes.size(); ++length)
    {
        BufferStream cut;
        cut.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + long(length));
        EXPECT_EQ(m_Sdk->createTriangleMesh(cut), nullptr) << "length " << length;
    }
    for (size_t at = 0; at < whole.bytes.size(); ++at)
    {
        BufferStream damaged = whole;
        // XOR with a nonzero mask changes the byte whatever its value, so no round tests an
        // undamaged stream.
        damaged.bytes[at] ^= 0x10;
        EXPECT_EQ(m_Sdk->createTriangleMesh(damaged), nullptr) << "byte " << at;
    }
    BufferStream other = whole;
    EXPECT_EQ(m_Sdk->createConvexMesh(other), nullptr);
    EXPECT_EQ(m_Sdk->getNbTriangleMeshes(), 0u);
    // For N bytes there are N cuts, N damaged copies and one stream of the wrong kind, each
    // reported once. Cooking was given no output, so it adds nothing.
    EXPECT_EQ(m_Output.codes.size(), whole.bytes.size() * 2 + 1);
    for (ErrorCode code : m_Output.codes)
        EXPECT_EQ(code, ErrorCode::kBadStream);
}

TEST_F(Cooking, AMeshReleasedWhileShapesUseItGoesWithTheLastShape)
{
    ConvexMesh* hull = CookHull(kTetrahedron);
    ASSERT_NE(hull, nullptr);
    EXPECT_NEAR(hull->getVolume(), 1.0f / 6, 1e-6f);
    ConvexShapeDesc desc;
    desc.meshData = hull;
    Actor* a = StaticShape(desc);
    Actor* b = StaticShape(desc);
    EXPECT_EQ(hull->getReferenceCount(), 2u);
    // Gives up the caller's hold while two shapes still use the mesh. It stays counted until the
    // second actor goes, after which hull must not be used.
    m_Sdk->releaseConvexMesh(*hull);
    EXPECT_EQ(m_Sdk->getNbConvexMeshes(), 1u);
    m_Scene->releaseActor(*a);
    EXPECT_EQ(m_Sdk->getNbConvexMeshes(), 1u);
    m_Scene->releaseActor(*b);
    EXPECT_EQ(m_Sdk->getNbConvexMeshes(), 0u);
}
} // namespace
} // namespace KitTest
