// The world particle collider on the physics kit: a bounce off a box, kill
// speed, energy loss, the layer mask, message pairs and no physics module.
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Tests/PhysicsScriptProbe.h"

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ModuleInterfaces.h"

#include <string>
#include <vector>

namespace
{
// Puts a wall and a collider component in one scene and drives the collider by hand, one frame at
// a time. No emitter or animator runs, so a test controls the particle array, the update context
// and the time step itself.
class WorldParticleColliderTest : public LegacyParticlesTest
{
protected:
    void SetUp() override
    {
        LegacyParticlesTest::SetUp();
        // A wall whose face is the plane x = 1.
        m_Wall = &NewObject("wall", Vector3f(1.5f, 0, 0), {"BoxCollider"});
        m_Self = &NewObject("sparks", Vector3f(0, 0, 0), {"WorldParticleCollider"});
        m_Collider = &Get<WorldParticleCollider>(*m_Self);
        // With world space set, the particles need no conversion and a test can read its expected
        // values straight off the wall's position.
        m_Context.worldSpace = true;
    }
    // A particle that reaches x = 1.2 this frame, moving +x at 4 per second.
    static Particle Incoming(float y = 0)
    {
        Particle p{};
        p.position = Vector3f(1.2f, y, 0);
        p.velocity = Vector3f(4, 0, 0);
        p.size = 0.2f;
        p.energy = p.startEnergy = 5;
        return p;
    }
    // Replaces the whole array, then runs one collision pass. It moves nothing itself, and the
    // context is not reset between calls.
    void Step(std::initializer_list<Particle> particles)
    {
        m_Particles.resize_uninitialized(0);
        for (const Particle& p : particles)
            m_Particles.push_back(p);
        m_Collider->UpdateParticles(m_Particles, m_Context, 0.25f);
    }
    Kelto::GameObject* m_Wall = nullptr;
    Kelto::GameObject* m_Self = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
    ParticleArray m_Particles{kMemParticles};
    ParticleUpdateContext m_Context;
};
} // namespace

TEST_F(WorldParticleColliderTest, AParticleBouncesOffABoxAndLosesEnergy)
{
    m_Collider->m_BounceFactor = 0.5f;
    m_Collider->m_CollisionEnergyLoss = 1.5f;
    Step({Incoming()});
    ASSERT_EQ(m_Particles.size(), 1u);
    const Particle& p = m_Particles[0];
    // The velocity of 4 is first damped to 2, then mirrored at the face whose normal is -x.
    EXPECT_TRUE(CompareApproximately(p.velocity, Vector3f(-2, 0, 0), 1e-4f));
    // The centre is put 0.51 of the size before the wall: 1 - 0.102 = 0.898.
    EXPECT_TRUE(CompareApproximately(p.position, Vector3f(1 - 0.51f * 0.2f, 0, 0), 1e-4f));
    EXPECT_FLOAT_EQ(p.energy, 3.5f);
    EXPECT_TRUE(CompareApproximately(m_Context.boundsMax, p.position, 1e-6f));
}

TEST_F(WorldParticleColliderTest, RemovalAtKillSpeedOrSpentEnergyAndNoHitCases)
{
    struct Case
    {
        const char* name;
        float bounce, loss, kill;
        uint32_t mask;
        size_t survivors;
    };
    // The first case ends at speed 0, below 0.1; the second at 4 * 0.5 = 2, below 2.5; the third
    // at energy 5 - 6 = -1. In the two mask cases the loss of 6 and the kill speed of 10 would
    // each remove the particle if a miss were handled like a hit, so survival shows that both are
    // skipped.
    const Case cases[] = {
        {"bounce 0 stops the particle, kill speed removes it", 0, 0, 0.1f, 0xFFFFFFFFu, 0},
        {"slower than the kill speed after the bounce", 0.5f, 0, 2.5f, 0xFFFFFFFFu, 0},
        {"energy loss above the energy left", 1, 6, 0, 0xFFFFFFFFu, 0},
        {"mask 0 hits nothing", 0, 6, 10, 0, 1},
        {"a mask without the wall's layer", 0, 6, 10, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Collider->m_BounceFactor = c.bounce;
        m_Collider->m_CollisionEnergyLoss = c.loss;
        m_Collider->m_MinKillVelocity = c.kill;
        m_Collider->m_CollidesWith = c.mask;
        Step({Incoming()});
        EXPECT_EQ(m_Particles.size(), c.survivors);
        if (c.survivors == 1)
        {
            EXPECT_EQ(m_Particles[0].velocity, Vector3f(4, 0, 0));
        }
    }
    // A resting particle is not tested and loses nothing.
    m_Collider->m_CollidesWith = 0xFFFFFFFFu;
    Particle resting = Incoming();
    resting.velocity = Vector3f(0, 0, 0);
    resting.position = Vector3f(1.05f, 0, 0);
    Step({resting});
    ASSERT_EQ(m_Particles.size(), 1u);
    EXPECT_EQ(m_Particles[0].energy, 5.0f);
}

TEST_F(WorldParticleColliderTest, EachHitSendsAPairOfMessagesOwnObjectFirst)
{
    std::vector<std::string> log;
    for (Kelto::GameObject* gameObject : {m_Self, m_Wall})
    {
        std::string error;
        auto* probe = static_cast<PhysicsScriptProbe*>(Kelto::AddComponent(*gameObject, "PhysicsScriptProbe", &error));
        ASSERT_NE(probe, nullptr) << error;
        probe->methods = {"OnParticleCollision"};
        const std::string name = gameObject->GetName();
        // The name is captured by value because the lambda outlives this loop pass; the log is
        // shared by both probes to record the order across objects.
        probe->action = [&log, name](PhysicsScriptProbe&, const PhysicsScriptProbe::Call& call) {
            log.push_back(name + " <- " + static_cast<const Kelto::GameObject*>(call.argument)->GetName());
        };
    }
    m_Collider->m_SendCollisionMessage = true;
    // Three particles hit the same wall. Each pair is complete before the next particle is
    // handled, and hits on one collider are not merged.
    Step({Incoming(-0.2f), Incoming(0), Incoming(0.2f)});
    const std::vector<std::string> expected = {"sparks <- wall", "wall <- sparks", "sparks <- wall",
                                               "wall <- sparks", "sparks <- wall", "wall <- sparks"};
    EXPECT_EQ(log, expected);
}

TEST_F(WorldParticleColliderTest, WithoutThePhysicsModuleNothingHappens)
{
    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(raycast, nullptr);
    SetRaycastInterface(nullptr);
    Step({Incoming()});
    // The service is put back before the assertions, since a failing ASSERT leaves the test at
    // once and would keep it null for later tests.
    SetRaycastInterface(raycast);
    ASSERT_EQ(m_Particles.size(), 1u);
    EXPECT_EQ(m_Particles[0].velocity, Vector3f(4, 0, 0));
}

TEST_F(WorldParticleColliderTest, LocalSpaceParticlesBounceInTheEmittersSpace)
{
    // The emitter's space: moved by (0, 5, 0) and turned a half turn about y.
    Transform* transform = m_Self->GetTransform();
    transform->SetPosition(Vector3f(0, 5, 0));
    // This rotation maps x to -x and z to -z.
    transform->SetRotation(Quaternionf(0, 1, 0, 0));
    transform->SetLocalScale(Vector3f(3, 3, 3)); // not used
    m_Wall->GetTransform()->SetPosition(Vector3f(1.5f, 5, 0));
    m_Context.worldSpace = false;
    Particle p = Incoming();
    p.position = Vector3f(-1.2f, 0, 0); // world (1.2, 5, 0)
    p.velocity = Vector3f(-4, 0, 0);    // world +x
    Step({p});
    ASSERT_EQ(m_Particles.size(), 1u);
    // In world space the bounce gives -2 along x, which the half turn makes +2 in the emitter's
    // space. Had the scale of 3 been used, the particle would have started at x = 3.6.
    EXPECT_TRUE(CompareApproximately(m_Particles[0].velocity, Vector3f(2, 0, 0), 1e-4f));
    EXPECT_TRUE(CompareApproximately(m_Particles[0].position, Vector3f(-(1 - 0.102f), 0, 0), 1e-4f));
}
