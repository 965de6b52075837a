// What the renderer prepares before drawing: gathering the hierarchy, the
// render arrays and sorting.

#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The component is added by class name, so the typed reference has to be looked up afterwards. The
// game object holds the component; callers just borrow it.
ParticleSystemRenderer& AddRenderer(ParticleSystem& system)
{
    Kelto::AddComponent(*system.GetGameObjectPtr(), "ParticleSystemRenderer", nullptr);
    return *system.GetGameObjectPtr()->QueryComponent<ParticleSystemRenderer>();
}

// The parent relation is set between the transforms of the two game objects, not between the
// systems themselves.
void Parent(ParticleSystem& child, ParticleSystem& parent)
{
    child.GetGameObjectPtr()->GetTransform()->SetParent(parent.GetGameObjectPtr()->GetTransform());
}

// Leaves the entries uninitialised: the caller or the gathering code has to write them before
// anything reads them.
void Allocate(ParticleRenderArrays& arrays, size_t count)
{
    arrays.colors.resize_uninitialized(count);
    arrays.sizes.resize_uninitialized(count);
}
} // namespace

// Runs four modes over the same three particles. The age identifies a particle after sorting. It
// is checked in the buffer and, through a copy in the sizes, in the render arrays, so a sort that
// moved one without the other fails.
TEST_F(ParticleSystemTest, SortingOrdersByDepthOrAgeAndCarriesTheRenderArrays)
{
    ParticleSystem& system = MakeTestParticleSystem("sorted");
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 3, 0.0f);
    const float ages[] = {0.5f, 0.1f, 0.3f};
    // Index 1 is both youngest and farthest, index 0 both oldest and nearest. Distance and
    // youngest first therefore expect the same order, and oldest first the reverse.
    const float depths[] = {-2.0f, -10.0f, -6.0f};
    struct Row
    {
        const char* what;
        ParticleSortMode mode;
        std::vector<float> expectedAges;
    } rows[] = {
        {"by distance: farthest (most negative depth) first", ParticleSortMode::Distance, {0.1f, 0.3f, 0.5f}},
        {"youngest first", ParticleSortMode::YoungestFirst, {0.1f, 0.3f, 0.5f}},
        {"oldest first", ParticleSortMode::OldestFirst, {0.5f, 0.3f, 0.1f}},
        {"none keeps the order", ParticleSortMode::None, {0.5f, 0.1f, 0.3f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleRenderArrays arrays;
        Allocate(arrays, 3);
        for (size_t i = 0; i < 3; ++i)
        {
            // Written again for each row because the previous sort reordered the buffer in place.
            // Age is derived as startLifetime - lifetime, so an age of 0.1 is stored as a lifetime
            // of 0.9.
            buffer.startLifetime[i] = 1.0f;
            buffer.lifetime[i] = 1.0f - ages[i];
            buffer.position[i] = Vector3f(float(i), 0, depths[i]);
            arrays.sizes[i] = ages[i]; // follows its particle
        }
        // With an identity matrix a particle's z is its depth.
        ParticleSystemRenderer::SortParticles(Matrix4x4f::Identity(), buffer, row.mode, &arrays);
        for (size_t i = 0; i < 3; ++i)
        {
            // The age is recomputed by subtraction and may be off by rounding; the size is a moved
            // copy and has to match exactly.
            EXPECT_NEAR(buffer.startLifetime[i] - buffer.lifetime[i], row.expectedAges[i], 1e-6f) << i;
            EXPECT_EQ(arrays.sizes[i], row.expectedAges[i]) << i;
        }
    }
}

TEST_F(ParticleSystemTest, SortKeysOfUpTo248ParticlesStayOnTheStack)
{
    ParticleSystem& system = MakeTestParticleSystem("many");
    ParticleBuffer& buffer = system.GetParticles();
    for (const size_t count : {248, 249})
    {
        SCOPED_TRACE(count);
        // SpawnTestParticles appends, so the buffer is emptied before the second count.
        buffer.Resize(0);
        SpawnTestParticles(system, count, 0.0f);
        // 7919 shares no factor with 248 or 249, so the depths are a shuffled 0 to count - 1
        // without duplicates. For 248, i = 1 gives 231 and i = 2 gives 214.
        for (size_t i = 0; i < count; ++i)
            buffer.position[i] = Vector3f(0, 0, -float((i * 7919) % count));
        ParticleSystemRenderer::SortParticles(Matrix4x4f::Identity(), buffer, ParticleSortMode::Distance, nullptr);
        // The flag describes the latest sort, so it has to be read before another one runs.
        EXPECT_EQ(ParticleSystemRenderer::LastSortUsedStack(), count == 248);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(buffer.position[i].z, -float(count - 1 - i));
    }
}

// Beyond about 53,687 units (or seconds) the key no longer fits 32 bits: it
// saturates instead of being undefined.
TEST_F(ParticleSystemTest, SortKeysSaturateAtTheInt32Range)
{
    // The key is the value times 40,000, clamped: 60,000 would give 2,400,000,000, above the
    // maximum of 2,147,483,647. NaN lies on neither side of a limit and gets the key 0.
    struct Row
    {
        float value;
        int32_t key;
    } rows[] = {
        {1.0f, 40000},
        {-2.5f, -100000},
        {53687.0f, 2147480064}, // the float nearest 53,687 x 40,000
        {60000.0f, std::numeric_limits<int32_t>::max()},
        {-1e30f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::nanf(""), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParticleSystemRenderer::SortKey(row.value), row.key) << row.value;

    // Far particles still sort behind near ones.
    ParticleSystem& system = MakeTestParticleSystem("far");
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 3, 0.0f);
    buffer.position[0] = Vector3f(0, 0, -1);
    // Times 40,000 this is -40 billion, clamped to the minimum. That is still below the -200,000
    // of z = -5, but two particles both beyond the range would share a key.
    buffer.position[1] = Vector3f(0, 0, -1e6f);
    buffer.position[2] = Vector3f(0, 0, -5);
    ParticleSystemRenderer::SortParticles(Matrix4x4f::Identity(), buffer, ParticleSortMode::Distance, nullptr);
    EXPECT_EQ(buffer.position[0].z, -1e6f);
    EXPECT_EQ(buffer.position[2].z, -1.0f);
}

// A renderer draws its system and the renderer-less systems below it; those
// simulating in local space are brought into world space; a child with its
// own renderer (and what lies below it) is left to that renderer.
TEST_F(ParticleSystemTest, TheHierarchyIsGatheredInWorldSpace)
{
    // The tree is root over local and own, and own over below. Root's renderer should draw root
    // and local.
    ParticleSystem& root = MakeTestParticleSystem("root");
    ParticleSystem& local = MakeTestParticleSystem("local child");
    ParticleSystem& own = MakeTestParticleSystem("own renderer");
    ParticleSystem& below = MakeTestParticleSystem("below own");
    AddRenderer(root);
    AddRenderer(own);
    Parent(local, root);
    Parent(own, root);
    Parent(below, own);
    local.GetSettings().localSpace = true;
    // The offset of 5 in y exists only in the transform, so it shows whether local positions were
    // converted.
    local.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(0, 5, 0));
    local.GetSizeModule().m_Enabled = true;
    local.GetSizeModule().m_Curve.SetConstant(0.5f);
    // Eight particles in all, of which the four of root and local should be counted.
    for (ParticleSystem* system : {&root, &local, &own, &below})
        SpawnTestParticles(*system, 2, 0.0f);
    local.GetParticles().position[1] = Vector3f(1, 0, 0);

    // The count is added to, so it starts at 0. It has to be known before gathering, which writes
    // into arrays already sized for it.
    size_t count = 0;
    ParticleSystemRenderer::CountParticlesInHierarchy(count, root, true);
    ASSERT_EQ(count, 4u);
    ParticleBuffer gathered;
    gathered.Resize(count);
    ParticleRenderArrays arrays;
    Allocate(arrays, count);
    // Advances past each gathered system: root fills entries 0 and 1, local fills 2 and 3. Entry 3
    // is therefore local's particle 1.
    size_t offset = 0;
    ParticleSystemRenderer::GatherParticlesInHierarchy(offset, gathered, arrays, root, true, false);
    EXPECT_EQ(offset, 4u);
    EXPECT_TRUE(CloseTo(gathered.position[3], Vector3f(1, 5, 0)));
    EXPECT_TRUE(CloseTo(gathered.position[0], root.GetParticles().position[0]));
    // The render sizes went through each system's own size module.
    EXPECT_EQ(arrays.sizes[0], root.GetParticles().size[0]);
    EXPECT_FLOAT_EQ(arrays.sizes[3], local.GetParticles().size[1] * 0.5f);

    // Its box: the root's own and the local child's, in the root's space
    // (the child's local box moved up with it).
    root.GetState().boundsMin = Vector3f(-1, -1, -1);
    root.GetState().boundsMax = Vector3f(1, 1, 1);
    // Moved up by 5 this becomes (0, 5, 0) to (2, 7, 2); joined with root's box it gives the
    // expected maximum of (2, 7, 2).
    local.GetState().boundsMin = Vector3f(0, 0, 0);
    local.GetState().boundsMax = Vector3f(2, 2, 2);
    // Large enough to show in the result if the child with its own renderer were included by
    // mistake.
    own.GetState().boundsMax = Vector3f(100, 100, 100);
    MinMaxAABB box;
    ParticleSystemRenderer::CombineBoundsInHierarchy(root, box);
    EXPECT_EQ(box.m_Min, Vector3f(-1, -1, -1));
    EXPECT_EQ(box.m_Max, Vector3f(2, 7, 2));
}
