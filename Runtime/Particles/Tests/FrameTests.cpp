// The frame update of every listed system: pre-update, raycast budgets, the
// jobs and the end step.

#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Jobs/JobScheduler.h"

#include <string>
#include <vector>

namespace
{
// Emission is off so that the particle count, and with it the number of rays wanted, stays exactly
// what the test spawned.
ParticleSystem& WorldColliding(const char* name, size_t particles, int32_t quality)
{
    ParticleSystem& system = MakeTestParticleSystem(name);
    system.GetEmissionModule().m_Enabled = false;
    CollisionModule& collision = system.GetCollisionModule();
    collision.m_Enabled = true;
    collision.m_Type = CollisionType::World;
    collision.m_Quality = quality;
    SpawnTestParticles(system, particles, 0.0f);
    return system;
}

// A fixed number of shared rays, small enough that the systems of the budget test have to compete
// for them.
int32_t Budget300()
{
    return 300;
}

// One whole frame. Tests that need to look at a state between the two halves, such as the raycast
// budgets, call them separately instead.
void Frame(float dt)
{
    ParticleSystem::BeginUpdateAll(dt);
    ParticleSystem::EndUpdateAll();
}
} // namespace

// Each row pre-updates a fresh system twice, with a move in between, and checks which of the
// conditions let the velocity be recomputed. The matrices must follow the move in every row, even
// where the velocity is kept.
TEST_F(ParticleSystemTest, ThePreUpdateTakesTheEmitterVelocityFromTheMove)
{
    struct Row
    {
        const char* what;
        bool local, playing;
        float dt;
        Vector3f expected;
    } rows[] = {
        {"moved 1 along x in 0.1 s", false, true, 0.1f, Vector3f(10, 0, 0)},
        {"local space: always zero", true, true, 0.1f, kVector3fZero},
        {"not playing: kept", false, false, 0.1f, Vector3f(5, 5, 5)},
        {"a frame of 0.0001 s: kept", false, true, 0.0001f, Vector3f(5, 5, 5)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ParticleSystem& system = MakeTestParticleSystem("moving");
        system.GetSettings().localSpace = row.local;
        ParticleSystemState& state = system.GetState();
        state.playing = row.playing;
        // Gives the system a first position to measure from, so that the second call sees only the
        // move made below.
        ParticleSystem::PreUpdate(system, system.GetSettings(), state, false, 0.1f);
        EXPECT_EQ(state.emitterVelocity, kVector3fZero); // it did not move
        // A value no row could compute, so that a kept velocity can be told from one that was
        // recalculated or zeroed.
        state.emitterVelocity = Vector3f(5, 5, 5);
        Transform& transform = *system.GetGameObjectPtr()->GetTransform();
        transform.SetPosition(Vector3f(1, 0, 0));
        // A quarter turn about z. The world point (1, 2, 0) lies (0, 2, 0) from the system, and
        // undoing the turn makes that (2, 0, 0), which checks the inverse for both its offset and
        // its rotation.
        transform.SetRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
        ParticleSystem::PreUpdate(system, system.GetSettings(), state, false, row.dt);
        EXPECT_TRUE(CloseTo(state.emitterVelocity, row.expected, 1e-3f));
        EXPECT_TRUE(CloseTo(state.localToWorld.GetPosition(), Vector3f(1, 0, 0)));
        EXPECT_TRUE(CloseTo(state.worldToLocal.MultiplyPoint3(Vector3f(1, 2, 0)), Vector3f(2, 0, 0), 1e-5f));
        // Takes the system away again, so the next row starts with its own.
        Kelto::DestroyGameObjectHierarchy(*system.GetGameObjectPtr());
    }
}

// The capacity is the estimate for one child times the number of children, capped at 1024. Two
// birth children and one death child make the factor 3, while only the birth children need an
// accumulator.
TEST_F(ParticleSystemTest, TheCommandBufferHoldsTheEstimateForEveryChildUpTo1024)
{
    ParticleSystem& parent = MakeTestParticleSystem("parent");
    parent.GetEmissionModule().m_Enabled = false;
    SubEmittersModule& module = parent.GetSubEmittersModule();
    module.m_Enabled = true;
    module.m_SubEmittersBirth[0] = MakeTestParticleSystem("a").GetInstanceID();
    module.m_SubEmittersBirth[1] = MakeTestParticleSystem("b").GetInstanceID();
    module.m_SubEmittersDeath[0] = MakeTestParticleSystem("c").GetInstanceID();
    ParticleSystemState& state = parent.GetState();
    // One sub-step of 0.02 over d particles (no emission): d + 5 + d.
    for (const size_t particles : {100, 200})
    {
        SCOPED_TRACE(particles);
        // Drops the particles of the previous pass; without it the second pass would hold 300
        // instead of 200.
        parent.GetParticles().Resize(0);
        SpawnTestParticles(parent, particles, 0.0f);
        EXPECT_EQ(ParticleSystem::EstimateSubEmitterCommands(parent, state, false, 0.02f), 2 * particles + 5);
        state.queueSubEmitterCommands = true; // as the frame update sets it
        ParticleSystem::PreUpdate(parent, parent.GetSettings(), state, false, 0.02f);
        // With 100 particles this is 3 * 205 = 615, below the cap. With 200 it is 3 * 405 = 1215,
        // which the cap cuts to 1024.
        EXPECT_EQ(state.subEmitterCommandCapacity, std::min<size_t>(3 * (2 * particles + 5), 1024));
        EXPECT_EQ(parent.GetParticles().GetNumEmitAccumulators(), 2); // one per birth child
        ParticleSystem::EndUpdate(parent);
        EXPECT_EQ(state.subEmitterCommandCapacity, 0u);
        EXPECT_FALSE(state.queueSubEmitterCommands); // emissions outside the jobs go straight in
    }
    // A fixed step longer than the frame: one step's worth.
    SetTestFixedTimeStep(0.05f);
    // The last pass left 200 particles, so 205 is 200 + 5: the particles are counted once here and
    // not twice.
    EXPECT_EQ(ParticleSystem::EstimateSubEmitterCommands(parent, state, true, 0.02f), 205u);
}

// A mesh-mode renderer turns on the axis arrays of its system and of the
// descendants it draws; a child with its own renderer and that child's own
// descendants keep theirs off.
TEST_F(ParticleSystemTest, MeshModeSwitchesAxisArraysOnInTheDrawnHierarchy)
{
    ParticleSystem& root = MakeTestParticleSystem("root");
    ParticleSystem& drawn = MakeTestParticleSystem("drawn child");
    ParticleSystem& own = MakeTestParticleSystem("child with a renderer");
    ParticleSystem& below = MakeTestParticleSystem("below it");
    Kelto::GameObject& rootObject = *root.GetGameObjectPtr();
    ASSERT_TRUE(Kelto::AddComponent(rootObject, "ParticleSystemRenderer", nullptr));
    ASSERT_TRUE(Kelto::AddComponent(*own.GetGameObjectPtr(), "ParticleSystemRenderer", nullptr));
    rootObject.QueryComponent<ParticleSystemRenderer>()->m_RenderMode = ParticleRenderMode::Mesh;
    // The renderer's own tree is root with two children, drawn and own, and below hangs under own.
    // The walk has to stop at own, because that system has its own renderer.
    drawn.GetGameObjectPtr()->GetTransform()->SetParent(rootObject.GetTransform());
    own.GetGameObjectPtr()->GetTransform()->SetParent(rootObject.GetTransform());
    below.GetGameObjectPtr()->GetTransform()->SetParent(own.GetGameObjectPtr()->GetTransform());
    // Only the root is pre-updated, so the arrays of the drawn child can only have been switched
    // on through its ancestor.
    ParticleSystem::PreUpdate(root, root.GetSettings(), root.GetState(), false, 0.02f);
    for (ParticleSystem* system : {&root, &drawn})
    {
        EXPECT_TRUE(system->GetParticles().GetUsesAxisOfRotation());
        EXPECT_TRUE(system->GetStagingParticles().GetUsesAxisOfRotation());
    }
    for (ParticleSystem* system : {&own, &below})
    {
        EXPECT_FALSE(system->GetParticles().GetUsesAxisOfRotation());
        EXPECT_FALSE(system->GetStagingParticles().GetUsesAxisOfRotation());
    }
}

// Three systems of quality 1 share 300 rays, an even 100 each. a uses its 100 and b needs only 10,
// so the 90 left over go to the first system that still wants some, which is c: 100 + 90 = 190.
// The quality 0 system is served outside that pool, and the system colliding with planes needs no
// rays.
TEST_F(ParticleSystemTest, SharedRaycastBudgetsGoEvenlyThenLeftoversToTheEarliest)
{
    ParticleSystem::SetRaycastBudgetSource(&Budget300);
    ParticleSystem& a = WorldColliding("a", 100, 1);
    ParticleSystem& b = WorldColliding("b", 10, 1);
    ParticleSystem& c = WorldColliding("c", 1000, 1);
    ParticleSystem& everyone = WorldColliding("quality 0", 50, 0);
    ParticleSystem& planes = WorldColliding("planes", 50, 1);
    // Changed after the helper set it to World, so this system differs from the others in its
    // collision type alone.
    planes.GetCollisionModule().m_Type = CollisionType::Planes;
    ParticleSystem::BeginUpdateAll(0.02f);
    EXPECT_EQ(a.m_RaycastBudget, 100);
    EXPECT_EQ(b.m_RaycastBudget, 10);
    EXPECT_EQ(c.m_RaycastBudget, 190);
    EXPECT_EQ(everyone.m_RaycastBudget, 50); // one ray per particle
    EXPECT_EQ(planes.m_RaycastBudget, 0);
    // The budgets are read while the frame is open; it must still be closed before the test goes
    // on.
    ParticleSystem::EndUpdateAll();
    // The source is shared by all systems and outlives the test unless it is put back.
    ParticleSystem::SetRaycastBudgetSource(nullptr);
}

TEST_F(ParticleSystemTest, QualityTwoCastsOnEveryFifthFrame)
{
    ParticleSystem& system = WorldColliding("coarse", 20, 2);
    std::vector<int> casting;
    // Frames count from 1, so the expected list says that the first cast comes on the fifth frame
    // and not on the very first.
    for (int frame = 1; frame <= 15; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.02f);
        if (system.m_RaycastBudget > 0)
            casting.push_back(frame);
        ParticleSystem::EndUpdateAll();
    }
    EXPECT_EQ(casting, (std::vector<int>{5, 10, 15}));
}

// Covers the frames that have little or nothing to do, then the removal of a system while the list
// is being walked.
TEST_F(ParticleSystemTest, ShortFramesEmptyListsAndInactiveSystems)
{
    // An empty list: nothing to do, nothing breaks.
    Frame(0.02f);
    ParticleSystem::SyncJobs();

    ParticleSystem& first = MakeTestParticleSystem("first");
    ParticleSystem& second = MakeTestParticleSystem("second");
    ParticleSystem& third = MakeTestParticleSystem("third");
    // A frame shorter than 0.0001 s updates nothing.
    Frame(0.00005f);
    EXPECT_EQ(first.GetState().time, 0.0f);
    EXPECT_EQ(first.GetParticleCount(), 0u);

    // The inactive first system leaves the list; the third, moved into its
    // slot, is still updated in the same frame.
    first.GetGameObjectPtr()->SetActive(false);
    Frame(0.02f);
    EXPECT_EQ(first.GetLiveIndex(), -1);
    EXPECT_EQ(third.GetLiveIndex(), 0);
    EXPECT_FLOAT_EQ(third.GetState().time, 0.02f);
    EXPECT_FLOAT_EQ(second.GetState().time, 0.02f);
    EXPECT_EQ(first.GetState().time, 0.0f);
}

// The jobs touch only their own system: 50 systems come out the same on
// worker threads as inline.
TEST_F(ParticleSystemTest, FiftySystemsGiveTheSameParticlesOnWorkersAsInline)
{
    // Builds the same 50 systems, runs 20 frames and flattens the particles into one list. Seeds,
    // rates, speeds and positions depend only on the index, so two runs can differ only in how the
    // work was scheduled. With no workers it creates no scheduler.
    auto run = [](int workers) {
        if (workers > 0)
            CreateJobScheduler(workers);
        std::vector<ParticleSystem*> systems;
        for (uint32_t i = 0; i < 50; ++i)
        {
            ParticleSystem& system = MakeTestParticleSystem("worker", i * 3);
            system.GetEmissionModule().m_Rate.SetConstant(100.0f + float(i));
            system.GetVelocityModule().m_Enabled = true;
            system.GetVelocityModule().m_Y.SetConstant(float(i) * 0.1f);
            system.GetGameObjectPtr()->GetTransform()->SetPosition(Vector3f(float(i), 0, 0));
            systems.push_back(&system);
        }
        for (int frame = 0; frame < 20; ++frame)
            Frame(1.0f / 30.0f);
        std::vector<float> values;
        for (ParticleSystem* system : systems)
        {
            const ParticleBuffer& buffer = system->GetParticles();
            // The count goes in ahead of the particles, so a system with one particle more or less
            // shows up as a difference in its own right.
            values.push_back(float(buffer.GetParticleCount()));
            for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            {
                values.push_back(buffer.position[i].x);
                values.push_back(buffer.position[i].y);
                values.push_back(buffer.position[i].z);
                values.push_back(buffer.lifetime[i]);
            }
            // Empties the list of systems for the next run, and does so before the scheduler is
            // destroyed.
            Kelto::DestroyGameObjectHierarchy(*system->GetGameObjectPtr());
        }
        if (workers > 0)
            DestroyJobScheduler();
        return values;
    };
    const std::vector<float> inline_ = run(0);
    const std::vector<float> threaded = run(4);
    // Keeps two empty runs from passing as equal: 2000 values are far fewer than about 0.67 s at
    // 100 or more particles a second should leave.
    EXPECT_GT(inline_.size(), 50u * 40);
    // Compared exactly, with no tolerance, since the same operations in the same order on each
    // system must give the same bits.
    EXPECT_EQ(inline_, threaded);
}
