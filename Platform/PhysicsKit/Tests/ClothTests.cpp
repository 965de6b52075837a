// The kit's cloth: cooking, the receive buffers, settling, resting on a
// shape, tearing with parent indices, attachments, pressure, sleep and the
// limits of skinned cloth.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include "Platform/PhysicsKit/Cloth.h"

#include <cmath>

namespace KitTest
{
namespace
{
// An n × n grid of vertices spaced 1/(n-1) over a unit square in the XZ
// plane, centred on the origin; two triangles per cell.
struct Grid
{
    // Points are stored row by row, so vertex (x, z) has index z * n + x. With n = 10, vertices 0
    // to 9 are the row at z = -size/2 and 90 to 99 the row opposite. n must be at least 2, since
    // the spacing divides by n - 1.
    explicit Grid(int n, float size = 1.0f)
    {
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                points.push_back(Vec3{size * (float(x) / float(n - 1) - 0.5f), 0, size * (float(z) / float(n - 1) - 0.5f)});
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x)
            {
                // a and b are neighbours in one row, c and d the vertices below them in the next.
                // For n = 3, x = 0, z = 1 they are 3, 4, 6, 7, giving triangles 3 6 4 and 4 6 7,
                // both wound to face +Y. Indices are 16-bit, so n must not exceed 256.
                const uint16_t a = uint16_t(z * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
    std::vector<Vec3> points;
    std::vector<uint16_t> triangles;
};

// A closed box surface (8 corners, 12 outward triangles).
Grid ClosedBox()
{
    // Grid has no default constructor, so a 2 × 2 one is built and emptied to get the two vectors.
    Grid box(2);
    box.points.clear();
    box.triangles.clear();
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: corner 0 is all negative, 7 all
    // positive, and 5 is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        box.points.push_back(Vec3{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    // Two triangles per face, in the order -Z, +Z, -Y, +Y, -X, +X. The indices depend on the
    // corner numbering above, so change both together.
    box.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return box;
}

class ClothKit : public KitFixture
{
protected:
    // Runs before the buffers and the base fixture are destroyed, so the scene and the memory the
    // cloth was given still exist. A test that releases its cloth itself must set m_Cloth to null,
    // or it would be released twice.
    ~ClothKit() override
    {
        if (m_Cloth)
            m_Scene->releaseCloth(*m_Cloth);
    }

    // Takes the grid through the real path: cook into a memory stream, then create the mesh from
    // that stream. Returns null when cooking refuses the description; the error code then lands in
    // m_Output.
    ClothMesh* Cook(const Grid& grid, bool tearable)
    {
        ClothMeshDesc desc;
        desc.numVertices = uint32_t(grid.points.size());
        desc.numTriangles = uint32_t(grid.triangles.size() / 3);
        desc.points = grid.points.data();
        desc.triangles = grid.triangles.data();
        // Three 16-bit indices per triangle; must agree with the 16-bit flag below.
        desc.triangleStrideBytes = 6;
        desc.flags = kClothMesh16BitIndices | (tearable ? uint32_t(kClothMeshTearable) : 0u);
        BufferStream stream;
        if (!cookClothMesh(desc, stream, &m_Output))
            return nullptr;
        return m_Sdk->createClothMesh(stream);
    }

    // A cloth of the grid with receive buffers of growth × its sizes.
    Cloth* Make(const Grid& grid, ClothDesc desc, int growth = 1, bool tearable = false)
    {
        // desc is a copy, so the mesh and buffer pointers set here don't reach the caller, who can
        // change one field and pass it again.
        desc.clothMesh = Cook(grid, tearable);
        if (!desc.clothMesh)
            return nullptr;
        // Assigning may move the memory, so an earlier cloth must be released before Make runs
        // again. A growth of 1 leaves no room for vertices added by tearing; a 10 × 10 grid with
        // growth 2 has 200 slots.
        m_Positions.assign(grid.points.size() * size_t(growth), Vec3{});
        m_Normals.assign(m_Positions.size(), Vec3{});
        m_Indices.assign(grid.triangles.size() * size_t(growth), 0);
        m_Parents.assign(m_Positions.size(), 0);
        desc.meshData.verticesPosBegin = m_Positions.data();
        desc.meshData.verticesNormalBegin = m_Normals.data();
        desc.meshData.maxVertices = uint32_t(m_Positions.size());
        // The counts are reported through pointers into the fixture, so tests read them after Step
        // without asking the cloth.
        desc.meshData.numVerticesPtr = &m_VertexCount;
        desc.meshData.indicesBegin = m_Indices.data();
        desc.meshData.indicesByteStride = 2;
        desc.meshData.maxIndices = uint32_t(m_Indices.size());
        desc.meshData.numIndicesPtr = &m_IndexCount;
        desc.meshData.parentIndicesBegin = m_Parents.data();
        desc.meshData.parentIndicesByteStride = 2;
        desc.meshData.maxParentIndices = uint32_t(m_Parents.size());
        desc.meshData.numParentIndicesPtr = &m_ParentCount;
        desc.meshData.flags = kMeshData16BitIndices;
        // Stays null when the scene refuses the descriptor, and the destructor then has nothing to
        // release.
        m_Cloth = m_Scene->createCloth(desc);
        return m_Cloth;
    }

    // Looks only at the vertices reported as written. With none written it returns 1e30, so a
    // check that the cloth hangs below some height fails instead of passing on zeroed buffers.
    float LowestY() const
    {
        float low = 1e30f;
        for (uint32_t i = 0; i < m_VertexCount; ++i)
            low = std::min(low, m_Positions[i].y);
        return low;
    }

    Cloth* m_Cloth = nullptr;
    // Receive buffers whose addresses the cloth is given: don't resize them while it lives.
    std::vector<Vec3> m_Positions, m_Normals;
    std::vector<uint16_t> m_Indices, m_Parents;
    uint32_t m_VertexCount = 0, m_IndexCount = 0, m_ParentCount = 0;
};

TEST_F(ClothKit, CookingChecksTheDescriptionAndTheStream)
{
    Grid grid(3);
    ClothMesh* mesh = Cook(grid, true);
    ASSERT_NE(mesh, nullptr);
    // 3 × 3 vertices, and 2 × 2 cells of two triangles each.
    EXPECT_EQ(mesh->getNbVertices(), 9u);
    EXPECT_EQ(mesh->getNbTriangles(), 8u);
    EXPECT_TRUE(mesh->isTearable());
    EXPECT_FALSE(Cook(grid, false)->isTearable());

    grid.triangles[4] = 9;  // out of range
    EXPECT_EQ(Cook(grid, false), nullptr);
    EXPECT_EQ(m_Output.codes.back(), ErrorCode::kCookingFailed);

    // A triangle mesh record is not a cloth mesh; a cut record is nothing.
    BufferStream triangles;
    TriangleMeshDesc desc;
    Grid good(2);
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.points = good.points.data();
    desc.triangles = good.triangles.data();
    desc.triangleStrideBytes = 6;
    desc.flags = k16BitIndices;
    ASSERT_TRUE(cookTriangleMesh(desc, triangles, &m_Output));
    EXPECT_EQ(m_Sdk->createClothMesh(triangles), nullptr);
    EXPECT_EQ(m_Output.codes.back(), ErrorCode::kBadStream);
    ClothMeshDesc cloth;
    cloth.numVertices = 4;
    cloth.numTriangles = 2;
    cloth.points = good.points.data();
    cloth.triangles = good.triangles.data();
    cloth.triangleStrideBytes = 6;
    cloth.flags = kClothMesh16BitIndices;
    BufferStream whole;
    ASSERT_TRUE(cookClothMesh(cloth, whole, &m_Output));
    // Cuts at 0, 7, 14 and so on, always short of the full record. Since 7 is odd, the cuts also
    // fall inside multi-byte values, not just between them.
    for (size_t cut = 0; cut < whole.bytes.size(); cut += 7)
    {
        BufferStream part;
        part.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + std::ptrdiff_t(cut));
        EXPECT_EQ(m_Sdk->createClothMesh(part), nullptr) << cut;
    }
}

// Each bad value is put back to a good one before the next is tried, so each refusal has a single
// cause.
TEST_F(ClothKit, InvalidDescriptorsAreRefused)
{
    Grid grid(3);
    ClothDesc desc;
    desc.thickness = 0;
    EXPECT_EQ(Make(grid, desc), nullptr);
    desc.thickness = 0.1f;
    desc.stretchingStiffness = 1.5f;
    EXPECT_EQ(Make(grid, desc), nullptr);
    desc.stretchingStiffness = 1;
    desc.tearFactor = 1;
    EXPECT_EQ(Make(grid, desc), nullptr);
    EXPECT_EQ(m_Output.codes.back(), ErrorCode::kInvalidParameter);
    EXPECT_EQ(m_Scene->getNbCloths(), 0u);
}

TEST_F(ClothKit, GridPinnedAtTwoCornersSagsAndSettles)
{
    Grid grid(10);
    ClothDesc desc;
    desc.thickness = 0.02f;
    desc.flags |= kClothBending | kClothDamping;
    desc.dampingCoefficient = 0.5f;
    desc.solverIterations = 8;
    ASSERT_NE(Make(grid, desc), nullptr);
    // Vertices 0 and 9 are the two ends of the first row.
    m_Cloth->attachVertexToGlobalPosition(0, grid.points[0]);
    m_Cloth->attachVertexToGlobalPosition(9, grid.points[9]);
    // 800 steps of 0.02 make 16 seconds, time for the swinging to die down and the cloth to fall
    // asleep.
    Step(0.02f, 800);
    ASSERT_EQ(m_VertexCount, 100u);
    // 9 × 9 cells of two triangles make 162, with three indices each.
    EXPECT_EQ(m_IndexCount, 162u * 3);
    // The pinned corners stay; the free edge hangs about a cloth length down.
    EXPECT_FLOAT_EQ(m_Positions[0].y, 0);
    EXPECT_FLOAT_EQ(m_Positions[9].x, grid.points[9].x);
    EXPECT_LT(LowestY(), -0.8f);
    EXPECT_GT(LowestY(), -1.3f);
    float fastest = 0;
    for (uint32_t i = 0; i < 100; ++i)
    {
        const Vec3 v = m_Cloth->getVelocity(i);
        fastest = std::max(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    EXPECT_LT(fastest, 0.1f);
    EXPECT_TRUE(m_Cloth->isSleeping());
    // Normals are unit vectors.
    const Vec3 n = m_Normals[55];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-4f);
}

TEST_F(ClothKit, DroppedClothRestsOnABoxAndFallsAsleep)
{
    // Centre at -0.5 and half height 0.5 put the top face at y = 0. The cloth reaches 1 from the
    // centre and the box only 0.3, so the rim has nothing under it.
    StaticBox(At(0, -0.5f, 0), Vec3{0.3f, 0.5f, 0.3f});
    Grid grid(10, 2.0f);
    ClothDesc desc;
    desc.thickness = 0.05f;
    desc.globalPose = At(0, 1, 0);
    ASSERT_NE(Make(grid, desc), nullptr);
    Step(0.02f, 300);
    // The centre lies on the box top (thickness above it); the rim hangs.
    const Vec3 centre = m_Positions[44];
    // Vertex 44 is row 4, column 4, at x = z = -0.11: an even grid has no vertex at the exact
    // centre, but this one is well over the box.
    EXPECT_NEAR(centre.y, 0.05f, 0.03f);
    EXPECT_LT(LowestY(), -0.3f);
    Step(0.02f, 300);
    EXPECT_TRUE(m_Cloth->isSleeping());
    // Without collision it falls through.
    m_Cloth->setFlags(m_Cloth->getFlags() | kClothDisableCollision);
    // The cloth is asleep by now and would not move without being woken.
    m_Cloth->wakeUp(0.4f);
    Step(0.02f, 50);
    EXPECT_LT(m_Positions[44].y, -1.0f);
}

TEST_F(ClothKit, PulledByAHeavyBodyTheClothTearsAndReportsParents)
{
    Grid grid(10);
    ClothDesc desc;
    desc.thickness = 0.02f;
    desc.flags |= kClothTearable;
    desc.tearFactor = 2.0f;
    desc.globalPose = At(0, 2, 0);
    // Tearing needs all three: the descriptor's flag, a mesh cooked as tearable, and spare room,
    // here from growth 2.
    ASSERT_NE(Make(grid, desc, 2, true), nullptr);
    // Top edge pinned, a heavy box below the bottom edge holds it.
    for (uint32_t x = 0; x < 10; ++x)
        m_Cloth->attachVertexToGlobalPosition(x, Vec3{grid.points[x].x, 2, grid.points[x].z});
    // The box's near face is at z = 0.6 - 0.1 = 0.5, exactly where the last row starts. The local
    // z of -0.1 used below therefore attaches vertices 93 to 96 without any initial stretch.
    Actor* weight = DynamicBox(At(0, 2, 0.6f), Vec3{0.1f, 0.1f, 0.1f}, 100);
    ASSERT_NE(weight, nullptr);
    for (uint32_t x = 3; x < 7; ++x)
        m_Cloth->attachVertexToShape(90 + x, *weight->getShapes()[0],
                                     Vec3{grid.points[90 + x].x, 0, -0.1f}, 0);
    Step(0.02f, 150);
    EXPECT_GT(m_VertexCount, 100u);
    EXPECT_LE(m_VertexCount, 200u);
    ASSERT_EQ(m_ParentCount, m_VertexCount);
    for (uint32_t i = 0; i < m_VertexCount; ++i)
    {
        // Original vertices are their own parents; one added by a tear names a vertex with a lower
        // index.
        if (i < 100)
            EXPECT_EQ(m_Parents[i], i);
        else
            EXPECT_LT(m_Parents[i], i);
    }
    for (uint32_t i = 0; i < m_IndexCount; ++i)
        ASSERT_LT(m_Indices[i], m_VertexCount);
    EXPECT_EQ(m_Cloth->getNumberOfParticles(), m_VertexCount);
}

TEST_F(ClothKit, WithoutSpareRoomOrTheTearableFlagNothingTears)
{
    // Row 0 has a tearable mesh but no spare room; row 1 has the room but a mesh cooked without
    // the flag.
    for (int row = 0; row < 2; ++row)
    {
        Grid grid(6);
        ClothDesc desc;
        desc.flags |= kClothTearable;
        desc.tearFactor = 1.2f;
        ASSERT_NE(Make(grid, desc, row == 0 ? 1 : 2, row == 0), nullptr);
        m_Cloth->attachVertexToGlobalPosition(0, grid.points[0]);
        // Pulls the far corner from (0.5, 0, 0.5) to (5, 0, 5). The diagonal grows from 1.41 to
        // 7.78, 5.5 times, far past the tear factor of 1.2.
        m_Cloth->attachVertexToGlobalPosition(35, Vec3{5, 0, 5});
        Step(0.02f, 20);
        EXPECT_EQ(m_VertexCount, 36u) << row;
        m_Scene->releaseCloth(*m_Cloth);
        m_Cloth = nullptr;
    }
}

TEST_F(ClothKit, StaticClothAndClothWithoutGravityStayPut)
{
    // Flags, then 1 for a static cloth. The static row must come first: m_VertexCount is not reset
    // between rows, and its zero check relies on the initial value.
    const uint32_t rows[][2] = {{kClothStatic | kClothGravity, 1}, {0, 0}};
    for (const auto& row : rows)
    {
        Grid grid(4);
        ClothDesc desc;
        desc.flags = row[0];
        ASSERT_NE(Make(grid, desc), nullptr);
        Step(0.02f, 10);
        EXPECT_FLOAT_EQ(m_Cloth->getPosition(5).y, 0) << row[0];
        // A static cloth writes nothing.
        EXPECT_EQ(m_VertexCount, row[1] ? 0u : 16u);
        m_Scene->releaseCloth(*m_Cloth);
        m_Cloth = nullptr;
    }
}

TEST_F(ClothKit, ExternalAccelerationMovesAndSleepingStopsTheCloth)
{
    Grid grid(4);
    ClothDesc desc;
    // Clears the default flags, gravity among them, leaving the external acceleration to move the
    // cloth.
    desc.flags = 0;
    desc.externalAcceleration = Vec3{1, 0, 0};
    ASSERT_NE(Make(grid, desc), nullptr);
    Step(0.02f, 10);
    // Free motion over 0.2 s at 1 gives 0.5 × 1 × 0.04 = 0.02, twice the margin asked for.
    EXPECT_GT(m_Cloth->getPosition(5).x, grid.points[5].x + 0.01f);
    m_Cloth->putToSleep();
    EXPECT_TRUE(m_Cloth->isSleeping());
    const float x = m_Cloth->getPosition(5).x;
    // Cleared so that any write made while asleep would show up as a nonzero count.
    m_VertexCount = 0;
    Step(0.02f, 10);
    EXPECT_EQ(m_Cloth->getPosition(5).x, x);
    EXPECT_EQ(m_VertexCount, 0u);  // nothing new written
    m_Cloth->wakeUp(0.4f);
    Step(0.02f, 1);
    EXPECT_GT(m_Cloth->getPosition(5).x, x);
}

TEST_F(ClothKit, PressureInflatesAClosedMesh)
{
    Grid box = ClosedBox();
    ClothDesc desc;
    desc.flags = kClothPressure;
    desc.pressure = 2.0f;
    desc.stretchingStiffness = 0.2f;
    ASSERT_NE(Make(box, desc), nullptr);
    Step(0.02f, 60);
    // Corners move outwards.
    EXPECT_GT(std::fabs(m_Positions[7].x), 0.55f);
    // Corner 0 starts at -0.5, hence the absolute value; 0.55 asks for at least a tenth of growth.
    EXPECT_GT(std::fabs(m_Positions[0].y), 0.55f);
}

TEST_F(ClothKit, TwoWayCollisionPushesTheBodyItLandsOn)
{
    float speeds[2];
    for (int twoway = 0; twoway < 2; ++twoway)
    {
        Actor* body = DynamicBox(At(0, 0, 0), Vec3{0.5f, 0.1f, 0.5f}, 0.2f);
        ASSERT_NE(body, nullptr);
        // With gravity off, any vertical speed of the body must come from the cloth landing on it.
        body->raiseBodyFlag(kDisableGravity);
        Grid grid(6);
        ClothDesc desc;
        desc.thickness = 0.05f;
        desc.density = 5;
        desc.globalPose = At(0, 0.4f, 0);
        desc.collisionResponseCoefficient = 1;
        if (twoway)
            desc.flags |= kClothCollisionTwoway;
        ASSERT_NE(Make(grid, desc), nullptr);
        Step(0.02f, 25);
        speeds[twoway] = body->getLinearVelocity().y;
        m_Scene->releaseCloth(*m_Cloth);
        m_Cloth = nullptr;
        // The second run puts its body in the same place, so the first one has to go.
        m_Scene->releaseActor(*body);
    }
    EXPECT_FLOAT_EQ(speeds[0], 0);
    EXPECT_LT(speeds[1], -0.01f);
}

TEST_F(ClothKit, AttachToShapeTakesTheVerticesInsideAndFollowsIt)
{
    Grid grid(5);
    ClothDesc desc;
    desc.thickness = 0.01f;
    ASSERT_NE(Make(grid, desc), nullptr);
    // A kinematic box over the first row.
    Actor* holder = DynamicBox(At(0, 0, -0.5f), Vec3{0.6f, 0.05f, 0.05f}, 1);
    holder->raiseBodyFlag(kKinematic);
    // The box spans z from -0.55 to -0.45 and x from -0.6 to 0.6. That takes in the five vertices
    // at z = -0.5 but not the next row at -0.25.
    EXPECT_EQ(m_Cloth->attachToShape(*holder->getShapes()[0], 0), 5u);
    EXPECT_EQ(m_Cloth->getNbAttachedVertices(), 5u);
    holder->moveGlobalPose(At(0, 1, -0.5f));
    Step(0.02f, 2);
    EXPECT_NEAR(m_Cloth->getPosition(2).y, 1.0f, 1e-4f);
    // Releasing the shape frees its vertices.
    m_Scene->releaseActor(*holder);
    EXPECT_EQ(m_Cloth->getNbAttachedVertices(), 0u);
}

TEST_F(ClothKit, SkinLimitsPinAndBoundTheParticles)
{
    Grid grid(3);
    ClothDesc desc;
    ASSERT_NE(Make(grid, desc), nullptr);
    std::vector<Vec3> anchors = grid.points;
    for (Vec3& p : anchors)
        p.y = 1;
    std::vector<ClothConstrainCoefficients> limits(9, ClothConstrainCoefficients{0.1f, 0, 0, 0});
    // A limit of zero pins vertex 0 to its anchor; the others may stray up to 0.1.
    limits[0].maxDistance = 0;
    // 12 is the byte stride of three floats.
    m_Cloth->setConstrainPositions(anchors.data(), 12);
    m_Cloth->setConstrainCoefficients(limits.data(), sizeof(ClothConstrainCoefficients));
    Step(0.02f, 30);
    EXPECT_FLOAT_EQ(m_Cloth->getPosition(0).y, 1);
    for (uint32_t i = 1; i < 9; ++i)
    {
        const Vec3 p = m_Cloth->getPosition(i);
        const float dx = p.x - anchors[i].x, dy = p.y - anchors[i].y, dz = p.z - anchors[i].z;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.1f + 1e-4f) << i;
        // The limit allows nothing below 0.9, so a hanging particle ends between there and 0.95.
        EXPECT_LT(p.y, 0.95f) << i;  // hanging at its limit under gravity
    }
}
} // namespace
} // namespace KitTest
