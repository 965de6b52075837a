// The particle animator: ageing and removal order, colour keys, stop
// simulation, negative growth and autodestruct.
#include "Runtime/Particles/Legacy/Tests/LegacyParticlesTestEngine.h"

#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"

#include <cmath>

namespace
{
// A newborn particle: energy equals startEnergy, and the fields not set here, such as the
// velocity, are zero from the braces.
Particle MakeParticle(float x, float energy)
{
    Particle p{};
    p.position = Vector3f(x, 0, 0);
    p.size = 1;
    p.energy = energy;
    p.startEnergy = energy;
    p.color = Color32(255, 255, 255, 255);
    return p;
}

// Shrinking to size 0 first drops the old particles, so the array holds just the given ones, in
// their order. The order matters to the removal test.
void Fill(ParticleArray& array, std::initializer_list<Particle> particles)
{
    array.resize_uninitialized(0);
    for (const Particle& p : particles)
        array.push_back(p);
}

class ParticleAnimatorTest : public LegacyParticlesTest
{
protected:
    void SetUp() override
    {
        LegacyParticlesTest::SetUp();
        m_Object = &NewObject("animated", Vector3f(0, 0, 0), {"ParticleAnimator"});
        m_Animator = &Get<ParticleAnimator>(*m_Object);
        // Stands in for what an emitter would hand over. The largest birth size of 1 and the
        // longest life of 2 are what the growth test's largest size is computed from.
        m_Context.worldSpace = true;
        m_Context.maxSize = 1;
        m_Context.maxEnergy = 2;
    }
    Kelto::GameObject* m_Object = nullptr;
    ParticleAnimator* m_Animator = nullptr;
    ParticleArray m_Particles{kMemParticles};
    ParticleUpdateContext m_Context;
};
} // namespace

TEST_F(ParticleAnimatorTest, DeadParticlesAreReplacedByTheLastAndTheMovedOneAgesToo)
{
    // With a step of 1, the particle at x = 0 dies and the last one, at x = 2, takes its place.
    // That one must age in the same pass, from 3 to 2; if the loop went on to the next index at
    // once, it would keep 3. The particle at x = 1 then dies as well, and one is left.
    Fill(m_Particles, {MakeParticle(0, 0.5f), MakeParticle(1, 0.5f), MakeParticle(2, 3)});
    m_Animator->UpdateAnimator(m_Particles, m_Context, 1);
    ASSERT_EQ(m_Particles.size(), 1u);
    EXPECT_EQ(m_Particles[0].position.x, 2.0f);
    EXPECT_EQ(m_Particles[0].energy, 2.0f);
    // The bounds close around the survivor alone; a dead particle at 0 or 1 counted in would widen
    // them.
    EXPECT_EQ(m_Context.boundsMin, Vector3f(2, 0, 0));
    EXPECT_EQ(m_Context.boundsMax, Vector3f(2, 0, 0));
}

TEST_F(ParticleAnimatorTest, ColoursRunFromTheBirthKeysToTheLastKey)
{
    // Five keys make four spans, so the position is the remaining share of life times 4, counted
    // back from key 4: a share of 0.625 gives 2.5, between keys 2 and 1. Key 1 has four different
    // channels, so mixed-up channels show. At birth its red comes to 255 - 254 * 255 / 256 = 1.99,
    // rounded down to 1.
    const Color32 keys[5] = {{1, 1, 1, 1}, {255, 128, 64, 32}, {1, 1, 1, 1}, {2, 2, 2, 2}, {10, 20, 30, 40}};
    // Newly emitted: 255/256 of the way from key 1 to key 0.
    EXPECT_EQ(ParticleAnimator::AnimatedColor(keys, 1, 1).AsUInt32(), Color32(1, 1, 1, 1).AsUInt32());
    // Just before death: key 4.
    EXPECT_EQ(ParticleAnimator::AnimatedColor(keys, 1e-7f, 1).AsUInt32(), Color32(10, 20, 30, 40).AsUInt32());
    // A zero-life particle (startEnergy 0) shows the birth colour.
    EXPECT_EQ(ParticleAnimator::AnimatedColor(keys, 0.001f, 0).AsUInt32(), Color32(1, 1, 1, 1).AsUInt32());
    // Halfway between keys 2 and 1 (t = 2.5): each channel c0 + (c1 - c0) * 128 / 256, rounded down.
    EXPECT_EQ(ParticleAnimator::AnimatedColor(keys, 0.625f, 1).AsUInt32(), Color32(128, 64, 32, 16).AsUInt32());
}

TEST_F(ParticleAnimatorTest, DampingForceAndAxisChangeTheVelocityBeforeTheMove)
{
    // Damping 0 removes the velocity of 4, then the force adds 2 * 0.5 = 1 on y. The move uses
    // this new velocity: 1 * 0.5 = 0.5. Moving before the velocity changed would have taken the
    // particle to x = 2.
    Fill(m_Particles, {MakeParticle(0, 10)});
    m_Particles[0].velocity = Vector3f(4, 0, 0);
    m_Animator->m_DoesAnimateColor = false;
    m_Animator->SetDamping(0); // wipes the velocity: only this frame's force stays
    m_Animator->m_Force = Vector3f(0, 2, 0);
    m_Animator->UpdateAnimator(m_Particles, m_Context, 0.5f);
    EXPECT_EQ(m_Particles[0].velocity, Vector3f(0, 1, 0));
    EXPECT_EQ(m_Particles[0].position, Vector3f(0, 0.5f, 0));
    // With colour animation off, the white from MakeParticle stays.
    EXPECT_EQ(m_Particles[0].color.AsUInt32(), Color32(255, 255, 255, 255).AsUInt32());
    m_Animator->SetDamping(1.5f);
    EXPECT_EQ(m_Animator->GetDamping(), 1.0f);
    m_Animator->SetDamping(-1);
    EXPECT_EQ(m_Animator->GetDamping(), 0.0f);
}

TEST_F(ParticleAnimatorTest, StopSimulationFreezesParticlesAndBounds)
{
    // One step of 1 would already kill a particle with energy 0.5, so its survival through three
    // steps shows that ageing is skipped.
    Fill(m_Particles, {MakeParticle(0, 0.5f)});
    // A marker that no particle here could produce: an update that touched the bounds would
    // overwrite it.
    m_Context.boundsMin = Vector3f(-7, -7, -7);
    m_Animator->m_StopSimulation = true;
    // Autodestruct is on to show that a stopped animator does not schedule the destruction either.
    // The delayed calls are run below before the object is looked up.
    m_Animator->SetAutodestruct(true);
    for (int i = 0; i < 3; ++i)
        m_Animator->UpdateAnimator(m_Particles, m_Context, 1);
    ASSERT_EQ(m_Particles.size(), 1u);
    EXPECT_EQ(m_Particles[0].energy, 0.5f);
    EXPECT_EQ(m_Context.boundsMin, Vector3f(-7, -7, -7));
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    // Looked up by id because the pointer would dangle if the object had been destroyed.
    EXPECT_NE(Object::FindByInstanceID(m_Object->GetInstanceID()), nullptr);
}

TEST_F(ParticleAnimatorTest, NegativeGrowthHalvesSizesAndKeepsTheLargestSize)
{
    Fill(m_Particles, {MakeParticle(0, 10)});
    m_Animator->m_SizeGrow = -0.5f;
    // Four steps of 0.25 make one second, in which a growth of -0.5 halves the size from 1 to 0.5.
    // The result must not depend on how the second is divided into steps.
    for (int i = 0; i < 4; ++i)
        m_Animator->UpdateAnimator(m_Particles, m_Context, 0.25f);
    EXPECT_NEAR(m_Particles[0].size, 0.5f, 1e-5f);
    // A shrinking particle is largest at birth, so the bound stays at the context's maxSize of 1
    // and does not follow the current size.
    EXPECT_EQ(m_Context.maxParticleSize, 1.0f);
    m_Animator->m_SizeGrow = 1; // doubling per second over a life of 2: four times
    m_Animator->UpdateAnimator(m_Particles, m_Context, 0.25f);
    // Birth size 1 doubled over each of the 2 seconds of maxEnergy gives 1 * 2 * 2 = 4. The
    // particle's own size, about 0.5 by now, and its own energy do not enter.
    EXPECT_FLOAT_EQ(m_Context.maxParticleSize, 4.0f);
}

TEST_F(ParticleAnimatorTest, AutodestructDestroysAtTheNextDelayedCallRunOnlyWhilePlaying)
{
    const int32_t id = m_Object->GetInstanceID();
    m_Animator->SetAutodestruct(true);
    // An emitter that has emitted, has now stopped and has no particles left: the state in which
    // an autodestructing animator lets its object go. The particle array of this test stays empty.
    m_Context.wasEmitting = true;
    m_Context.emit = false;
    // With the same state but not playing, the update must schedule nothing, so the delayed-call
    // run below finds nothing to destroy.
    SetIsPlaying(false);
    m_Animator->UpdateAnimator(m_Particles, m_Context, 1);
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    ASSERT_NE(Object::FindByInstanceID(id), nullptr);

    SetIsPlaying(true);
    m_Animator->UpdateAnimator(m_Particles, m_Context, 1);
    ASSERT_NE(Object::FindByInstanceID(id), nullptr); // not at once
    // The update only schedules the destruction; the object goes when the delayed calls run, so
    // the code still updating it keeps a valid object.
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
}

TEST_F(ParticleAnimatorTest, AnAutodestructingOneShotIsNotRefilledAndItsObjectGoes)
{
    Kelto::GameObject& gameObject =
        NewObject("burst", Vector3f(0, 0, 0), {"EllipsoidParticleEmitter", "ParticleAnimator"});
    auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
    emitter.m_OneShot = true;
    // Equal limits take the randomness out of the count and the life: four particles that live one
    // second.
    emitter.m_MinEmission = emitter.m_MaxEmission = 4;
    emitter.m_MinEnergy = emitter.m_MaxEnergy = 1;
    Get<ParticleAnimator>(gameObject).SetAutodestruct(true);
    // Taken now because the reference is no longer valid once the object has been destroyed.
    const int32_t id = gameObject.GetInstanceID();
    Frame(0.5f);
    EXPECT_EQ(emitter.GetParticles().size(), 4u);
    Frame(1.5f); // all die
    EXPECT_TRUE(emitter.GetParticles().empty());
    // A one-shot without autodestruct would bring a new batch in this frame, as the emitter tests
    // show. Here the empty emitter stays empty, otherwise the object would never be free to go.
    Frame(0.5f); // not refilled; destruction scheduled
    EXPECT_TRUE(emitter.GetParticles().empty());
    GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindByInstanceID(id), nullptr);
}
