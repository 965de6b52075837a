/*
 * Spawns particles from the emitter shapes and checks where they start and which way they fly. A
 * helper sets up a system with known dimensions and a start speed of 1, SpawnTestParticles fills
 * its buffer, and the tests read positions and velocities back. Limits of the geometry are
 * asserted per particle, while densities are compared as shares of a large sample. Mesh tests
 * build their meshes in code and hand them to the shape module before spawning, because the module
 * samples from the vertices, triangles and total area it keeps. The last test checks the computed
 * bounds against points that have travelled along their directions.
 */
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Meshes/Mesh.h"

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <cmath>
#include <vector>

namespace
{
constexpr float kRadius = 2.0f;
constexpr float kAngle = 30.0f;
constexpr float kLength = 3.0f;
// The tolerances below depend on this count. A share of 0.25 among 4000 points has a standard
// deviation of about 0.007, so the allowed 0.03 is more than four of them; a smaller sample would
// need wider limits.
constexpr size_t kCount = 4000;

// Sets the dimensions of all shapes whatever the type, so the tests can pass any type and then
// override single fields. Such overrides have to come before spawning to affect the particles.
ParticleSystem& MakeShapeSystem(ShapeType type, bool randomDirection = false)
{
    ParticleSystem& system = MakeTestParticleSystem("shape", 1234);
    ShapeModule& shape = system.GetShapeModule();
    shape.m_Type = type;
    shape.m_Radius = kRadius;
    shape.m_Angle = kAngle;
    shape.m_Length = kLength;
    // Full edge lengths, so the points lie within 1, 2 and 3 of the centre. They differ so that
    // swapped axes show.
    shape.m_BoxX = 2.0f;
    shape.m_BoxY = 4.0f;
    shape.m_BoxZ = 6.0f;
    shape.m_RandomDirection = randomDirection;
    // At speed 1 the velocity is the unit direction itself, which the tests rely on.
    system.GetInitialModule().m_StartSpeed.SetConstant(1.0f);
    return system;
}

// Distance from the z axis, around which the cones are built.
float Radial(const Vector3f& p)
{
    return std::sqrt(p.x * p.x + p.y * p.y);
}

// Angle between v and +z, in degrees.
float AngleFromZ(const Vector3f& v)
{
    // Rounding can push the quotient slightly past 1, where acos would return NaN; the clamp
    // prevents that. The vector must not have zero length.
    return std::acos(std::clamp(v.z / Magnitude(v), -1.0f, 1.0f)) * 57.29578f;
}

// Builds a mesh at run time: the object gets its instance ID, defaults and awake call first, then
// its data. Without indices the result is a mesh with no triangles, which one test uses.
Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<int32_t>& indices,
              const std::vector<ColorRGBA>& colors = {})
{
    Mesh* mesh = KELTO_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kRegisterNow);
    Object::AssignRuntimeInstanceID(mesh);
    mesh->ResetToDefaults();
    mesh->AwakeAfterLoad(kAwakePlain);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    // One normal per vertex, all along +z.
    std::vector<Vector3f> normals(positions.size(), Vector3f(0, 0, 1));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    // Without colours the call is left out, so the mesh has no colour data instead of an empty
    // set.
    if (!colors.empty())
        mesh->SetColors(colors.data(), uint32_t(colors.size()));
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, 0);
    return mesh;
}

// Four separate triangles along x with areas 1, 2, 3 and 4 (base 2, heights 1 to 4).
Mesh* NewFourTriangles()
{
    std::vector<Vector3f> positions;
    std::vector<int32_t> indices;
    for (int t = 0; t < 4; ++t)
    {
        // Triangles start 10 apart and are 2 wide, so a point's x alone tells which one it came
        // from: triangle 2 covers x from 20 to 22.
        const float x = float(t) * 10.0f;
        positions.push_back(Vector3f(x, 0, 0));
        positions.push_back(Vector3f(x + 2, 0, 0));
        positions.push_back(Vector3f(x, float(t + 1), 0));
        // No vertex is shared: triangle 2 uses indices 6, 7 and 8.
        indices.insert(indices.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    }
    return NewMesh(positions, indices);
}
} // namespace

// Checks the radius and direction of each point, then one share per shape that tells a uniform
// distribution from a clustered one.
TEST_F(ParticleSystemTest, SphereAndHemispherePointsLieInOrOnThemWithUniformDensity)
{
    struct Case
    {
        ShapeType type;
        bool shell, upper;
    };
    for (const Case& c : {Case{ShapeType::Sphere, false, false}, Case{ShapeType::SphereShell, true, false},
                          Case{ShapeType::Hemisphere, false, true}, Case{ShapeType::HemisphereShell, true, true}})
    {
        SCOPED_TRACE(int(c.type));
        ParticleSystem& system = MakeShapeSystem(c.type);
        SpawnTestParticles(system, kCount, 0.0f);
        const ParticleBuffer& b = system.GetParticles();
        size_t inner = 0, upperHalf = 0;
        for (size_t i = 0; i < kCount; ++i)
        {
            const float r = Magnitude(b.position[i]);
            if (c.shell)
            {
                ASSERT_NEAR(r, kRadius, 1e-4f);
            }
            else
            {
                ASSERT_LE(r, kRadius + 1e-4f);
            }
            if (c.upper)
            {
                ASSERT_GE(b.position[i].z, 0.0f);
            }
            // Radial direction, unit speed.
            ASSERT_NEAR(Magnitude(b.velocity[i]), 1.0f, 1e-4f);
            // Close to the centre the direction cannot be recovered from the position reliably,
            // and the division by r could fail.
            if (r > 1e-3f)
            {
                // The dot product divided by r is the cosine of the angle between them; 0.999
                // allows about 2.6 degrees.
                ASSERT_GT(Dot(b.velocity[i], b.position[i]) / r, 0.999f);
            }
            // Volume grows with the cube of the radius, so half of it holds 0.5 * 0.5 * 0.5 =
            // 0.125. A radius drawn evenly would put half of the points there.
            inner += r < kRadius / 2 ? 1 : 0;
            // The surface between two heights is proportional to their distance. From z = 1 to z =
            // 2 is a quarter of the sphere's height of 4 and half of the hemisphere's 2.
            upperHalf += b.position[i].z > kRadius / 2 ? 1 : 0;
        }
        if (c.shell)
        {
            // A quarter of a sphere's surface lies above z = r/2 (half of a hemisphere's).
            EXPECT_NEAR(double(upperHalf) / kCount, c.upper ? 0.5 : 0.25, 0.03);
        }
        else
        {
            // An eighth of a ball's volume lies within half its radius.
            EXPECT_NEAR(double(inner) / kCount, 0.125, 0.02);
        }
    }
}

// Covers flat cones, which emit from the base disc or its rim, and volume cones, which also place
// points along the length, with and without random directions.
TEST_F(ParticleSystemTest, ConePointsAndDirectionsStayWithinTheCone)
{
    const float tanTheta = std::tan(kAngle / 57.29578f);
    for (ShapeType type : {ShapeType::Cone, ShapeType::ConeShell, ShapeType::ConeVolume, ShapeType::ConeVolumeShell})
    {
        for (bool randomDirection : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << int(type) << " random " << randomDirection);
            ParticleSystem& system = MakeShapeSystem(type, randomDirection);
            SpawnTestParticles(system, kCount, 0.0f);
            const ParticleBuffer& b = system.GetParticles();
            size_t innerDisc = 0;
            for (size_t i = 0; i < kCount; ++i)
            {
                const Vector3f& p = b.position[i];
                const bool shell = type == ShapeType::ConeShell || type == ShapeType::ConeVolumeShell;
                const bool volume = type == ShapeType::ConeVolume || type == ShapeType::ConeVolumeShell;
                // A volume point goes up to the length along its direction:
                // the mantle's end at L cos(angle), the axis's at L.
                if (!volume)
                {
                    ASSERT_NEAR(p.z, 0.0f, 1e-5f);
                }
                else
                {
                    // For 30 degrees and length 3 the shell ends at z = 2.598, while points near
                    // the axis may reach 3.
                    ASSERT_LE(p.z, (shell ? kLength * std::cos(kAngle / 57.29578f) : kLength) + 1e-4f);
                }
                // The radius is 2 at the base and, at z = 2.598, 2 + 2.598 * 0.577 = 3.5.
                const float rim = kRadius + p.z * tanTheta; // the cone's radius at this height
                if (shell)
                {
                    ASSERT_NEAR(Radial(p), rim, 1e-3f);
                }
                else
                {
                    ASSERT_LE(Radial(p), rim + 1e-3f);
                }
                // Directions inside the cone's angle unless volume types draw them anew.
                if (!randomDirection || type == ShapeType::Cone || type == ShapeType::ConeShell)
                {
                    ASSERT_LE(AngleFromZ(b.velocity[i]), kAngle + 1e-2f);
                }
                innerDisc += Radial(p) < kRadius / 2 ? 1 : 0;
            }
            // The share holds for a flat filled disc. Shell points lie on the rim, and volume
            // points spread outwards with height.
            if (type == ShapeType::Cone) // a quarter of the disc's area lies within half its radius
            {
                EXPECT_NEAR(double(innerDisc) / kCount, 0.25, 0.03);
            }
        }
    }

    // A zero angle emits straight along +z from the base disc.
    ParticleSystem& straight = MakeShapeSystem(ShapeType::Cone);
    // With no opening angle the outward part of the direction has to vanish, wherever on the disc
    // the particle starts.
    straight.GetShapeModule().m_Angle = 0.0f;
    SpawnTestParticles(straight, 50, 0.0f);
    for (size_t i = 0; i < 50; ++i)
    {
        EXPECT_NEAR(straight.GetParticles().velocity[i].x, 0.0f, 1e-6f);
        EXPECT_NEAR(straight.GetParticles().velocity[i].z, 1.0f, 1e-6f);
    }
}

TEST_F(ParticleSystemTest, BoxPointsFillTheBoxAndFlyAlongZ)
{
    ParticleSystem& system = MakeShapeSystem(ShapeType::Box);
    SpawnTestParticles(system, kCount, 0.0f);
    const ParticleBuffer& b = system.GetParticles();
    // The box is centred on the origin, so the mean is 0 and the mean of the squares equals the
    // variance.
    Vector3f sum = kVector3fZero, squares = kVector3fZero;
    for (size_t i = 0; i < kCount; ++i)
    {
        const Vector3f& p = b.position[i];
        ASSERT_LE(std::fabs(p.x), 1.0f);
        ASSERT_LE(std::fabs(p.y), 2.0f);
        ASSERT_LE(std::fabs(p.z), 3.0f);
        ASSERT_EQ(b.velocity[i].z, 1.0f);
        sum += p;
        squares += Scale(p, p);
    }
    // Uniform: variance size^2 / 12 per axis.
    EXPECT_NEAR(squares.x / kCount, 4.0 / 12, 0.03);
    // The longer the edge, the more the squares scatter, hence a wider tolerance than for x.
    EXPECT_NEAR(squares.z / kCount, 36.0 / 12, 0.2);
    EXPECT_NEAR(sum.y / kCount, 0.0, 0.1);

    // A box of size 0 emits at the origin along +z.
    ParticleSystem& point = MakeShapeSystem(ShapeType::Box);
    // The direction does not come from the position here, so it survives a size of 0, unlike that
    // of a sphere with radius 0.
    point.GetShapeModule().m_BoxX = point.GetShapeModule().m_BoxY = point.GetShapeModule().m_BoxZ = 0.0f;
    SpawnTestParticles(point, 10, 0.0f);
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(point.GetParticles().position[i], kVector3fZero);
        EXPECT_EQ(point.GetParticles().velocity[i], Vector3f(0, 0, 1));
    }
}

// Checks that the scale is applied to the shape first and the emitter's rotation and translation
// afterwards, by undoing them in reverse order.
TEST_F(ParticleSystemTest, TheEmissionMatrixAndScalePlaceTheShape)
{
    ParticleSystem& system = MakeShapeSystem(ShapeType::SphereShell);
    ParticleSystemState& state = system.GetState();
    // The quaternion holds the sine and cosine of half the angle: 0.785398 is a quarter of pi, so
    // this is a turn of 90 degrees about z.
    state.localToWorld.SetTR(Vector3f(10, 0, 0), Quaternionf(0, 0, std::sin(0.785398f), std::cos(0.785398f)));
    state.emitterScale = Vector3f(2, 1, 1);
    // Has to come before spawning, so that the buffer has axes for the new particles to fill.
    system.GetParticles().SetUsesAxisOfRotation();
    SpawnTestParticles(system, 500, 0.0f);
    const ParticleBuffer& b = system.GetParticles();
    for (size_t i = 0; i < 500; ++i)
    {
        // Back in the emitter's frame the point lies on the scaled sphere.
        Matrix4x4f inverse;
        InvertMatrix4x4Affine(state.localToWorld, inverse);
        const Vector3f local = inverse.MultiplyPoint3(b.position[i]);
        // Undoes the emitter scale, which differs from 1 in x alone.
        const Vector3f unscaled(local.x / 2, local.y, local.z);
        ASSERT_NEAR(Magnitude(unscaled), kRadius, 1e-3f);
        // The scale stretches positions but must not change the speed.
        ASSERT_NEAR(Magnitude(b.velocity[i]), 1.0f, 1e-4f);
        ASSERT_NEAR(Magnitude(b.axisOfRotation[i]), 1.0f, 1e-4f);
        ASSERT_NEAR(b.axisOfRotation[i].z, 0.0f, 1e-6f);
    }

    // A direction of zero length (a sphere of radius 0) stops the particle.
    ParticleSystem& still = MakeShapeSystem(ShapeType::Sphere);
    still.GetShapeModule().m_Radius = 0.0f;
    SpawnTestParticles(still, 5, 0.0f);
    // Normalising the zero vector has to give zero, not NaN.
    EXPECT_EQ(still.GetParticles().velocity[3], kVector3fZero);
}

// Draws 20,000 points and compares the number per triangle with its share of the area; a separate
// check keeps points inside their triangle.
TEST_F(ParticleSystemTest, MeshTrianglesAreSampledByArea)
{
    ParticleSystem& system = MakeShapeSystem(ShapeType::Mesh);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetMesh(NewFourTriangles());
    // SetMesh has already derived the count and the total area, 1 + 2 + 3 + 4 = 10.
    ASSERT_EQ(shape.m_TriangleCount, 4);
    EXPECT_FLOAT_EQ(shape.m_TotalArea, 10.0f);

    constexpr size_t n = 20000;
    SpawnTestParticles(system, n, 0.0f);
    double observed[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = system.GetParticles().position[i];
        // The added 0.05 shifts the borders by half a unit, so an x of -0.0001 still counts as
        // triangle 0 rather than -1. The far end x = 22 gives 2.25 and stays in triangle 2.
        const int t = int(std::floor(p.x / 10.0f + 0.05f));
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        const float x = p.x - float(t) * 10.0f;
        // Inside triangle t: x >= 0, y >= 0 and x / 2 + y / height <= 1.
        ASSERT_GE(x, -1e-4f);
        ASSERT_GE(p.y, -1e-4f);
        ASSERT_LE(x / 2 + p.y / float(t + 1), 1.0f + 1e-4f);
        observed[t] += 1;
    }
    double chiSquare = 0;
    for (int t = 0; t < 4; ++t)
    {
        // Expected counts are 2000, 4000, 6000 and 8000. Choosing triangles evenly, 5000 each,
        // would give a chi-square of about 6,042, far above the limit.
        const double expected = n * double(t + 1) / 10.0;
        chiSquare += (observed[t] - expected) * (observed[t] - expected) / expected;
    }
    EXPECT_LT(chiSquare, 16.27); // 3 degrees of freedom, p = 0.001

    // Edges: every point lies on the edge from the third vertex to the first or the second.
    system.GetParticles().Resize(0);
    // The buffer was emptied because spawning appends and the loop reads from index 0. The mesh
    // data stays in place; just the placement changes.
    shape.m_PlacementMode = MeshPlacement::Edge;
    SpawnTestParticles(system, 2000, 0.0f);
    for (size_t i = 0; i < 2000; ++i)
    {
        const Vector3f& p = system.GetParticles().position[i];
        const int t = int(std::floor(p.x / 10.0f + 0.05f));
        const float x = p.x - float(t) * 10.0f;
        const bool onFirst = std::fabs(x) < 1e-4f;                               // (x, 0)-(x, h)
        // The base edge is not accepted: its midpoint x = 1, y = 0 gives 0.5 instead of 1 and is
        // not at x = 0 either.
        const bool onSecond = std::fabs(x / 2 + p.y / float(t + 1) - 1.0f) < 1e-4f; // (x + 2, 0)-(x, h)
        ASSERT_TRUE(onFirst || onSecond) << p.x << " " << p.y;
    }
}

TEST_F(ParticleSystemTest, MeshVerticesCarryTheirColourAndMissingDataLeavesParticlesAlone)
{
    ParticleSystem& system = MakeShapeSystem(ShapeType::Mesh);
    ShapeModule& shape = system.GetShapeModule();
    // A pure colour per vertex lets the test match a particle's colour with the vertex it sits on.
    const std::vector<ColorRGBA> colors = {ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1)};
    shape.SetMesh(NewMesh({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}, {0, 1, 2}, colors));
    shape.m_PlacementMode = MeshPlacement::Vertex;
    SpawnTestParticles(system, 60, 0.0f);
    const ParticleBuffer& b = system.GetParticles();
    for (size_t i = 0; i < 60; ++i)
    {
        // Exact comparison works because vertex placement takes the position as it is, without
        // interpolating.
        const int v = b.position[i].x == 1.0f ? 0 : (b.position[i].y == 1.0f ? 1 : 2);
        ASSERT_EQ(Magnitude(b.position[i]), 1.0f);
        const Color32 c = b.color[i];
        EXPECT_EQ(c.r, v == 0 ? 255 : 0);
        EXPECT_EQ(c.g, v == 1 ? 255 : 0);
        EXPECT_EQ(c.b, v == 2 ? 255 : 0);
    }

    // No triangles: the initial placement stays.
    ParticleSystem& empty = MakeShapeSystem(ShapeType::Mesh);
    // A vertex alone is not enough: without a triangle to choose, sampling must not touch the
    // particle, which keeps the origin and +z.
    empty.GetShapeModule().SetMesh(NewMesh({Vector3f(1, 0, 0)}, {}));
    EXPECT_EQ(empty.GetShapeModule().m_TriangleCount, 0);
    SpawnTestParticles(empty, 3, 0.0f);
    EXPECT_EQ(empty.GetParticles().position[2], kVector3fZero);
    EXPECT_EQ(empty.GetParticles().velocity[2], Vector3f(0, 0, 1));

    // A stored total above the triangles' sum falls back to triangle 0.
    ParticleRandom random(3);
    int zeroes = 0;
    for (int i = 0; i < 200; ++i)
    {
        Vector3f p, n;
        Color32 c;
        // The triangle's real area is about 0.87, so nearly all draws from a total of 100 run past
        // the sum and reach the fallback.
        SampleMesh(p, n, c, shape.m_Vertices.data(), shape.m_Triangles.data(), 0, random, 100.0f, false);
        // The three vertices are the unit points on the axes, so points of the triangle satisfy x
        // + y + z = 1.
        zeroes += std::fabs(p.x + p.y + p.z - 1.0f) < 1e-4f ? 1 : 0;
    }
    EXPECT_EQ(zeroes, 200);
}

// Tries the types 0 to 9 with and without random directions. Testing the two ends of the path is
// enough: a box is convex, so it also holds the straight line between them.
TEST_F(ParticleSystemTest, ShapeBoundsHoldEveryTravelledPoint)
{
    const float a = 0.5f, b = 3.0f;
    Mesh* mesh = NewFourTriangles();
    for (int type = 0; type <= 9; ++type)
    {
        for (bool randomDirection : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "type " << type << " random " << randomDirection);
            ParticleSystem& system = MakeShapeSystem(ShapeType(type), randomDirection);
            // A different scale per axis shows bounds that apply one factor to all of them.
            system.GetState().emitterScale = Vector3f(1.5f, 0.5f, 1.0f);
            if (type == int(ShapeType::Mesh))
                system.GetShapeModule().SetMesh(mesh);
            SpawnTestParticles(system, 1000, 0.0f);
            MinMaxAABB box = MinMaxAABB::Empty();
            CalculateShapeBounds(system.GetShapeModule(), box, system.GetState().emitterScale, a, b);
            const ParticleBuffer& particles = system.GetParticles();
            for (size_t i = 0; i < 1000; ++i)
            {
                // The bounds take distances, not times, so the speed is removed from the velocity.
                const Vector3f direction = NormalizeSafe(particles.velocity[i]);
                for (float d : {a, b})
                {
                    const Vector3f p = particles.position[i] + direction * d;
                    for (int k = 0; k < 3; ++k)
                    {
                        ASSERT_GE(p[k], box.m_Min[k] - 1e-3f) << "axis " << k << " particle " << i;
                        ASSERT_LE(p[k], box.m_Max[k] + 1e-3f) << "axis " << k << " particle " << i;
                    }
                }
            }
            // Takes the finished system off the live list before the next combination creates
            // another.
            system.RemoveFromLiveList();
        }
    }
}
