// The particle renderer's quads: corners and texture coordinates of each
// mode, the texture sheet over a life, the size limit, unknown modes, the
// back-to-front order and the bounds with stretched tails.
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include <cmath>
#include <vector>

namespace
{
Particle At(const Vector3f& position, float size = 2, const Vector3f& velocity = Vector3f(0, 0, 0))
{
    Particle p{};
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.energy = p.startEnergy = 1;
    p.color = Color32(10, 20, 30, 40);
    return p;
}

std::vector<ParticleVertex> Build(const Particle& p, const ParticleQuadSettings& settings)
{
    std::vector<ParticleVertex> v(4);
    BuildParticleQuads(&p, 1, settings, v.data());
    return v;
}

void ExpectCorners(const std::vector<ParticleVertex>& v, std::initializer_list<Vector3f> corners)
{
    int k = 0;
    for (const Vector3f& c : corners)
    {
        EXPECT_TRUE(CompareApproximately(v[k].position, c, 1e-5f))
            << "corner " << k << ": " << v[k].position.x << ", " << v[k].position.y << ", " << v[k].position.z;
        ++k;
    }
}
} // namespace

TEST(ParticleQuadsTests, EachModeBuildsItsCorners)
{
    ParticleQuadSettings s; // identity view, no size limit
    // Mode 0: a square around the particle.
    auto v = Build(At(Vector3f(1, 2, -5)), s);
    ExpectCorners(v, {Vector3f(0, 3, -5), Vector3f(2, 3, -5), Vector3f(2, 1, -5), Vector3f(0, 1, -5)});
    EXPECT_EQ(v[0].normal, Vector3f(0, 0, 1));
    EXPECT_EQ(v[2].color.AsUInt32(), Color32(10, 20, 30, 40).AsUInt32());
    EXPECT_EQ(v[0].uv, Vector2f(0, 1));
    EXPECT_EQ(v[1].uv, Vector2f(1, 1));
    EXPECT_EQ(v[2].uv, Vector2f(1, 0));
    EXPECT_EQ(v[3].uv, Vector2f(0, 0));
    // Mode 0 turned a quarter: clockwise on screen.
    Particle turned = At(Vector3f(0, 0, -5));
    turned.rotation = 1.5707964f;
    ExpectCorners(Build(turned, s), {Vector3f(1, 1, -5), Vector3f(1, -1, -5), Vector3f(-1, -1, -5), Vector3f(-1, 1, -5)});

    // Mode 1: from the particle forward along its velocity, width across.
    s.mode = kParticleStretched;
    s.lengthScale = 2; // S = 2 * size / speed: the head 4 ahead
    ExpectCorners(Build(At(Vector3f(0, 0, -5), 2, Vector3f(3, 0, 0)), s),
                  {Vector3f(0, 1, -5), Vector3f(4, 1, -5), Vector3f(4, -1, -5), Vector3f(0, -1, -5)});
    // At rest: a zero-length quad facing right.
    ExpectCorners(Build(At(Vector3f(0, 0, -5)), s),
                  {Vector3f(0, 1, -5), Vector3f(0, 1, -5), Vector3f(0, -1, -5), Vector3f(0, -1, -5)});

    // Mode 3: back along the velocity; the width lies across the plane through the camera.
    s.mode = kParticleStretchedTail;
    ExpectCorners(Build(At(Vector3f(0, 0, -5), 2, Vector3f(3, 0, 0)), s),
                  {Vector3f(0, -1, -5), Vector3f(-4, -1, -5), Vector3f(-4, 1, -5), Vector3f(0, 1, -5)});
    // At rest: zero width.
    ExpectCorners(Build(At(Vector3f(0, 0, -5)), s),
                  {Vector3f(0, 0, -5), Vector3f(0, 0, -5), Vector3f(0, 0, -5), Vector3f(0, 0, -5)});

    // Mode 4: flat in the x-z plane.
    s.mode = kParticleHorizontal;
    ExpectCorners(Build(At(Vector3f(0, 0, -5)), s),
                  {Vector3f(-1, 0, -4), Vector3f(1, 0, -4), Vector3f(1, 0, -6), Vector3f(-1, 0, -6)});
    // Turned: the corners lie on the turned axes.
    ExpectCorners(Build(turned, s),
                  {Vector3f(0, 0, -4), Vector3f(-1, 0, -5), Vector3f(0, 0, -6), Vector3f(1, 0, -5)});

    // Mode 5 with the axes the renderer gives it: upright, one edge along y.
    s.mode = kParticleVertical;
    s.axisA = Vector3f(1, 0, 0);
    s.axisB = Vector3f(0, 1, 0);
    ExpectCorners(Build(At(Vector3f(0, 0, -5)), s),
                  {Vector3f(-1, 1, -5), Vector3f(1, 1, -5), Vector3f(1, -1, -5), Vector3f(-1, -1, -5)});

    // Unknown modes: zero-size quads, still four vertices each.
    for (int32_t mode : {-1, 6, 99})
    {
        s.mode = mode;
        ExpectCorners(Build(At(Vector3f(1, 2, -5)), s),
                      {Vector3f(1, 2, -5), Vector3f(1, 2, -5), Vector3f(1, 2, -5), Vector3f(1, 2, -5)});
    }
}

TEST(ParticleQuadsTests, AViewMatrixTakesCornersToViewSpace)
{
    ParticleQuadSettings s;
    s.toView.SetTranslate(Vector3f(0, 0, -10));
    ExpectCorners(Build(At(Vector3f(0, 0, 0)), s),
                  {Vector3f(-1, 1, -10), Vector3f(1, 1, -10), Vector3f(1, -1, -10), Vector3f(-1, -1, -10)});
}

TEST(ParticleQuadsTests, APerspectiveSizeLimitKeepsCloseParticlesSmall)
{
    ParticleQuadSettings s;
    s.maxWorldSize = 10; // limit(z) = -10 / 100 * z
    s.farClip = 100;
    // At depth -5 the limit is 0.5: the size-2 particle is drawn 0.5 wide.
    ExpectCorners(Build(At(Vector3f(0, 0, -5)), s), {Vector3f(-0.25f, 0.25f, -5), Vector3f(0.25f, 0.25f, -5),
                                                      Vector3f(0.25f, -0.25f, -5), Vector3f(-0.25f, -0.25f, -5)});
    // Far away the particle keeps its size.
    ExpectCorners(Build(At(Vector3f(0, 0, -50)), s),
                  {Vector3f(-1, 1, -50), Vector3f(1, 1, -50), Vector3f(1, -1, -50), Vector3f(-1, -1, -50)});
    s.orthographic = true;
    s.maxWorldSize = 1;
    ExpectCorners(Build(At(Vector3f(0, 0, -50)), s), {Vector3f(-0.5f, 0.5f, -50), Vector3f(0.5f, 0.5f, -50),
                                                       Vector3f(0.5f, -0.5f, -50), Vector3f(-0.5f, -0.5f, -50)});
}

TEST(ParticleQuadsTests, ATwoByTwoSheetRunsThroughItsFramesOverALife)
{
    EXPECT_TRUE(ComputeParticleUVFrames(1, 1).empty());
    EXPECT_TRUE(ComputeParticleUVFrames(0, -3).empty());
    const std::vector<Rectf> frames = ComputeParticleUVFrames(2, 2);
    ASSERT_EQ(frames.size(), 4u);
    ParticleQuadSettings s;
    s.uvFrames = frames.data();
    s.frameCount = 4;
    s.framePasses = 4; // one cycle
    struct Step { float energy; Vector2f topLeft; };
    const Step steps[] = {
        {1.0f, Vector2f(0, 1)},      // frame 0, top left
        {0.8f, Vector2f(0, 1)},
        {0.7f, Vector2f(0.5f, 1)},   // frame 1, top right
        {0.4f, Vector2f(0, 0.5f)},   // frame 2, bottom left
        {0.2f, Vector2f(0.5f, 0.5f)}, // frame 3, bottom right
        {0.0f, Vector2f(0, 1)},      // the exact end wraps to frame 0
    };
    for (const Step& step : steps)
    {
        Particle p = At(Vector3f(0, 0, -5));
        p.energy = step.energy;
        const auto v = Build(p, s);
        EXPECT_EQ(v[0].uv, step.topLeft) << step.energy;
        EXPECT_EQ(v[2].uv, step.topLeft + Vector2f(0.5f, -0.5f)) << step.energy;
    }
}

TEST(ParticleQuadsTests, SortingIsBackToFrontStableAndLeavesAnOrderedArrayAlone)
{
    ParticleArray particles(kMemParticles);
    const float depths[] = {-3, -9, -3, -1, -9};
    for (int i = 0; i < 5; ++i)
    {
        Particle p = At(Vector3f(0, 0, depths[i]));
        p.size = float(i); // tells equal depths apart
        particles.push_back(p);
    }
    std::vector<float> scratch;
    std::vector<uint32_t> order;
    std::vector<Particle> staging;
    SortParticlesBackToFront(particles, Matrix4x4f::Identity(), scratch, order, staging);
    const float expected[] = {1, 4, 0, 2, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(particles[i].size, expected[i]);
    // Already in order: nothing is written (the staging stays unused).
    staging.clear();
    order.clear();
    SortParticlesBackToFront(particles, Matrix4x4f::Identity(), scratch, order, staging);
    EXPECT_TRUE(staging.empty());
    EXPECT_TRUE(order.empty());
}

class ParticleRendererTest : public LegacyParticlesTest
{
};

TEST_F(ParticleRendererTest, BoundsHoldTheParticlesTheirSizeAndStretchedTails)
{
    Kelto::GameObject& gameObject = NewObject("drawn", Vector3f(0, 0, 0), {"EllipsoidParticleEmitter", "ParticleRenderer"});
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    auto& renderer = Get<ParticleRenderer>(gameObject);
    emitter.m_Emit = false;
    emitter.m_MinSize = emitter.m_MaxSize = 2;
    Frame(0.1f); // the context takes maxSize
    Particle p = At(Vector3f(1, 2, 3), 2, Vector3f(0, 0, 4));
    emitter.GetParticles().push_back(p);
    emitter.GetUpdateContext().ResetBounds();
    emitter.GetUpdateContext().Encapsulate(p.position);

    renderer.m_BoundsDirty = true;
    AABB box;
    renderer.GetWorldAABB(box);
    const float m = 2 * 0.70710677f;
    EXPECT_TRUE(CompareApproximately(box.GetMin(), Vector3f(1 - m, 2 - m, 3 - m)));
    EXPECT_TRUE(CompareApproximately(box.GetMax(), Vector3f(1 + m, 2 + m, 3 + m)));

    renderer.m_StretchParticles = kParticleStretchedTail;
    renderer.m_VelocityScale = 0.5f; // tail = position - v * (0.5 + 2 * 2 / 4) = z - 6
    renderer.m_BoundsDirty = true;
    renderer.GetWorldAABB(box);
    EXPECT_TRUE(CompareApproximately(box.GetMin(), Vector3f(1 - m, 2 - m, -3 - m)));
    EXPECT_TRUE(CompareApproximately(box.GetMax(), Vector3f(1 + m, 2 + m, 3 + m)));
}

TEST_F(ParticleRendererTest, ConsistencyAndTheFrameTableFollowTheSettings)
{
    Kelto::GameObject& gameObject = NewObject("drawn", Vector3f(0, 0, 0), {"ParticleRenderer"});
    auto& renderer = Get<ParticleRenderer>(gameObject);
    renderer.m_MaxParticleSize = -1;
    renderer.m_XTile = -4;
    renderer.m_YTile = 3;
    renderer.m_Cycles = -2;
    renderer.CheckConsistency();
    EXPECT_EQ(renderer.m_MaxParticleSize, 0.0f);
    EXPECT_EQ(renderer.m_XTile, 1);
    EXPECT_EQ(renderer.m_Cycles, 0.0f);
    renderer.ComputeUVFrames();
    EXPECT_EQ(renderer.GetFrameCount(), 3);
    EXPECT_FALSE(renderer.IsRenderable()); // no particles yet
}
