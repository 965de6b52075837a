/*
 * Exercises plane collisions and what follows from them: bounce, damping, lifetime loss, kills,
 * queued messages and sub-emitters. Most tests spawn particles, overwrite them with exact values,
 * call UpdateCollision or a helper directly, and compare the buffer with hand-worked results. A
 * plane is a Vector4f with the normal in xyz and w = -dot(normal, point on plane), so dot(normal,
 * p) + w is negative behind it. Planes sit in the system's state, and must be put there, by hand
 * or by CapturePlanes, before particles are tested against them.
 */
#include "Runtime/Particles/CollisionMessages.h"
#include "Runtime/Particles/Tests/ParticleSystemTest.h"

#include "Runtime/Core/Math/Quaternionf.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// A system colliding with the ground plane y = 0 (radius 0).
ParticleSystem& GroundSystem(float bounce, float dampen)
{
    ParticleSystem& system = MakeTestParticleSystem("colliding");
    CollisionModule& module = system.GetCollisionModule();
    module.m_Enabled = true;
    module.m_Bounce = bounce;
    module.m_Dampen = dampen;
    // With radius 0 the contact lies exactly on the plane, which keeps the expected positions
    // simple.
    module.m_ParticleRadius = 0.0f;
    ParticleSystemState& state = system.GetState();
    // The plane is written straight into the state, so these tests need no transforms and don't
    // depend on CapturePlanes.
    state.collisionPlanes.clear();
    state.collisionPlanes.push_back(Vector4f(0, 1, 0, 0));
    return system;
}

// Overwrites a slot that must already exist, so spawn first. Clearing animatedVelocity leaves
// velocity as the whole motion, and lifetime starts out equal to startLifetime.
void SetParticle(ParticleBuffer& buffer, size_t i, const Vector3f& position, const Vector3f& velocity)
{
    buffer.position[i] = position;
    buffer.velocity[i] = velocity;
    buffer.animatedVelocity[i] = kVector3fZero;
    buffer.lifetime[i] = buffer.startLifetime[i] = 4.0f;
}

::testing::AssertionResult CloseTo(const Vector3f& a, const Vector3f& b)
{
    if (Magnitude(a - b) <= 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace

TEST_F(ParticleSystemTest, PlaneCollisionsBounceSlideAndDampen)
{
    struct Case
    {
        const char* name;
        float bounce, dampen;
        Vector3f position, velocity;
        // Going back 0.1 / 2 = 0.05 seconds finds the contact, and the new velocity then runs for
        // those same 0.05 seconds. In the damped case (0.5, 1) * 0.05 added to (-0.05, 0) gives
        // (-0.025, 0.05).
        Vector3f expectedPosition, expectedVelocity;
    } cases[] = {
        // Crossed 0.1 below while moving (1, -2): contact at (-0.05, 0, 0).
        {"elastic keeps the speed", 1.0f, 0.0f, Vector3f(0, -0.1f, 0), Vector3f(1, -2, 0), Vector3f(0, 0.1f, 0),
         Vector3f(1, 2, 0)},
        {"no bounce slides", 0.0f, 0.0f, Vector3f(0, -0.1f, 0), Vector3f(1, -2, 0), Vector3f(0, 0, 0),
         Vector3f(1, 0, 0)},
        {"dampen halves", 1.0f, 0.5f, Vector3f(0, -0.1f, 0), Vector3f(1, -2, 0), Vector3f(-0.025f, 0.05f, 0),
         Vector3f(0.5f, 1, 0)},
        {"resting on the plane is skipped", 0.5f, 0.5f, Vector3f(3, 0, 0), Vector3f(1, 0, 0), Vector3f(3, 0, 0),
         Vector3f(1, 0, 0)},
        {"above the plane is skipped", 0.5f, 0.5f, Vector3f(3, 0.5f, 0), Vector3f(1, -1, 0), Vector3f(3, 0.5f, 0),
         Vector3f(1, -1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = GroundSystem(c.bounce, c.dampen);
        // A hit costs a quarter of the lifetime of 4, leaving 3. These values are exact in
        // floating point, so the check below can use plain equality.
        system.GetCollisionModule().m_LifetimeLoss = 0.25f;
        ParticleBuffer& buffer = system.GetParticles();
        SpawnTestParticles(system, 1, 0.0f);
        SetParticle(buffer, 0, c.position, c.velocity);
        UpdateCollision(system.GetCollisionModule(), system.GetSettings(), system.GetState(), buffer, 0, 0.1f);
        ASSERT_EQ(buffer.GetParticleCount(), 1u);
        EXPECT_TRUE(CloseTo(buffer.position[0], c.expectedPosition));
        EXPECT_TRUE(CloseTo(buffer.velocity[0], c.expectedVelocity));
        // Strictly below zero: a particle exactly on the plane counts as no hit and keeps its full
        // lifetime.
        const bool collided = c.position.y < 0.0f;
        EXPECT_EQ(buffer.lifetime[0], collided ? 3.0f : 4.0f);
    }
}

TEST_F(ParticleSystemTest, ACollisionKillIsReplacedByTheLastParticleWhichIsTestedToo)
{
    ParticleSystem& system = GroundSystem(1.0f, 0.0f);
    CollisionModule& module = system.GetCollisionModule();
    // Compared with the speed after the bounce. Particle 0 leaves at 1 and dies, particle 3 leaves
    // at 5 and lives.
    module.m_MinKillSpeed = 2.0f;
    module.m_SendCollisionMessages = true;
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 4, 0.0f);
    SetParticle(buffer, 0, Vector3f(0, -0.1f, 0), Vector3f(0, -1, 0)); // too slow after: dies
    SetParticle(buffer, 1, Vector3f(1, 1, 0), Vector3f(0, -1, 0));     // no hit
    SetParticle(buffer, 2, Vector3f(2, 1, 0), Vector3f(0, -9, 0));     // no hit
    SetParticle(buffer, 3, Vector3f(3, -0.1f, 0), Vector3f(0, -5, 0)); // hits, survives, moves to slot 0
    UpdateCollision(module, system.GetSettings(), system.GetState(), buffer, 0, 0.1f);
    ASSERT_EQ(buffer.GetParticleCount(), 3u);
    // Particle 3 was moved into slot 0 by the kill and then bounced there: 0.1 / 5 = 0.02 seconds
    // back to the plane, then 0.02 * 5 = 0.1 above it. Had the loop moved on after the kill, it
    // would still be at -0.1.
    EXPECT_TRUE(CloseTo(buffer.position[0], Vector3f(3, 0.1f, 0)));
    EXPECT_TRUE(CloseTo(buffer.velocity[0], Vector3f(0, 5, 0)));
    EXPECT_TRUE(CloseTo(buffer.position[2], Vector3f(2, 1, 0)));
    // Plane hits name no collider: no events.
    EXPECT_TRUE(buffer.GetUsesCollisionEvents());
    // Both lists are added up so the check doesn't depend on which one is active.
    EXPECT_EQ(buffer.collisionEvents.lists[0].size() + buffer.collisionEvents.lists[1].size(), 0u);

    // The World type casts no rays yet: nothing moves, nothing dies.
    module.m_Type = CollisionType::World;
    UpdateCollision(module, system.GetSettings(), system.GetState(), buffer, 0, 0.1f);
    EXPECT_EQ(buffer.GetParticleCount(), 3u);
    EXPECT_TRUE(CloseTo(buffer.position[0], Vector3f(3, 0.1f, 0)));
}

TEST_F(ParticleSystemTest, PlanesComeFromTheResolvableTransformsInOrder)
{
    // Returns the ID of the Transform, not of its GameObject, since a plane slot accepts only the
    // former. The transform's up axis becomes the plane normal.
    auto plane = [](const Vector3f& position, const Quaternionf& rotation) {
        Kelto::GameObject* gameObject = Kelto::CreateGameObject("plane", {"Transform"});
        gameObject->GetTransform()->SetPositionAndRotation(position, rotation);
        return gameObject->GetTransform()->GetInstanceID();
    };
    const float h = std::sqrt(0.5f);
    ParticleSystem& system = MakeTestParticleSystem("planes");
    CollisionModule& module = system.GetCollisionModule();
    module.m_Planes[0] = plane(Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1));     // y = 2, up
    module.m_Planes[1] = 0;
    module.m_Planes[2] = system.GetGameObjectPtr()->GetInstanceID();           // not a transform
    // A quarter turn about z takes up to -x. The plane passes through x = 5, so w = -(-1 * 5) = 5.
    module.m_Planes[3] = plane(Vector3f(5, 0, 0), Quaternionf(0, 0, h, h));     // normal -x through x = 5
    module.m_Planes[4] = 0;
    // A quarter turn about x takes up to +z, and w = -(1 * -1) = 1.
    module.m_Planes[5] = plane(Vector3f(0, 0, -1), Quaternionf(h, 0, 0, h));    // normal +z through z = -1
    ParticleSystemState& state = system.GetState();
    CapturePlanes(module, system.GetSettings(), state);
    // Slots 1, 2 and 4 don't resolve and leave no gaps, so an index into collisionPlanes is not a
    // slot index: slot 3 becomes entry 1 and slot 5 entry 2.
    ASSERT_EQ(state.collisionPlanes.size(), 3u);
    auto expectPlane = [](const Vector4f& p, const Vector4f& q) {
        EXPECT_NEAR(p.x, q.x, 1e-5f);
        EXPECT_NEAR(p.y, q.y, 1e-5f);
        EXPECT_NEAR(p.z, q.z, 1e-5f);
        EXPECT_NEAR(p.w, q.w, 1e-5f);
    };
    expectPlane(state.collisionPlanes[0], Vector4f(0, 1, 0, -2));
    expectPlane(state.collisionPlanes[1], Vector4f(-1, 0, 0, 5));
    expectPlane(state.collisionPlanes[2], Vector4f(0, 0, 1, 1));

    // In local space the planes are in the system's space: moved up by 2,
    // the first plane runs through the local origin.
    system.GetSettings().localSpace = true;
    state.localToWorld.SetTR(Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1));
    InvertMatrix4x4Affine(state.localToWorld, state.worldToLocal);
    // Capturing again replaces the old list. If it appended, entry 0 would still be the
    // world-space plane with w = -2.
    CapturePlanes(module, system.GetSettings(), state);
    expectPlane(state.collisionPlanes[0], Vector4f(0, 1, 0, 0));

    // The first plane in order wins for a particle behind several.
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 1, 0.0f);
    // The signed distances to the three planes are -3, -6 + 5 = -1 and 0 + 1 = 1, so the particle
    // is behind the first two and in front of the third.
    SetParticle(buffer, 0, Vector3f(6, -3, 0), Vector3f(0, -1, 0));
    CollisionParameters parameters{};
    CollisionHit hit;
    FindPlaneHits(&hit, state, buffer, parameters, 0);
    EXPECT_EQ(hit.normal, Vector3f(state.collisionPlanes[0].x, state.collisionPlanes[0].y, state.collisionPlanes[0].z));
    // Comes after the normal check, which still reads the list that this empties.
    ReleasePlanes(state);
    EXPECT_TRUE(state.collisionPlanes.empty());
}

TEST_F(ParticleSystemTest, CollisionMessagesGoOncePerReceiverAndSkipDestroyedOnes)
{
    ParticleSystem& system = MakeTestParticleSystem("sender");
    Kelto::GameObject* a = Kelto::CreateGameObject("a", {"Transform"});
    Kelto::GameObject* b = Kelto::CreateGameObject("b", {"Transform"});
    Kelto::GameObject* gone = Kelto::CreateGameObject("gone", {"Transform"});
    // Seven events for three receivers, interleaved so that duplicates aren't neighbours. Receiver
    // a is named by its Transform's ID and the others by their GameObject's, and both kinds have
    // to lead to the GameObject.
    const int32_t ids[] = {b->GetInstanceID(), a->GetTransform()->GetInstanceID(), gone->GetInstanceID(),
                           b->GetInstanceID(), gone->GetInstanceID(), a->GetTransform()->GetInstanceID(),
                           b->GetInstanceID()};
    ParticleCollisionEvents events;
    for (int32_t id : ids)
        events.AddEvent(ParticleCollisionEvent(kVector3fZero, Vector3f(0, 1, 0), kVector3fZero, 77, id));
    // Sorting brings events for the same receiver together and also fixes the order in which
    // messages go out.
    events.SortActive();
    for (size_t i = 1; i < events.lists[0].size(); ++i)
        EXPECT_LE(events.lists[0][i - 1].receiverInstanceID, events.lists[0][i].receiverInstanceID);
    // After the swap new events would go to the empty list 1, while the sorted events in list 0
    // are the ones to be sent.
    events.SwapBuffers();
    EXPECT_EQ(events.active, 1);
    EXPECT_TRUE(events.lists[1].empty());
    // Destroyed only after its events were queued, so the list still holds an ID that no longer
    // resolves.
    Kelto::DestroyGameObjectHierarchy(*gone);

    // Static so that the callback can reach it without capturing. It outlives the test, hence the
    // clear before use in case the test runs again in the same process.
    static std::vector<std::pair<Kelto::GameObject*, Kelto::GameObject*>> s_Sent;
    s_Sent.clear();
    SendCollisionMessages(events, system,
                          [](Kelto::GameObject& to, Kelto::GameObject& other) { s_Sent.emplace_back(&to, &other); });
    Kelto::GameObject* self = system.GetGameObjectPtr();
    std::vector<std::pair<Kelto::GameObject*, Kelto::GameObject*>> expected;
    // Which ID is smaller isn't known in advance, so the expected order is derived from the same
    // IDs the events carry: the Transform's for a, the GameObject's for b.
    for (Kelto::GameObject* other : a->GetTransform()->GetInstanceID() < b->GetInstanceID()
                                        ? std::vector<Kelto::GameObject*>{a, b}
                                        : std::vector<Kelto::GameObject*>{b, a})
    {
        // Each receiver gives a pair of messages, first to the system's object about the other,
        // then the reverse. Two live receivers make four entries from five events.
        expected.emplace_back(self, other);
        expected.emplace_back(other, self);
    }
    EXPECT_EQ(s_Sent, expected);
}

TEST_F(ParticleSystemTest, ABounceFiresTheCollisionSubEmittersFromTheNewPlace)
{
    ParticleSystem& system = GroundSystem(1.0f, 0.0f);
    ParticleSystem& child = MakeTestParticleSystem("sparks");
    // With no rate and one burst at time 0, each firing gives exactly 2 particles, so the count
    // shows how many collisions fired the child.
    child.GetEmissionModule().m_Rate.SetConstant(0.0f);
    child.GetEmissionModule().m_BurstCount = 1;
    child.GetEmissionModule().m_BurstTime[0] = 0.0f;
    child.GetEmissionModule().m_BurstParticleCount[0] = 2;
    // Without a shape there is no offset, so the sparks start exactly at the place handed over by
    // the parent.
    child.GetShapeModule().m_Enabled = false;
    system.GetSubEmittersModule().m_Enabled = true;
    system.GetSubEmittersModule().m_SubEmittersCollision[0] = child.GetInstanceID();
    // The child has to be cached before UpdateCollision runs. The result 1 confirms that its ID
    // was found.
    ASSERT_EQ(ParticleSystem::CacheSubEmitterData(system, system.GetState()), 1);
    ParticleBuffer& buffer = system.GetParticles();
    SpawnTestParticles(system, 2, 0.0f);
    SetParticle(buffer, 0, Vector3f(0, -0.1f, 0), Vector3f(1, -2, 0));
    // Stays above the plane and must not fire the child. If it did, there would be 4 sparks.
    SetParticle(buffer, 1, Vector3f(0, 1, 0), Vector3f(1, -2, 0));
    UpdateCollision(system.GetCollisionModule(), system.GetSettings(), system.GetState(), buffer, 0, 0.1f);
    // The sparks land in the child's staging buffer, not in its main particles.
    ParticleBuffer& sparks = child.GetStagingParticles();
    ASSERT_EQ(sparks.GetParticleCount(), 2u); // one bounce, one burst
    // The place after the bounce, not the contact at (-0.05, 0, 0) or the position below the
    // plane.
    EXPECT_TRUE(CloseTo(sparks.position[0], Vector3f(0, 0.1f, 0)));
}
