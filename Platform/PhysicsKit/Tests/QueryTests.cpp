// Scene queries: masks and flags per shape, endless rays, mesh faces, exact
// tests after the bounds, buffers, orders.
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace KitTest
{
namespace
{
using Queries = KitFixture;

// Starts at y = 10 and points straight down, so the expected distance to a top face is 10 minus
// its height.
const Ray kDown{Vec3{0, 10, 0}, Vec3{0, -1, 0}};

// Keeps the tags in the order the scene reports them, which need not be the order along the ray.
// Returning true on each hit lets the tests count on receiving all of them.
struct HitTags : UserRaycastReport
{
    bool onHit(const RaycastHit& hit) override
    {
        tags.push_back(reinterpret_cast<intptr_t>(hit.shape->userData));
        return true;
    }
    std::vector<intptr_t> tags;
};

// Three shapes are stacked under one ray, so whatever a filter leaves out uncovers the next one
// down. The ray meets tag 3 at 3.5, tag 2 at 6.5 and tag 1 at 9.5.
TEST_F(Queries, RaysFilterEachShapeByMaskFlagAndKind)
{
    StaticBox(At(0, 0, 0), Vec3{1, 0.5f, 1}, 1, 2);        // top at 0.5, group 2
    Actor* upper = StaticBox(At(0, 3, 0), Vec3{1, 0.5f, 1}, 2, 4); // top at 3.5, group 4
    Actor* body = DynamicSphere(At(0, 6, 0), 0.5f, 1, 3, 4);        // top at 6.5, dynamic
    RaycastHit hit;
    // The mask holds one bit per group number: 1u << 2 lets only group 2 through, which is the
    // lowest box, at 10 - 0.5 = 9.5. Using 0 for "no hit" works because no actor here has tag 0.
    struct Case
    {
        const char* name;
        ShapesType type;
        uint32_t groups;
        intptr_t expected; // 0: no hit
        float distance;
    } cases[] = {
        {"everything", kAllShapes, 0xFFFFFFFF, 3, 3.5f},
        {"mask 0 hits nothing", kAllShapes, 0, 0, 0},
        {"group 2 only", kAllShapes, 1u << 2, 1, 9.5f},
        {"static shapes only", kStaticShapes, 0xFFFFFFFF, 2, 6.5f},
        {"dynamic shapes only", kDynamicShapes, 0xFFFFFFFF, 3, 3.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape* shape = m_Scene->raycastClosestShape(kDown, c.type, hit, c.groups, 100);
        // The yes-or-no query must agree with the closest-hit query under every filter, including
        // the empty mask.
        EXPECT_EQ(m_Scene->raycastAnyShape(kDown, c.type, c.groups, 100), c.expected != 0);
        // The hit is shared by all cases and may still hold an earlier result, so its fields are
        // read only after a shape was found.
        if (c.expected == 0)
        {
            EXPECT_EQ(shape, nullptr);
            continue;
        }
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(reinterpret_cast<intptr_t>(shape->userData), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(hit.worldImpact.y, 10 - c.distance, 1e-4f);
    }
    // Flag 0x40: rays pass through the shape and find the one below it.
    body->getShapes()[0]->setFlag(kDisableRaycasting, true);
    upper->getShapes()[0]->setFlag(kDisableRaycasting, true);
    ASSERT_NE(m_Scene->raycastClosestShape(kDown, kAllShapes, hit, 0xFFFFFFFF, 100), nullptr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(hit.shape->userData), 1);
    // Every hit once, in creation order; the maximum distance cuts.
    body->getShapes()[0]->setFlag(kDisableRaycasting, false);
    upper->getShapes()[0]->setFlag(kDisableRaycasting, false);
    HitTags all;
    // A limit of 7 admits the hits at 3.5 and 6.5 and cuts the one at 9.5. Tag 2 comes first
    // because it was created first, though the ray meets tag 3 before it.
    EXPECT_EQ(m_Scene->raycastAllShapes(kDown, all, kAllShapes, 0xFFFFFFFF, 7), 2u);
    EXPECT_EQ(all.tags, (std::vector<intptr_t>{2, 3}));
}

// The near face lies at 20000 - 1 = 19999. Both endless distances must work without spoiling the
// arithmetic, and a limit of 19998 must still stop one metre short. Floats near 19999 are about
// 0.002 apart, hence the wide tolerance.
TEST_F(Queries, AnEndlessRayReachesAsFarAsTheScene)
{
    StaticBox(At(0, 0, 20000), Vec3{1, 1, 1}, 7);
    const Ray ray{Vec3{0, 0, 0}, Vec3{0, 0, 1}};
    RaycastHit hit;
    for (const float distance : {std::numeric_limits<float>::infinity(), FLT_MAX})
    {
        ASSERT_NE(m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, distance), nullptr);
        EXPECT_NEAR(hit.distance, 19999, 0.01f);
        EXPECT_TRUE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFF, distance));
    }
    EXPECT_EQ(m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, 19998), nullptr);
}

// The limit counts as part of the ray. From y = 10 to the top at 0.5 is exactly 9.5, a value
// floats hold without rounding, so this tests the boundary itself and not a rounding accident.
TEST_F(Queries, ARayEndingExactlyOnAShapeHitsItInSceneAndShapeCasts)
{
    Actor* fixed = StaticBox(At(0, 0, 0), Vec3{1, 0.5f, 1}, 1);    // top at 0.5
    Actor* body = DynamicBox(At(5, 0, 0), Vec3{1, 0.5f, 1}, 1, 2); // top at 0.5
    for (Actor* actor : {fixed, body})
    {
        // The ray follows the actor's x. The boxes span -1 to 1 and 4 to 6, so each ray can meet
        // only one of them and the count of all hits must be 1.
        const Ray ray{Vec3{actor->getGlobalPose().position.x, 10, 0}, Vec3{0, -1, 0}};
        SCOPED_TRACE(actor == fixed ? "static" : "dynamic");
        RaycastHit hit;
        EXPECT_TRUE(actor->getShapes()[0]->raycast(ray, 9.5f, hit));
        ASSERT_NE(m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, 9.5f), nullptr);
        EXPECT_EQ(hit.shape, actor->getShapes()[0]);
        EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
        EXPECT_TRUE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFF, 9.5f));
        HitTags all;
        EXPECT_EQ(m_Scene->raycastAllShapes(ray, all, kAllShapes, 0xFFFFFFFF, 9.5f), 1u);
        // Short of the face, neither finds it.
        EXPECT_FALSE(actor->getShapes()[0]->raycast(ray, 9.49f, hit));
        EXPECT_FALSE(m_Scene->raycastAnyShape(ray, kAllShapes, 0xFFFFFFFF, 9.49f));
    }
}

// The reported face must be the triangle's index in the list given to cooking, whatever order the
// cooked mesh uses inside.
TEST_F(Queries, MeshHitsNameTheirTriangleAndItsBarycentricCoordinates)
{
    // A 2 x 2 grid of quads at y = 0, two triangles each, wound upwards.
    std::vector<Vec3> vertices;
    // With z as the outer loop, a vertex has index 3 * z + x, which the corner arithmetic below
    // depends on.
    for (int z = 0; z <= 2; ++z)
        for (int x = 0; x <= 2; ++x)
            vertices.push_back(Vec3{float(x), 0, float(z)});
    std::vector<uint32_t> triangles;
    for (uint32_t z = 0; z < 2; ++z)
    {
        for (uint32_t x = 0; x < 2; ++x)
        {
            // Quad (x 0, z 1) has a = 3, b = 4, c = 6, d = 7 and gives triangles 3-6-4 and 4-6-7,
            // faces 4 and 5. The order a, c, b makes the normal point to +y; swapping two corners
            // would turn the face away from the rays.
            const uint32_t a = z * 3 + x, b = a + 1, c = a + 3, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    TriangleMesh* mesh = CookTriangles(vertices, triangles);
    ASSERT_NE(mesh, nullptr);
    TriangleMeshShapeDesc desc;
    desc.meshData = mesh;
    StaticShape(desc, At(10, 1, 0));
    for (uint32_t face = 0; face < 8; ++face)
    {
        SCOPED_TRACE("face " + std::to_string(face));
        // A point inside the face: its corners' middle, seen from above.
        Vec3 middle{};
        // Each corner adds a third, giving the centroid. Face 0 has corners (0, 0), (0, 1) and (1,
        // 0) in x and z, so its ray falls at a third in both, plus the actor's 10 in x.
        for (int k = 0; k < 3; ++k)
        {
            const Vec3& p = vertices[triangles[3 * face + k]];
            middle = Vec3{middle.x + p.x / 3, middle.y, middle.z + p.z / 3};
        }
        RaycastHit hit;
        const Ray ray{Vec3{10 + middle.x, 5, middle.z}, Vec3{0, -1, 0}};
        ASSERT_NE(m_Scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFF, 10), nullptr);
        EXPECT_EQ(hit.faceID, face);
        // The actor lifts the mesh to y = 1, so the ray from y = 5 travels 4.
        EXPECT_NEAR(hit.distance, 4, 1e-4f);
        // At the centroid all three corner weights are equal, so both coordinates are a third.
        EXPECT_NEAR(hit.u, 1.0f / 3, 1e-4f);
        EXPECT_NEAR(hit.v, 1.0f / 3, 1e-4f);
    }
    // From below: the back faces are not hit.
    RaycastHit hit;
    // The mesh is 6 away and the limit is 10, so only the facing of the triangles can explain the
    // miss.
    EXPECT_EQ(m_Scene->raycastClosestShape(Ray{Vec3{10.5f, -5, 0.5f}, Vec3{0, 1, 0}}, kAllShapes, hit, 0xFFFFFFFF, 10),
              nullptr);
}

TEST_F(Queries, ASphereTouchingOnlyARotatedBoxsBoundsIsNotAnOverlap)
{
    // A unit cube turned 45 degrees about Y: its bounds reach x = ±1.414,
    // the box itself only along the diagonals.
    StaticBox(Turned(0, 0, 0, Vec3{0, 1, 0}, 0.78539816f), Vec3{1, 1, 1}, 1);
    // Both coordinates lie within the bounds at 1.414. Along the diagonal the centre is 1.3 *
    // 1.414 = 1.84 out while the box's face is at 1, leaving a gap of 0.84 against a radius of
    // 0.2.
    const Sphere nearCorner{Vec3{1.3f, 0, 1.3f}, 0.2f};
    Shape* found[4];
    // The last argument chooses the test: false accepts an overlap with the bounds, true also asks
    // the shape itself.
    EXPECT_EQ(m_Scene->overlapSphereShapes(nearCorner, kAllShapes, 4, found, nullptr, 0xFFFFFFFF, false), 1u);
    EXPECT_EQ(m_Scene->overlapSphereShapes(nearCorner, kAllShapes, 4, found, nullptr, 0xFFFFFFFF, true), 0u);
    // Uses the shape stored by the first query, so that query has to come before this line.
    EXPECT_FALSE(found[0]->checkOverlapSphere(nearCorner));
    // This centre is 1.3 / 1.414 = 0.92 out along each of the two turned axes, less than the half
    // extent of 1, so it lies inside the box.
    const Sphere onFace{Vec3{1.3f, 0, 0}, 0.2f};
    EXPECT_EQ(m_Scene->overlapSphereShapes(onFace, kAllShapes, 4, found, nullptr, 0xFFFFFFFF, true), 1u);
}

// All five boxes meet both query volumes. A buffer of 2 limits the returned count to 2 and keeps
// the earliest created, while a report needs no buffer and hears of all five.
TEST_F(Queries, AFullOverlapBufferHoldsTheFirstShapesAndTheReportGetsThemAll)
{
    for (intptr_t tag = 1; tag <= 5; ++tag)
        StaticBox(At(float(tag) * 0.1f, 0, 0), Vec3{0.5f, 0.5f, 0.5f}, tag);
    Shape* found[2] = {};
    const Bounds3 bounds{Vec3{-1, -1, -1}, Vec3{1, 1, 1}};
    EXPECT_EQ(m_Scene->overlapAABBShapes(bounds, kAllShapes, 2, found, nullptr, 0xFFFFFFFF), 2u);
    EXPECT_EQ(reinterpret_cast<intptr_t>(found[0]->userData), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(found[1]->userData), 2);
    struct Count : UserShapeReport
    {
        // Adds up the counts, so the test holds whether the shapes arrive in one call or in
        // several.
        bool onEvent(uint32_t count, Shape* const*) override
        {
            total += count;
            return true;
        }
        uint32_t total = 0;
    } report;
    EXPECT_EQ(m_Scene->overlapSphereShapes(Sphere{Vec3{0, 0, 0}, 0.5f}, kAllShapes, 0, nullptr, &report, 0xFFFFFFFF, true),
              5u);
    EXPECT_EQ(report.total, 5u);
    // The boxes were made in group 0, so a mask with only bit 3 finds none.
    EXPECT_EQ(m_Scene->overlapAABBShapes(bounds, kAllShapes, 2, found, nullptr, 1u << 3), 0u);
}

TEST_F(Queries, EachShapeKindAnswersItsOwnRayAndSphereTests)
{
    // The eight corners of a cube of side 2, plus its middle. The middle adds nothing to the hull,
    // so 8 vertices and a volume of 8 must remain.
    ConvexMesh* hull = CookHull({{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1},
                                 {1, 1, 1}, {0, 0, 0}});
    ASSERT_NE(hull, nullptr);
    EXPECT_NEAR(hull->getVolume(), 8, 1e-4f);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    BoxShapeDesc box;
    SphereShapeDesc sphere;
    CapsuleShapeDesc capsule;
    capsule.radius = 1;
    // The height leaves out the round caps: half of 2 plus the radius of 1 reaches 2.
    capsule.height = 2; // reaches y = ±2
    ConvexShapeDesc convex;
    convex.meshData = hull;
    const ShapeDesc* kinds[] = {&box, &sphere, &capsule, &convex};
    // In the order of kinds. The box and sphere keep their default sizes, so these heights also
    // pin those defaults at 1.
    const float tops[] = {1, 1, 2, 1};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("kind " + std::to_string(i));
        Actor* actor = StaticShape(*kinds[i], At(0, 0, 0));
        Shape& shape = *actor->getShapes()[0];
        RaycastHit hit;
        ASSERT_TRUE(shape.raycast(kDown, 100, hit));
        EXPECT_NEAR(hit.distance, 10 - tops[i], 1e-4f);
        EXPECT_NEAR(hit.worldNormal.y, 1, 1e-4f);
        EXPECT_FALSE(shape.raycast(kDown, 10 - tops[i] - 0.01f, hit));
        // From inside: distance 0.
        ASSERT_TRUE(shape.raycast(Ray{Vec3{0, 0, 0}, Vec3{1, 0, 0}}, 100, hit));
        EXPECT_EQ(hit.distance, 0.0f);
        // A radius of 0.5 sinks in by 0.1 from 0.4 above the top and misses by 0.1 from 0.6 above.
        EXPECT_TRUE(shape.checkOverlapSphere(Sphere{Vec3{0, tops[i] + 0.4f, 0}, 0.5f}));
        EXPECT_FALSE(shape.checkOverlapSphere(Sphere{Vec3{0, tops[i] + 0.6f, 0}, 0.5f}));
        m_Scene->releaseActor(*actor);
    }
}
} // namespace
} // namespace KitTest
