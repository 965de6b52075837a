// World collisions on the physics kit: the particle engine started with the
// physics classes, a static floor and a crate on a rigid body, and the
// collision step casting through the physics module's ray service.

#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/Tests/PhysicsTestEngine.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/IRaycast.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Objects/Transform.h"

#include "Runtime/Core/Math/Matrix4x4f.h"
#include "Runtime/Core/Math/Quaternionf.h"

#include <gtest/gtest.h>

namespace
{
// Contacts sit 1e-5 off the surface, so bounced positions are 2e-5 off the
// mirrored ones.
constexpr float kContact = 1e-4f;

class ParticleWorldCollisionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPhysicsTestEngine(&RegisterParticleSystemClasses);
        // The floor's top at y 0; a crate on a body whose top is at y 1, at x 10.
        Kelto::GameObject& floor = NewPhysicsTestObject("floor", Vector3f(0, -0.5f, 0), {"BoxCollider"});
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(40, 1, 40));
        m_Floor = floor.QueryComponent<BoxCollider>()->GetInstanceID();
        Kelto::GameObject& crate = NewPhysicsTestObject("crate", Vector3f(10, 0.5f, 0), {"BoxCollider", "Rigidbody"});
        m_Crate = crate.QueryComponent<BoxCollider>()->GetInstanceID();
        m_CrateBody = crate.QueryComponent<Rigidbody>()->GetInstanceID();
        ASSERT_NE(GetRaycastInterface(), nullptr);
    }
    void TearDown() override
    {
        DynamicArray<ParticleSystem*>& live = GetLiveParticleSystems();
        while (!live.empty())
            live.back()->RemoveFromLiveList();
        StopPhysicsTestEngine();
    }

    ParticleSystem& WorldSystem(int32_t quality, size_t particles)
    {
        ParticleSystem& system = MakeTestParticleSystem("sparks");
        CollisionModule& module = system.GetCollisionModule();
        module.m_Enabled = true;
        module.m_Type = CollisionType::World;
        module.m_Quality = quality;
        module.m_Bounce = 1.0f;
        module.m_LifetimeLoss = 0.25f;
        module.m_SendCollisionMessages = true;
        SpawnTestParticles(system, particles, 0.0f);
        return system;
    }

    int32_t m_Floor = 0, m_Crate = 0, m_CrateBody = 0;
};

} // namespace

// Quality 0: every particle casts the ray of its own step, static and
// dynamic colliders alike; the bounce mirrors the part of the step below the
// surface, and each world hit leaves an event naming the collider.
TEST_F(ParticleWorldCollisionTest, EveryParticleCastsItsStepAtQualityZero)
{
    for (const bool local : {false, true})
    {
        SCOPED_TRACE(local ? "local space, emitter at y 5" : "world space");
        ParticleSystem& system = WorldSystem(0, 3);
        ParticleSystemSettings& settings = system.GetSettings();
        ParticleSystemState& state = system.GetState();
        // A local system sits 5 above the world: its particles' y is 5 less.
        const Vector3f offset = local ? Vector3f(0, 5, 0) : kVector3fZero;
        settings.localSpace = local;
        state.localToWorld.SetTR(offset, Quaternionf(0, 0, 0, 1));
        InvertMatrix4x4Affine(state.localToWorld, state.worldToLocal);
        ParticleBuffer& buffer = system.GetParticles();
        SetParticle(buffer, 0, Vector3f(0, -0.1f, 0) - offset, Vector3f(1, -2, 0));   // crossed the floor
        SetParticle(buffer, 1, Vector3f(3, 0.5f, 0) - offset, Vector3f(0, -2, 0));    // still above it
        SetParticle(buffer, 2, Vector3f(10, 0.9f, 0) - offset, Vector3f(0, -4, 0));   // into the crate's top
        state.raycastBudget = 3;
        UpdateCollision(system.GetCollisionModule(), settings, state, buffer, 0, 0.1f);

        ASSERT_EQ(buffer.GetParticleCount(), 3u);
        EXPECT_TRUE(CloseTo(buffer.position[0], Vector3f(0, 0.1f, 0) - offset, kContact));
        EXPECT_TRUE(CloseTo(buffer.velocity[0], Vector3f(1, 2, 0), kContact));
        EXPECT_EQ(buffer.lifetime[0], 3.0f);
        EXPECT_TRUE(CloseTo(buffer.position[1], Vector3f(3, 0.5f, 0) - offset, kContact));
        EXPECT_EQ(buffer.lifetime[1], 4.0f);
        EXPECT_TRUE(CloseTo(buffer.position[2], Vector3f(10, 1.1f, 0) - offset, kContact));
        EXPECT_TRUE(CloseTo(buffer.velocity[2], Vector3f(0, 4, 0), kContact));
        EXPECT_EQ(state.raycastBudget, 0); // three rays spent

        // Events in world space, one per hit, naming the collider hit.
        const DynamicArray<ParticleCollisionEvent>& events = buffer.collisionEvents.lists[buffer.collisionEvents.active];
        ASSERT_EQ(events.size(), 2u);
        for (const ParticleCollisionEvent& event : events)
        {
            const bool floor = event.colliderInstanceID == m_Floor;
            EXPECT_TRUE(floor || event.colliderInstanceID == m_Crate);
            EXPECT_TRUE(CloseTo(event.intersection, floor ? Vector3f(-0.05f, 0, 0) : Vector3f(10, 1, 0), 1e-3f));
            EXPECT_TRUE(CloseTo(event.normal, Vector3f(0, 1, 0), kContact));
            // No body: the collider itself is notified; else its body.
            EXPECT_EQ(event.receiverInstanceID, floor ? m_Floor : m_CrateBody);
        }
        Kelto::DestroyGameObjectHierarchy(*system.GetGameObjectPtr());
    }
}

// Quality 2: only the budgeted window casts (static colliders only), the
// plane it finds is cached under the ray's cell and direction, and the
// particles outside the window bounce off the cached plane without a ray.
TEST_F(ParticleWorldCollisionTest, TheWindowCastsAndTheRestUseThePlaneCacheAtQualityTwo)
{
    ParticleSystem& system = WorldSystem(2, 4);
    ParticleSystemSettings& settings = system.GetSettings();
    ParticleSystemState& state = system.GetState();
    CollisionModule& module = system.GetCollisionModule();
    ParticleBuffer& buffer = system.GetParticles();
    SetParticle(buffer, 0, Vector3f(0.05f, -0.1f, 0), Vector3f(0, -2, 0)); // casts (window of one)
    SetParticle(buffer, 1, Vector3f(0.15f, -0.1f, 0), Vector3f(0, -2, 0)); // same cell: cached plane
    SetParticle(buffer, 2, Vector3f(3.2f, -0.1f, 0), Vector3f(0, -2, 0));  // another cell: nothing cached
    SetParticle(buffer, 3, Vector3f(0.2f, -0.05f, 0), Vector3f(0, -1, 0)); // same cell and direction
    state.raycastBudget = 1;
    state.raycastCursor = 0;
    UpdateCollision(module, settings, state, buffer, 0, 0.1f);

    ASSERT_EQ(buffer.GetParticleCount(), 4u);
    EXPECT_TRUE(CloseTo(buffer.position[0], Vector3f(0.05f, 0.1f, 0), kContact));
    EXPECT_TRUE(CloseTo(buffer.position[1], Vector3f(0.15f, 0.1f, 0), kContact));
    EXPECT_TRUE(CloseTo(buffer.position[2], Vector3f(3.2f, -0.1f, 0), kContact)); // fell through
    EXPECT_TRUE(CloseTo(buffer.position[3], Vector3f(0.2f, 0.05f, 0), kContact));
    EXPECT_TRUE(CloseTo(buffer.velocity[3], Vector3f(0, 1, 0), kContact));
    EXPECT_EQ(module.m_PlaneCache.Size(), 1u);
    EXPECT_EQ(state.raycastCursor, 1u);
    EXPECT_EQ(state.raycastBudget, 0);
    // Cached planes keep the collider for the events.
    const DynamicArray<ParticleCollisionEvent>& events = buffer.collisionEvents.lists[buffer.collisionEvents.active];
    ASSERT_EQ(events.size(), 3u);
    for (const ParticleCollisionEvent& event : events)
        EXPECT_EQ(event.colliderInstanceID, m_Floor);

    // The next step's window starts at the cursor. Static colliders only: a
    // particle falling into the crate (on a body) passes through it onto
    // the floor's plane, found by its own ray this time.
    SetParticle(buffer, 1, Vector3f(10, 0.9f, 0), Vector3f(0, -4, 0));
    SetParticle(buffer, 0, Vector3f(0.05f, -0.1f, 0), Vector3f(0, -2, 0));
    state.raycastBudget = 1;
    UpdateCollision(module, settings, state, buffer, 0, 0.1f);
    EXPECT_TRUE(CloseTo(buffer.position[1], Vector3f(10, 0.9f, 0), kContact));     // no hit within the step
    EXPECT_TRUE(CloseTo(buffer.position[0], Vector3f(0.05f, 0.1f, 0), kContact)); // from the cache
    EXPECT_EQ(state.raycastCursor, 2u);
}
