/*
 * Checks the geometry behind view frusta and light volumes: corner extraction, slicing, bounding
 * spheres, polygon clipping, screen bounds and light hulls. Eight-corner arrays link many of the
 * tests, with the near ring in 0 to 3 and the far ring in 4 to 7. Some expectations are worked out
 * by hand, while randomized tests check properties such as containment, with tolerances for float
 * error. Several functions append to their output or leave it unchanged, so what it holds before
 * the call matters.
 */
#include "Runtime/Core/Math/AABBUtility.h"
#include "Runtime/Core/Math/FrustumGeometry.h"
#include "Runtime/Core/Tests/MathTestUtility.h"

#include <gtest/gtest.h>

namespace
{
// Gets world-space corners by inverting the whole world-to-clip transform. The camera matrix is
// inverted first, because the product needs world-to-camera, applied before the projection.
void PerspectiveCorners(float fov, float aspect, float zNear, float zFar, const Matrix4x4f& cameraToWorld,
                        Vector3f corners[8])
{
    Matrix4x4f projection, clipToWorld, worldToClip;
    projection.SetPerspective(fov, aspect, zNear, zFar);
    Matrix4x4f worldToCamera;
    InvertMatrix4x4General(cameraToWorld, worldToCamera);
    worldToClip = projection * worldToCamera;
    InvertMatrix4x4General(worldToClip, clipToWorld);
    ExtractFrustumCorners(clipToWorld, corners);
}
} // namespace

TEST(MathFrustum, CornersOfAnOrthographicFrustumInRingOrder)
{
    Matrix4x4f ortho, inverse;
    // The camera looks down negative z, so near 1 and far 3 become z = -1 and z = -3. Each ring
    // starts at the lower left and goes round through the lower right.
    ortho.SetOrtho(-1, 1, -1, 1, 1, 3);
    ASSERT_TRUE(InvertMatrix4x4General(ortho, inverse));
    Vector3f corners[8];
    ExtractFrustumCorners(inverse, corners);
    const Vector3f expected[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, -3}, {1, -1, -3}, {1, 1, -3}, {-1, 1, -3}};
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(VectorsNear(corners[k], expected[k], 1e-6f)) << k;

    Matrix4x4f degenerate;
    // A zero matrix gives no usable w to divide by; the corner must come out as zero and not as
    // NaN.
    degenerate.SetZero();
    ExtractFrustumCorners(degenerate, corners);
    EXPECT_EQ(corners[3], kVector3fZero);
}

TEST(MathFrustum, SlicesAndTheirSpheres)
{
    MathRandom random(41);
    for (int i = 0; i < 200; ++i)
    {
        const Matrix4x4f camera = Matrix4x4f().SetTR(random.Vector(-20, 20), random.Rotation());
        Vector3f corners[8];
        PerspectiveCorners(random.Range(20, 120), random.Range(0.5f, 2.5f), random.Range(0.1f, 2), random.Range(5, 200),
                           camera, corners);

        Vector3f same[8];
        // Fractions 0 and 1 select the full frustum, so the corners must come back unchanged; the
        // tolerance grows with distance, as float precision does.
        LerpFrustumCorners(corners, same, 0.0f, 1.0f);
        for (int k = 0; k < 8; ++k)
            EXPECT_TRUE(VectorsNear(same[k], corners[k], 1e-6f * (1 + Magnitude(corners[k]))));

        Vector3f slice[8];
        // The two ranges meet at 0.5, so the slice's near end never lies beyond its far end.
        const float a = random.Range(0, 0.5f), b = random.Range(0.5f, 1);
        LerpFrustumCorners(corners, slice, a, b);
        Vector3f center;
        float radius;
        CalculateFrustumSliceSphere(slice, center, radius);
        ASSERT_TRUE(IsFinite(center) && std::isfinite(radius)) << i;
        // Tests containment, not tightness: an oversized sphere would pass too.
        for (int k = 0; k < 8; ++k)
            EXPECT_LE(Magnitude(slice[k] - center), radius * 1.0001f + 1e-3f) << i << " corner " << k;
    }
}

TEST(MathFrustum, CircumsphereIsEquidistant)
{
    // The points must not lie in one plane, or no unique sphere passes through them.
    const Vector3f points[4] = {{1, 2, 3}, {-4, 0, 1}, {2, -3, 5}, {0, 1, -2}};
    Vector3f center;
    float radius;
    CircumsphereOf4Points(points, center, radius);
    for (const Vector3f& p : points)
        EXPECT_NEAR(Magnitude(p - center), radius, 1e-4f);
}

TEST(MathFrustum, SpotLightPyramid)
{
    const Matrix4x4f light = Matrix4x4f().SetTranslate(Vector3f(1, 2, 3));
    Vector3f points[5];
    // The apex is the light's position. With length 10 and a factor of 2 the base reaches 10 / 2 =
    // 5 to each side, so the corners run from (1 - 5, 2 - 5, 3 + 10) to the opposite (6, 7, 13).
    GetSpotLightPyramidPoints(light, points, 10.0f, 2.0f);
    EXPECT_EQ(points[0], Vector3f(1, 2, 3));
    EXPECT_EQ(points[1], Vector3f(-4, -3, 13));
    EXPECT_EQ(points[3], Vector3f(6, 7, 13));
}

TEST(MathFrustum, ClipPolygonByPlane)
{
    const Plane keepPositiveX(Vector3f(1, 0, 0), 0.0f);
    const Vector3f triangle[3] = {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    Vector3f out[8], caps[8];
    uint8_t outCount = 0, capCount = 0;
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, keepPositiveX, outCount, out, capCount, caps));
    ASSERT_EQ(outCount, 3);
    // Only the starting vertex moves; the cyclic order, and with it the winding, is kept.
    EXPECT_EQ(out[0], triangle[1]); // rotated by one
    EXPECT_EQ(out[2], triangle[0]);
    EXPECT_EQ(capCount, 0);

    const Vector3f behind[3] = {{-1, 0, 0}, {-2, 1, 0}, {-3, 0, 0}};
    EXPECT_FALSE(ClipPolygonByPlane(3, behind, keepPositiveX, outCount, out, capCount, caps));
    EXPECT_EQ(outCount, 0);

    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    capCount = 1; // caps append after what is there
    // The plane x = 0 cuts two edges of the square. The four output points are two original
    // corners and two cuts, and the cuts also go into caps at 1 and 2, behind the entry already
    // counted.
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepPositiveX, outCount, out, capCount, caps));
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(capCount, 3);
    EXPECT_EQ(caps[1], Vector3f(0, -1, 0));
    EXPECT_EQ(caps[2], Vector3f(0, 1, 0));
    for (int k = 0; k < outCount; ++k)
        EXPECT_GE(out[k].x, 0.0f);

    // Fewer than three vertices do not form a polygon, so the call is refused.
    EXPECT_FALSE(ClipPolygonByPlane(2, square, keepPositiveX, outCount, out, capCount, caps));
}

TEST(MathFrustum, ClippedScreenBounds)
{
    Matrix4x4f viewProjection;
    viewProjection.SetOrtho(-1, 1, -1, 1, -10, 10);
    const Vector3f quads[8] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                               {-4, -4, 1},       {4, -4, 1},       {4, 4, 1},       {-4, 4, 1}};
    const uint8_t sizes[2] = {4, 4};

    MinMaxAABB bounds = MinMaxAABB::Empty();
    // Plane distance is the normal dotted with the point, plus d: the quads at z = 0 and z = 1
    // give -5 and -6, so neither survives.
    CalculateClippedScreenBounds(quads, sizes, 2, Plane(Vector3f(0, 0, -1), -5.0f), viewProjection, bounds);
    EXPECT_FALSE(bounds.IsValid()); // everything on the negative side: unchanged

    bounds = MinMaxAABB::Empty();
    // A count of 1 leaves the large second quad out; the first is cut at x = 0, which explains the
    // minimum x.
    CalculateClippedScreenBounds(quads, sizes, 1, Plane(Vector3f(1, 0, 0), 0.0f), viewProjection, bounds);
    EXPECT_TRUE(VectorsNear(bounds.m_Min, Vector3f(0, -0.5f, 0), 1e-6f));
    EXPECT_TRUE(VectorsNear(bounds.m_Max, Vector3f(0.5f, 0.5f, 0), 1e-6f));

    bounds = MinMaxAABB::Empty();
    // The plane keeps everything, as even x = -4 gives 6. The second quad's ±4 is limited to ±1 in
    // x and y, while its z = 1 maps to -1 / 10 = -0.1.
    CalculateClippedScreenBounds(quads, sizes, 2, Plane(Vector3f(1, 0, 0), 10.0f), viewProjection, bounds);
    EXPECT_EQ(bounds.m_Min.x, -1.0f);
    EXPECT_EQ(bounds.m_Max.y, 1.0f);
    EXPECT_NEAR(bounds.m_Min.z, -0.1f, 1e-6f); // z is not clamped
}

// Feeds 100 triangles, 300 points in all, that lie entirely on the kept side, so none of them is
// dropped before it reaches the bounds. The last triangle extends to x = 1.09, which the clamp
// brings back to 1.
TEST(MathFrustum, ClippingSurvivesMorePolygonsThanTheScratchHolds)
{
    std::vector<Vector3f> points;
    std::vector<uint8_t> sizes;
    for (int i = 0; i < 100; ++i)
    {
        const float x = float(i) * 0.01f;
        for (const Vector3f& p : {Vector3f(x, 0, 0), Vector3f(x + 0.1f, 0, 0), Vector3f(x, 0.1f, 0)})
            points.push_back(p);
        sizes.push_back(3);
    }
    Matrix4x4f identity = Matrix4x4f::Identity();
    MinMaxAABB bounds = MinMaxAABB::Empty();
    CalculateClippedScreenBounds(points.data(), sizes.data(), 100, Plane(Vector3f(0, 0, 1), 1.0f), identity, bounds);
    EXPECT_TRUE(bounds.IsValid());
    EXPECT_LE(bounds.m_Max.x, 1.0f);
}

TEST(MathFrustum, LightHullOfASliceInsideTheSceneBox)
{
    const MinMaxAABB slice(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    Vector3f corners[8];
    GetMinMaxAABBCorners(slice, corners);
    const MinMaxAABB scene(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    std::vector<Vector3f> hull = {Vector3f(7, 7, 7)}; // kept: points are appended
    CalculateLightHullPoints(corners, Vector3f(0, -1, 0), scene, hull);
    // One point kept from before, plus 6 faces with 4 corners each, and two points per corner: 49.
    ASSERT_EQ(hull.size(), 1u + 6 * 4 * 2);
    EXPECT_EQ(hull[0], Vector3f(7, 7, 7));
    // Starts at 1 to skip the kept point and steps by 2, because points come in pairs of hull
    // point and exit point.
    for (size_t i = 1; i < hull.size(); i += 2)
    {
        EXPECT_LE(std::fabs(hull[i].x), 1.0f);
        // Each point is followed by where a ray against the light leaves the box: the ceiling.
        EXPECT_EQ(hull[i + 1], Vector3f(hull[i].x, 10, hull[i].z));
    }

    // A slice outside the box leaves the output alone.
    const MinMaxAABB far(Vector3f(50, 50, 50), Vector3f(60, 60, 60));
    GetMinMaxAABBCorners(far, corners);
    std::vector<Vector3f> untouched = {Vector3f(1, 2, 3)};
    CalculateLightHullPoints(corners, Vector3f(0, -1, 0), scene, untouched);
    EXPECT_EQ(untouched.size(), 1u);
}

// Cameras start within 5 units of the origin while the box is only 2 high, and the frustum reaches
// 30 units, so slices stick out of the box and have to be clipped. Extruded points must stay
// inside as well.
TEST(MathFrustum, LightHullOfASliceCrossingTheSceneBoxStaysInside)
{
    MathRandom random(42);
    const MinMaxAABB scene(Vector3f(-10, -2, -10), Vector3f(10, 2, 10));
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f camera = Matrix4x4f().SetTR(random.Vector(-5, 5), random.Rotation());
        Vector3f corners[8];
        PerspectiveCorners(60, 1.5f, 0.3f, 30.0f, camera, corners);
        std::vector<Vector3f> hull;
        const Vector3f light = Normalize(random.Vector(-1, 1));
        CalculateLightHullPoints(corners, light, scene, hull);
        for (const Vector3f& p : hull)
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_GE(p[axis], scene.m_Min[axis] - 1e-3f);
                EXPECT_LE(p[axis], scene.m_Max[axis] + 1e-3f);
            }
    }
}
