/*
 * Pins box, sphere, plane, ray and triangle queries, mostly with hand-made inputs whose answers
 * can be worked out on paper. Random inputs cover the rest: several box transforms are compared
 * with one another, and ray against box is compared with a double-precision face test. That face
 * test flags cases too close to call, the loop skips them, and the hit and miss counts at the end
 * prove that enough clear cases were left.
 */
#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Tests/MathTestUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// The arguments are center and extent, and the extent is a half size, so this box runs from -1 to
// 1 on each axis.
const AABB kUnitBox(kVector3fZero, kVector3fOne);

// Brute force: every t where the line meets one of the six faces (checked in
// double precision on the face rectangle). Returns false when the line misses
// the box or only grazes it within the margin that makes the answer
// ambiguous in single precision.
struct FaceHits
{
    // False when rounding could tip the answer either way; the other fields should then be
    // ignored.
    bool clear;
    bool hits;
    // Positions along the line in units of the direction's length. They stay 0 when no face was
    // met, and enter is negative when the ray starts inside the box.
    double enter, exit;
};

FaceHits BruteForceRayBox(const Ray& ray, const AABB& box)
{
    const double margin = 1e-3;
    std::vector<double> ts;
    bool ambiguous = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double d = ray.m_Direction[axis];
        // A line parallel to a pair of faces never crosses them, and dividing by zero would spoil
        // t. The other axes still supply the crossings.
        if (d == 0.0)
            continue;
        for (int side = -1; side <= 1; side += 2)
        {
            const double plane = double(box.m_Center[axis]) + side * double(box.m_Extent[axis]);
            const double t = (plane - ray.m_Origin[axis]) / d;
            bool inside = true, nearEdge = false;
            for (int other = 0; other < 3; ++other)
            {
                if (other == axis)
                    continue;
                const double p = ray.m_Origin[other] + t * ray.m_Direction[other];
                // Signed distance past the face's edge on this axis: negative inside the
                // rectangle, positive outside.
                const double distance = std::fabs(p - box.m_Center[other]) - box.m_Extent[other];
                inside &= distance <= 0.0;
                nearEdge |= std::fabs(distance) < margin;
            }
            // Ambiguity is gathered from every face plane crossed, including crossings outside the
            // face, because a near miss is as doubtful as a near hit.
            ambiguous |= nearEdge;
            if (inside)
                ts.push_back(t);
        }
    }
    FaceHits result{!ambiguous, false, 0, 0};
    if (ts.empty())
        return result;
    // A line through the box normally crosses two faces. Taking the minimum and maximum makes the
    // order in which the faces were visited irrelevant.
    result.enter = *std::min_element(ts.begin(), ts.end());
    result.exit = *std::max_element(ts.begin(), ts.end());
    if (std::fabs(result.exit) < margin)
        result.clear = false; // box just behind or at the origin
    // Only the exit decides: an origin inside the box has a negative enter and still counts as a
    // hit.
    result.hits = result.exit >= 0.0;
    return result;
}
} // namespace

TEST(MathIntersection, PointOnAFaceIsInsideAtDistanceZero)
{
    const Vector3f onFace(1, 0.5f, -1);
    EXPECT_TRUE(kUnitBox.Contains(onFace));
    EXPECT_EQ(SqrDistancePointToAABB(onFace, kUnitBox), 0.0f);
    // The point is 2 beyond the box on x and 2 beyond on y, so the squared distance is 4 + 4 = 8.
    EXPECT_EQ(SqrDistancePointToAABB(Vector3f(3, -3, 0), kUnitBox), 8.0f);

    Vector3f closest;
    float sqrDistance = -1;
    ClosestPointOnAABB(Vector3f(0.25f, 0.5f, -0.75f), kUnitBox, closest, sqrDistance);
    EXPECT_EQ(closest, Vector3f(0.25f, 0.5f, -0.75f));
    EXPECT_EQ(sqrDistance, 0.0f);
    // Each coordinate is clamped to the box by itself: x goes from 3 to 1, z from -2 to -1 and y
    // stays, giving 4 + 1 = 5.
    ClosestPointOnAABB(Vector3f(3, 0.5f, -2), kUnitBox, closest, sqrDistance);
    EXPECT_EQ(closest, Vector3f(1, 0.5f, -1));
    EXPECT_EQ(sqrDistance, 5.0f);
}

TEST(MathIntersection, TouchingShapes)
{
    const AABB right(Vector3f(3, 0, 0), Vector3f(2, 1, 1)); // touches at x = 1
    EXPECT_FALSE(IntersectAABBAABB(kUnitBox, right));
    EXPECT_TRUE(IntersectAABBAABBInclusive(kUnitBox, right));
    // Its left side is at 2.9 - 2 = 0.9, just inside the unit box, so the strict test accepts it.
    const AABB overlapping(Vector3f(2.9f, 0.5f, 0), Vector3f(2, 1, 1));
    EXPECT_TRUE(IntersectAABBAABB(kUnitBox, overlapping));

    // The sphere reaches exactly to x = 1. Touching is not an intersection here, and a radius
    // larger by 0.001 makes it one.
    EXPECT_FALSE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.0f)));
    EXPECT_TRUE(IntersectAABBSphere(kUnitBox, Sphere(Vector3f(3, 0, 0), 2.001f)));

    // Box wholly behind the plane x = 1 (normal +x), touching it.
    const Plane touching(Vector3f(1, 0, 0), -1.0f);
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, &touching, 1));
    // The box's foremost point has distance 1 - 1.001 = -0.001, so the whole box is behind. With
    // -1.0 that distance is 0, which still counts as intersecting.
    const Plane beyond(Vector3f(1, 0, 0), -1.001f);
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, &beyond, 1));
}

TEST(MathIntersection, PlaneMasksSelectPlanes)
{
    const Plane inFront(Vector3f(0, 1, 0), 5.0f);
    // The distance is -y - 5, at best -4 for this box, so this plane alone rejects it. For inFront
    // the distance is y + 5, at least 4.
    const Plane away(Vector3f(0, -1, 0), -5.0f);
    Plane planes[6] = {inFront, inFront, away, inFront, inFront, inFront};
    EXPECT_FALSE(IntersectAABBFrustum(kUnitBox, planes));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0));
    // 0x3B is binary 111011: every plane but index 2, the rejecting one. The mask 0x4 below
    // selects just that plane.
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x3B));
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, planes, 0x4));
    // A count of 2 stops before the rejecting plane at index 2, and a count of 3 reaches it.
    EXPECT_TRUE(IntersectAABBPlanes(kUnitBox, planes, 2));
    EXPECT_FALSE(IntersectAABBPlanes(kUnitBox, planes, 3));

    // Fills all 32 mask bits, so that the top bit is shown to select plane 31 and the other 31
    // bits to leave it out.
    std::vector<Plane> many(32, inFront);
    many[31] = away;
    EXPECT_FALSE(IntersectAABBPlanesMasked(kUnitBox, many.data(), 0x80000000u));
    EXPECT_TRUE(IntersectAABBPlanesMasked(kUnitBox, many.data(), 0x7FFFFFFFu));
}

TEST(MathIntersection, MinDistanceBehindPlanes)
{
    const Plane planes[3] = {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), Plane(0, 0, 1, 10)};
    // The distances are -2, -5 and +10. The point is behind the first two planes, and the smaller
    // depth, 2, is the answer. With no plane behind, or no planes, the result is 0.
    EXPECT_EQ(MinDistanceBehindPlanes(Vector3f(-2, -5, 0), planes, 3), 2.0f);
    EXPECT_EQ(MinDistanceBehindPlanes(Vector3f(1, 1, 1), planes, 3), 0.0f);
    EXPECT_EQ(MinDistanceBehindPlanes(Vector3f(-2, -5, 0), planes, 0), 0.0f);
}

TEST(MathIntersection, CornerOrders)
{
    Vector3f bit[8];
    // Bit 0 of the index picks the x side, bit 1 the y side and bit 2 the z side, so corner 7 is
    // the maximum.
    GetAABBCorners(AABB(Vector3f(1, 2, 3), Vector3f(1, 2, 3)), bit);
    EXPECT_EQ(bit[0], Vector3f(0, 0, 0));
    EXPECT_EQ(bit[1], Vector3f(2, 0, 0));
    EXPECT_EQ(bit[2], Vector3f(0, 4, 0));
    EXPECT_EQ(bit[4], Vector3f(0, 0, 6));
    EXPECT_EQ(bit[7], Vector3f(2, 4, 6));

    Vector3f ring[8];
    GetMinMaxAABBCorners(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 6)), ring);
    // This order walks around the low z face and then the high one. Index 2 is (2, 4, 0) here but
    // (0, 4, 0) in the bit order above, so the two layouts can't be interchanged.
    const Vector3f expected[8] = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}, {0, 0, 6}, {2, 0, 6}, {2, 4, 6}, {0, 4, 6}};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ring[k], expected[k]) << k;
}

TEST(MathIntersection, BoxTransformsAgree)
{
    MathRandom random(31);
    for (int i = 0; i < 200; ++i)
    {
        const AABB box(random.Vector(-5, 5), random.Vector(0, 3));
        const Vector3f position = random.Vector(-10, 10);
        const Quaternionf rotation = Normalize(random.Rotation());
        const Matrix4x4f m = Matrix4x4f().SetTR(position, rotation);

        AABB byMatrix, byCorners, rotated, back;
        TransformAABB(box, m, byMatrix);
        TransformAABBByCorners(box, m, byCorners);
        TransformAABBRotated(box, position, rotation, rotated);
        EXPECT_EQ(byMatrix.m_Center, m.MultiplyPoint3(box.m_Center)); // the point transform, bit for bit
        EXPECT_TRUE(VectorsNear(byMatrix.m_Center, byCorners.m_Center, 1e-4f));
        EXPECT_TRUE(VectorsNear(byMatrix.m_Extent, byCorners.m_Extent, 1e-4f));
        EXPECT_TRUE(VectorsNear(rotated.m_Center, byMatrix.m_Center, 1e-4f));
        EXPECT_TRUE(VectorsNear(rotated.m_Extent, byMatrix.m_Extent, 1e-4f));

        // Every corner of the box lies in the transformed box.
        Vector3f corners[8];
        GetAABBCorners(box, corners);
        // Grown by the same 1e-4 tolerance, so that rounding can't push a corner outside.
        const AABB grown(byMatrix.m_Center, byMatrix.m_Extent + Vector3f(1e-4f, 1e-4f, 1e-4f));
        for (const Vector3f& corner : corners)
            EXPECT_TRUE(grown.Contains(m.MultiplyPoint3(corner)));

        // Going into local space and back keeps the center.
        InverseTransformAABB(rotated, position, rotation, back);
        // Extents are left out: each rotation encloses the turned box in a new axis-aligned one,
        // so a round trip can enlarge it.
        EXPECT_TRUE(VectorsNear(back.m_Center, box.m_Center, 1e-4f));

        AABB aliased = box; // output may be the input
        TransformAABB(aliased, m, aliased);
        EXPECT_EQ(aliased, byMatrix);
    }
}

TEST(MathIntersection, RayAgainstBoxEdgeCases)
{
    float tNear = 99, tFar = 99;
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)), kUnitBox, tNear, tFar));
    // The origin is inside the box, so the entry lies behind it, at -1.5, and the exit ahead at
    // 0.5.
    EXPECT_LT(tNear, 0.0f);
    EXPECT_EQ(tFar, 0.5f);
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(3, 0, 0), Vector3f(1, 0, 0)), kUnitBox, tNear, tFar));
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-3, 0, 0), Vector3f(2, 0, 0)), kUnitBox, tNear));
    EXPECT_EQ(tNear, 1.0f); // t counts direction lengths
    // Parallel to x at y = 2, outside the box's y range, so no t can bring the ray in.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-3, 2, 0), Vector3f(1, 0, 0)), kUnitBox, tNear));
}

TEST(MathIntersection, RayAgainstBoxMatchesBruteForce)
{
    MathRandom random(32);
    int hits = 0, misses = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const AABB box(random.Vector(-3, 3), random.Vector(0.1f, 2));
        Vector3f direction = random.Vector(-2, 2);
        // Keeps every component away from zero, since a nearly parallel ray gives huge t values
        // that no fixed tolerance suits.
        for (int axis = 0; axis < 3; ++axis)
            if (std::fabs(direction[axis]) < 1e-3f)
                direction[axis] = 1e-3f;
        const Ray ray(random.Vector(-6, 6), direction);
        const FaceHits reference = BruteForceRayBox(ray, box);
        if (!reference.clear)
            continue;
        float tNear = 0, tFar = 0;
        const bool result = IntersectRayAABB(ray, box, tNear, tFar);
        ASSERT_EQ(result, reference.hits) << i;
        if (!result)
        {
            ++misses;
            continue;
        }
        ++hits;
        // The tolerance grows with the exit distance, because the rounding error of t grows with
        // t.
        const double scale = 1e-4 * (1.0 + std::fabs(reference.exit));
        EXPECT_NEAR(tNear, reference.enter, scale) << i;
        EXPECT_NEAR(tFar, reference.exit, scale) << i;
    }
    // Guards against a passing run in which nearly every ray was skipped or all went one way.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 3000);
}

TEST(MathIntersection, RayAgainstTriangle)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, -1)), a, b, c, t));
    EXPECT_EQ(t, 2.0f);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, -2), Vector3f(0, 0, 1)), a, b, c)); // back side
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0.5f, 0.5f, 1), Vector3f(0, 0, -1)), a, b, c)); // u + v = 1
    // Here u + v = 1.2, beyond the slanted edge.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.6f, 0.6f, 1), Vector3f(0, 0, -1)), a, b, c));
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(-1, 0.2f, 0), Vector3f(1, 0, 0)), a, b, c)); // in its plane
    t = -1;
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0.25f, 0.25f, 2), Vector3f(0, 0, 1)), a, b, c, t)); // behind
    // A miss leaves the caller's t as it was.
    EXPECT_EQ(t, -1.0f);
}

TEST(MathIntersection, RayAndSegmentAgainstPlane)
{
    const Plane ground(Vector3f(0, 1, 0), 0.0f);
    float t = 99;
    // Falling 2 per unit of t from height 4 reaches the ground at t = 2.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, -2, 0)), ground, t));
    EXPECT_EQ(t, 2.0f);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(0, 1, 0)), ground, t));
    EXPECT_EQ(t, -4.0f); // behind the origin: written, but no hit
    t = 99;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 4, 0), Vector3f(1, 0, 0)), ground, t));
    EXPECT_EQ(t, 99.0f); // parallel: not written

    Vector3f point;
    // The height goes from -1 to 3, so the crossing is a quarter of the way along. The two
    // segments below stay at or above y = 1 and never reach the plane.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, -1, 0), Vector3f(1, 3, 0), ground, point));
    EXPECT_EQ(point, Vector3f(1, 0, 0));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(1, 3, 0), ground, point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(5, 1, 0), ground, point));
}
